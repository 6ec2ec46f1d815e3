/*
 * Provides the Web Media Block and Extract 7Zip Archive branches. The first adds download
 * addresses to the session's current media block and names its archive in the data folder. The
 * second builds an ArchiveExtraction request and lets the platform extract, reporting progress to
 * the run's display through a callback, then writes the outcome to an optional result variable.
 */
#include "media_commands.h"

#include <string>
#include <string_view>

#include "command_parameters.h"
#include "progress.h"

namespace {

// Splits on LF and drops one trailing CR per line, so "a\r\n\r\nb" adds "a" and "b" and skips the
// blank line.
void AddAddresses(std::vector<std::string>& addresses, std::string_view lines) {
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        std::string_view line = lines.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) addresses.emplace_back(line);
        if (end == std::string_view::npos) break;
        lines.remove_prefix(end + 1);
    }
}

BranchOutcome WebMediaBlock(RunContext& run, const Statement& statement) {
    SessionState::WebMediaBlock& block = run.session.media_block;
    AddAddresses(block.addresses, run.store.Expand(Parameter(run, statement, 2)));
    // The list is appended to and never cleared here, so a block named later keeps the addresses
    // added for earlier ones.
    block.name = Parameter(run, statement, 1);
    block.archive = run.session.data_folder + block.name + ".7zip";
    return BranchOutcome::kContinue;
}

BranchOutcome Extract7ZipArchive(RunContext& run, const Statement& statement) {
    ArchiveExtraction request;
    request.archive = run.store.PathNormalise(Parameter(run, statement, 1));
    request.target = run.store.PathNormalise(Parameter(run, statement, 2));
    request.password = run.store.Expand(Parameter(run, statement, 4));
    request.overwrite = VariableStore::Truth(run.store.Expand(Parameter(run, statement, 5)));
    request.keep_folders = VariableStore::Truth(run.store.Expand(Parameter(run, statement, 6)));
    request.wake_window = run.session.dialog_window;
    request.complete = run.translations.Message("% complete");
    // The prefix is read once, before extraction, so a change to PROGRESSTEXT during the
    // extraction is not shown.
    const std::string prefix = run.store.ReadOrEmpty("PROGRESSTEXT") + "\r";
    const std::string failure = run.platform.ExtractArchive(
        run.progress, request, RedirectionGuard(run),
        [&run, &prefix](const WorkerProgress& worker) {
            run.progress.StoreProgress(prefix + worker.status, 0, 100, worker.percentage);
        });
    // With an empty result parameter nothing is assigned and the failure text is dropped.
    if (!Parameter(run, statement, 3).empty()) {
        AssignAsWritten(run, statement, 3, failure.empty() ? "SUCCESS" : failure);
    }
    return BranchOutcome::kContinue;
}

}  // namespace

std::vector<NamedBranch> MediaCommandBranches() {
    return {{"Web Media Block", WebMediaBlock}, {"Extract 7Zip Archive", Extract7ZipArchive}};
}
