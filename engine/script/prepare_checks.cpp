/*
 * Checks one statement for the prepare pass by interpreting the check list of its command-table
 * row. Apply turns each check kind into a verdict, and CheckStatement stops at the first one that
 * fails. Declaring checks add variables to the shared prepare store as they run, so definition
 * checks of later statements see names declared by earlier ones. Kinds that need the whole script
 * pass here and are left to the prepare pass, and DeclarePersistentName serves that pass's
 * script-wide declaration step.
 */
#include "prepare_checks.h"

#include "conditions.h"
#include "source_tags.h"

namespace {

using C = PrepareCheckKind;

constexpr std::string_view kIllegalNameCharacters = "/*?\"<>|";

std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

// The variable a parameter names: X for "$X$", otherwise the parameter itself.
std::string NamedVariable(std::string_view parameter) {
    std::string name = VariableStore::ReferenceName(parameter);
    return name.empty() ? std::string(parameter) : name;
}

// The name part of Set Variable's parameter 1: the text before the persistence marker, or the
// whole parameter when it has none.
std::string_view BeforeMarker(std::string_view parameter) {
    return parameter.substr(0, parameter.find(kPersistenceMarker));
}

// Declares only a name that is not yet defined, so an already defined name keeps its existing
// definition.
void DeclareResult(VariableStore& store, std::string_view parameter) {
    const std::string name = NamedVariable(parameter);
    if (!name.empty() && !store.IsDefined(name)) store.Define(name, kTagCompilation);
}

// The text is appended after the message, e.g. "Variable not defined: " followed by "$X$".
PrepareVerdict Fail(std::string_view message, std::string_view text = {}) {
    return {false, std::string(message) + std::string(text)};
}

// One check of one statement; an ok verdict when it passes.
PrepareVerdict Apply(const PrepareContext& context, const Statement& statement,
                     const PrepareCheck& check) {
    const auto parameter = [&](int n) -> const std::string& {
        return context.script.GetParameter(statement, n);
    };
    const std::string& text = parameter(check.parameter);
    switch (check.kind) {
        case C::kDeclares:
            DeclareResult(context.store, text);
            return {};
        // Declares the name before the marker whatever follows it; DeclarePersistentName, by
        // contrast, needs the flag to be "TRUE".
        case C::kDeclaresBeforeMarker:
            DeclareResult(context.store, BeforeMarker(text));
            return {};
        case C::kRequires:
            return text.empty() ? Fail(kPrepareVariableRequired) : PrepareVerdict{};
        // A name is required here: an empty parameter fails as not defined.
        case C::kDefined: {
            const std::string name = NamedVariable(text);
            const bool defined = !name.empty() && context.store.IsDefined(name);
            return defined ? PrepareVerdict{} : Fail(kPrepareVariableNotDefined, text);
        }
        // Only a $NAME$ reference is checked; a plain or empty parameter passes.
        case C::kDefinedWhenReference: {
            const std::string name = VariableStore::ReferenceName(text);
            const bool fails = !name.empty() && !context.store.IsDefined(name);
            return fails ? Fail(kPrepareVariableNotDefined, text) : PrepareVerdict{};
        }
        // An empty parameter passes; any other text, plain or $NAME$, must name a defined
        // variable.
        case C::kDefinedWhenNotEmpty: {
            const bool fails = !text.empty() && !context.store.IsDefined(NamedVariable(text));
            return fails ? Fail(kPrepareVariableNotDefined, text) : PrepareVerdict{};
        }
        case C::kExpressionSyntax:
            return ExpressionSyntaxOk(text) ? PrepareVerdict{} : Fail(kPrepareExpressionSyntax);
        case C::kDialogName:
            return text.empty() ? Fail(kPrepareDialogName) : PrepareVerdict{};
        case C::kTargetFolder:
            return text.empty() ? Fail(kPrepareTargetFolder) : PrepareVerdict{};
        case C::kDeleteMode: {
            // Passes when either of the two delete-mode parameters reads as true.
            const bool chosen =
                VariableStore::Truth(text) || VariableStore::Truth(parameter(check.other));
            return chosen ? PrepareVerdict{} : Fail(kPrepareDeleteMode);
        }
        case C::kLegalFileName:
            return IsLegalFileName(text) ? PrepareVerdict{} : Fail(kPrepareWebMediaName);
        case C::kDownloadAddress: {
            // Fails only when a name is given but the address parameter (check.other) is empty.
            const bool fails = !text.empty() && parameter(check.other).empty();
            return fails ? Fail(kPrepareWebMediaAddress) : PrepareVerdict{};
        }
        case C::kLabelExists:
            // Labels are stored upper-cased, so the lookup matches without regard to ASCII case,
            // and labels of disabled statements count too.
            return context.labels.contains(AsciiUpper(text)) ? PrepareVerdict{}
                                                             : Fail(kPrepareLabelUndefined, text);
        // These kinds give no verdict per statement; the prepare pass tests them across the
        // script.
        case C::kEmpty:
        case C::kOpener:
        case C::kCloser:
        case C::kUniqueLabel:
        case C::kOutsideBlocks:
        case C::kWizardContents:
            return {};
    }
    return {};
}

}  // namespace

PrepareVerdict CheckStatement(const PrepareContext& context, const Statement& statement) {
    return CheckStatement(context, statement, context.commands.Find(statement.Command));
}

PrepareVerdict CheckStatement(const PrepareContext& context, const Statement& statement,
                              const CommandRow* row) {
    // An unknown command, with no row, passes unchecked.
    if (!row) return {};
    for (const PrepareCheck& check : row->Checks()) {
        // Script-wide checks are skipped here because PreparePass makes them over all statements.
        if (IsScriptWideCheck(check.kind)) continue;
        PrepareVerdict verdict = Apply(context, statement, check);
        if (!verdict.ok) return verdict;
    }
    return {};
}

bool IsLegalFileName(std::string_view name) {
    // Only the part after the last backslash or colon is tested: "a\b:c?.txt" tests "c?.txt" and
    // fails on "?", while "bad?\ok.txt" passes.
    const std::size_t separator = name.find_last_of("\\:");
    const std::string_view file =
        separator == std::string_view::npos ? name : name.substr(separator + 1);
    return file.find_first_of(kIllegalNameCharacters) == std::string_view::npos;
}

void DeclarePersistentName(VariableStore& store, std::string_view parameter) {
    const std::size_t marker = parameter.find(kPersistenceMarker);
    if (marker == std::string_view::npos) return;
    // The flag must be exactly "TRUE": "true" or "TRUE " declares nothing.
    if (parameter.substr(marker + kPersistenceMarker.size()) != "TRUE") return;
    DeclareResult(store, parameter.substr(0, marker));
}
