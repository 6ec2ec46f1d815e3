/*
 * Reads a statement's parameters for the command branches. Raw text comes from the script,
 * expansion from the variable store and translation from the run's translations, and integer
 * conversion raises a script error on failure. Translated expands the text again after translating
 * it, so a translation may itself hold variable references; TranslatedPath normalises the path
 * only after that. RedirectionGuard returns a maker and creates no guard itself: the guard exists
 * only once the maker is called, on the thread that calls it.
 */
#include "command_parameters.h"

#include <optional>

#include "integer_text.h"
#include "script_error.h"
#include "source_tags.h"
#include "translated_parameter.h"
#include "variable_store.h"

const std::string& Parameter(const RunContext& run, const Statement& statement, int number) {
    return run.script.GetParameter(statement, number);
}

std::string NamedVariable(std::string_view parameter) {
    std::string name = VariableStore::ReferenceName(parameter);
    // ReferenceName gives an empty string when the parameter is not written as a reference, and
    // the parameter itself is then the name.
    return name.empty() ? std::string(parameter) : name;
}

std::string UpperCaseName(std::string_view name) {
    std::string upper(name);
    for (char& c : upper) {
        // Only the bytes 'a' to 'z' change, so "Setup\abc" becomes "SETUP\ABC" and every other
        // byte passes unchanged.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

void DeclareWhenMissing(RunContext& run, std::string_view name, std::string_view tag) {
    if (!run.store.IsDefined(name)) run.store.Declare(UpperCaseName(name), "", tag);
}

std::int32_t IntegerOrScriptError(std::string_view text) {
    const std::optional<std::int32_t> value = ParseIntegerText(text);
    // The message quotes the text as given: "12x" gives "'12x' is not a valid integer value".
    if (!value) throw ScriptError("'" + std::string(text) + "' is not a valid integer value");
    return *value;
}

std::string ShownParameter(RunContext& run, const Statement& statement, int number) {
    return Translated(run, run.store.Expand(Parameter(run, statement, number)), statement.Id,
                      number);
}

std::string TranslatedPath(RunContext& run, const Statement& statement, int number,
                           int translation) {
    return run.store.PathNormalise(Translated(
        run, run.store.Expand(Parameter(run, statement, number)), statement.Id, translation));
}

std::pair<std::string, std::string> SplitAtBar(const std::string& text) {
    const std::size_t bar = text.find('|');
    // Only the first bar splits: "a|b|c" gives "a" and "b|c", and "abc" gives "abc" and "".
    if (bar == std::string::npos) return {text, {}};
    return {text.substr(0, bar), text.substr(bar + 1)};
}

void AssignAsWritten(RunContext& run, const Statement& statement, int number,
                     std::string_view value) {
    const std::string& name = Parameter(run, statement, number);
    const std::string tag = ActionTag(statement.Command);
    // Define comes before Assign, so the variable exists under the name as written, with the
    // command's tag, before its value is set.
    run.store.Define(name, tag);
    run.store.Assign(name, std::string(value), tag);
}

bool LanguageInEffect(const RunContext& run) {
    return !run.translations.SelectedLanguage().empty();
}

std::string Translated(RunContext& run, std::string text, std::string_view key, int number) {
    // Without a language the text is returned as passed, with no second expansion.
    if (!LanguageInEffect(run)) return text;
    return run.store.Expand(TranslatedParameter(run.translations, text, key, number));
}


GuardMaker RedirectionGuard(RunContext& run) {
    RunnerPlatform& platform = run.platform;
    const std::string mode = run.session.platform_mode;
    // The platform is captured by reference, so it must outlive the maker. The mode is copied now,
    // so a later change to the session's mode does not reach guards made afterwards.
    return [&platform, mode] { return platform.GuardRedirection(mode); };
}
