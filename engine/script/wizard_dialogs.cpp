/*
 * Connects a "Display Dialog" statement to the variable store. It decides from the statement's
 * parameters whether the dialog is shown, maps a modal result code to a button, and maps a button
 * to the text a result variable receives. It then defines and assigns that variable. Parameters 2
 * and 4 may name a variable as NAME or $NAME$, and NamedVariable turns both forms into the bare
 * name.
 */
#include "wizard_dialogs.h"

#include <utility>

#include "source_tags.h"

namespace {

// The variable a parameter names: X for "$X$", otherwise the parameter itself.
std::string NamedVariable(std::string_view parameter) {
    // ReferenceName is empty unless the whole parameter is "$X$" with no "$" in X, so a text such
    // as "$A$B$" is used unchanged as the name.
    std::string name = VariableStore::ReferenceName(parameter);
    return name.empty() ? std::string(parameter) : name;
}

std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

}  // namespace

bool DisplayConditionHolds(const ScriptImage& script, const Statement& statement,
                           const VariableStore& store) {
    const std::string& variable = script.GetParameter(statement, 4);
    // With no condition variable the dialog is always shown.
    if (variable.empty()) return true;
    const bool value = VariableStore::Truth(store.Read(NamedVariable(variable)));
    // For example, a variable holding "TRUE" with parameter 6 "-1" is true against true, so the
    // dialog is skipped; "FALSE" against "TRUE" shows it. Read raises ScriptError for an undefined
    // variable.
    return value != VariableStore::Truth(script.GetParameter(statement, 6));
}

std::string DialogResultText(const DialogResult& result) {
    switch (result.button) {
        case DialogResult::Button::kNext:
            return "NEXT";
        case DialogResult::Button::kBack:
            return "BACK";
        case DialogResult::Button::kCancel:
            return "CANCEL";
        case DialogResult::Button::kCustom:
            // Only ASCII a-z are upper-cased, unlike the code-page mapping the store uses when
            // expanding.
            return AsciiUpper(result.custom_name);
    }
    // Reached only for a Button value outside the four enumerators, which gives an empty text.
    return {};
}

void WriteDialogResult(const ScriptImage& script, const Statement& statement, VariableStore& store,
                       std::string_view text) {
    const std::string& parameter = script.GetParameter(statement, 2);
    if (parameter.empty()) return;
    const std::string name = NamedVariable(parameter);
    const std::string tag = ActionTag(statement.Command);
    // Define must come first because Assign raises ScriptError for a variable that does not exist
    // yet; an existing variable is left as it is.
    store.Define(name, tag);
    store.Assign(name, text, tag);
}

DialogResult DialogResultOfCode(std::int32_t code, std::string custom_result) {
    switch (code) {
        case kDialogNext:
            return DialogResult::Next();
        case kDialogBack:
            return DialogResult::Back();
        case kDialogCustom:
            return DialogResult::Custom(std::move(custom_result));
        // Every other code, kDialogWaiting (-1) and kDialogNotModal (0) included, counts as
        // Cancel.
        default:
            return DialogResult::Cancel();
    }
}

std::string DialogCodeText(std::int32_t code, const std::string& custom_result) {
    // Code 0 is checked here because DialogResultOfCode would turn it into "CANCEL".
    if (code == kDialogNotModal) return "NOTMODAL";
    return DialogResultText(DialogResultOfCode(code, custom_result));
}
