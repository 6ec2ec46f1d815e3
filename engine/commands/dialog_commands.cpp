#include "dialog_commands.h"

#include <string>

#include "source_tags.h"
#include "wizard_dialogs.h"

namespace {

void PublishDialogWindow(RunContext& run, std::uintptr_t window, std::string_view tag) {
    run.session.dialog_window = window;
    run.store.Assign("WINDOWHANDLE", std::to_string(window), tag);
}

BranchOutcome DisplayDialog(RunContext& run, const Statement& statement) {
    if (!DisplayConditionHolds(run.script, statement, run.store)) return BranchOutcome::kContinue;
    const bool modal = VariableStore::Truth(run.script.GetParameter(statement, 3));
    DialogDisplayOutcome outcome = run.dialogs.Display(statement, modal, run.session.dialog_window);
    if (modal) {
        PublishDialogWindow(run, 0, kTagDisplayDialog);
    } else {
        PublishDialogWindow(run, outcome.window, kTagDisplayDialog);
        outcome.code = kDialogNotModal;
    }
    WriteDialogResult(run.script, statement, run.store,
                      DialogCodeText(outcome.code, outcome.custom_result));
    return BranchOutcome::kContinue;
}

BranchOutcome HideDialog(RunContext& run, const Statement&) {
    run.dialogs.Hide();
    PublishDialogWindow(run, 0, kTagHideDialog);
    return BranchOutcome::kContinue;
}

}  // namespace

std::vector<NamedBranch> DialogCommandBranches() {
    return {{"Display Dialog", DisplayDialog}, {"Hide Dialog", HideDialog}};
}
