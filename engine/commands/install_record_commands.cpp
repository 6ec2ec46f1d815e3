#include "install_record_commands.h"

#include <cstdint>
#include <string>
#include <utility>

#include "change_recording.h"
#include "command_parameters.h"
#include "installer_translations.h"
#include "run_context.h"
#include "session_steps.h"
#include "system_facts.h"

namespace {

// The code page that LeadBytes reads as the system's.
constexpr std::uint32_t kSystemCodePage = 0;

// Thrown by the media fetch to leave the recording; the branch turns it into the run's end.
struct MediaMissing {};

void FetchMedia(RunContext& run, const Statement& statement) {
    if (run.script.MediaLayout != 2 || statement.MediaFolder.empty()) return;
    const std::string failure = run.steps.EnsureMedia(run, statement);
    if (failure.empty()) return;
    if (!run.progress.IsSilent()) {
        run.platform.ShowError(failure, run.session.MessageCaption(), run.session.dialog_window);
    }
    throw MediaMissing{};
}

// Parameter `number` expanded, then, while a language is in effect, replaced by the statement's
// translation `translation` and expanded again.
std::string TranslatedText(RunContext& run, const Statement& statement, int number,
                                int translation) {
    return Translated(run, run.store.Expand(Parameter(run, statement, number)), statement.Id,
                      translation);
}

// "Create Shortcut" and "Advertised Shortcut": the recording, then the shortcut's triple for
// the Shortcut rows of the package.
BranchOutcome RecordShortcut(RunContext& run, const Statement& statement) {
    RecordChange(run, statement);
    const std::string name = TranslatedText(run, statement, 2, 1);
    std::string description = TranslatedText(run, statement, 4, 2);
    run.session.installer_translations.shortcuts.push_back(
        {"P" + run.script.GetCommandHeader(statement.Index) + "_1",
         ShortcutDisplayName(name, run.system.LeadBytes(kSystemCodePage)), std::move(description)});
    return BranchOutcome::kContinue;
}

// "Advertised File Type": the recording (the activation alone), then the ProgId's triple for
// the ProgId rows of the package.
BranchOutcome RecordAdvertisedFileType(RunContext& run, const Statement& statement) {
    RecordChange(run, statement);
    run.session.installer_translations.prog_ids.push_back(
        {Parameter(run, statement, 1), TranslatedText(run, statement, 1, 1),
         TranslatedText(run, statement, 3, 2)});
    return BranchOutcome::kContinue;
}

}  // namespace

BranchOutcome RecordChange(RunContext& run, const Statement& statement) {
    const RecordingRow& row = *FindRecording(statement.Command);
    if (!row.media_fetch) {
        run.recorder.RecordStatement(statement, row);
        return BranchOutcome::kContinue;
    }
    try {
        run.recorder.RecordStatement(statement, row, [&] { FetchMedia(run, statement); });
    } catch (const MediaMissing&) {
        return BranchOutcome::kEndRun;
    }
    return BranchOutcome::kContinue;
}

std::vector<NamedBranch> InstallRecordCommandBranches() {
    return {
        {"Install Files", RecordChange},       {"Install Assembly", RecordChange},
        {"Install ODBC Driver", RecordChange}, {"Create ODBC DSN", RecordChange},
        {"Create File Type", RecordChange},    {"Create Shortcut", RecordShortcut},
        {"Advertised Shortcut", RecordShortcut}, {"Advertised File Type", RecordAdvertisedFileType},
    };
}
