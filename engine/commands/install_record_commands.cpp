#include "install_record_commands.h"

#include <string>

#include "change_recording.h"
#include "run_context.h"
#include "session_steps.h"

namespace {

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
        {"Create File Type", RecordChange},
    };
}
