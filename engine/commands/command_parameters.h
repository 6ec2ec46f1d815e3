#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "run_context.h"
#include "script_image.h"

// What the command branches share when they read a statement: its parameters, the variable a
// parameter names, and integer parameters.

// Parameter `number` (1-based) of the statement, unexpanded; empty when it has none.
const std::string& Parameter(const RunContext& run, const Statement& statement, int number);

// The variable a parameter names when the name may be written between dollar signs: X for
// "$X$", otherwise the parameter itself.
std::string NamedVariable(std::string_view parameter);

// The name upper-cased in ASCII, as the commands declare their result variables.
std::string UpperCaseName(std::string_view name);

// Whether a setup language is in effect: the selected language is not empty.
bool LanguageInEffect(const RunContext& run);

// While a language is in effect, the statement's translation number `number` for the key
// (TranslatedParameter), expanded again; otherwise the text itself.
std::string Translated(RunContext& run, std::string text, std::string_view key, int number = 1);

// A text the statement shows to the user: parameter `number` expanded, then replaced by the
// statement's translation of the same number while a language is in effect.
std::string ShownParameter(RunContext& run, const Statement& statement, int number);

// A translatable parameter: expanded, replaced by its translation `translation` while a language
// is in effect, then path-normalised.
std::string TranslatedPath(RunContext& run, const Statement& statement, int number,
                           int translation);

// The text before and after its first "|" (the second part is empty without one).
std::pair<std::string, std::string> SplitAtBar(const std::string& text);

// Defines the variable that parameter `number` names as written and assigns the value, with the
// command's action tag.
void AssignAsWritten(RunContext& run, const Statement& statement, int number,
                     std::string_view value);

// Declares the variable, upper-cased and empty, when no variable of that name exists.
void DeclareWhenMissing(RunContext& run, std::string_view name, std::string_view tag);

// The integer of an integer text (integer_text.h); a ScriptError with the conversion message
// ("'" + text + "' is not a valid integer value") when it is none.
std::int32_t IntegerOrScriptError(std::string_view text);

// The redirection guard of the run's platform mode, made on the thread that calls it (a worker
// takes its own: redirection is switched per thread).
GuardMaker RedirectionGuard(RunContext& run);
