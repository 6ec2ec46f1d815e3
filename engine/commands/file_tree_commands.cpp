/*
 * Provides the branches for the two recursive file commands, which read their parameters through
 * the run's store and hand the work to the platform. Find All Files builds a search request and
 * stores the joined paths under the named variable; Delete Files Recursive holds the redirection
 * guard itself for the whole delete.
 */
#include "file_tree_commands.h"

#include <memory>
#include <string>

#include "comma_text.h"
#include "command_parameters.h"
#include "source_tags.h"

namespace {

constexpr BranchOutcome kContinue = BranchOutcome::kContinue;
constexpr char kPathDelimiter = '|';

BranchOutcome FindAllFiles(RunContext& run, const Statement& statement) {
    const std::string name = NamedVariable(Parameter(run, statement, 4));
    FileSearchRequest request;
    request.pattern = run.store.PathNormalise(Parameter(run, statement, 1));
    request.recurse = VariableStore::Truth(Parameter(run, statement, 2));
    request.include_folders = VariableStore::Truth(Parameter(run, statement, 3));
    request.wake_window = run.session.dialog_window;
    RunnerPlatform& platform = run.platform;
    const std::string mode = run.session.platform_mode;
    // The mode is copied into the lambda when it is made, so the guard the search opens uses the
    // platform mode of this moment even if the session's mode changes later.
    const GuardMaker guard = [&platform, mode] { return platform.GuardRedirection(mode); };
    const std::vector<std::string> found = platform.FindAllFiles(run.progress, request, guard);
    const std::string tag = ActionTag(statement.Command);
    DeclareWhenMissing(run, name, tag);
    run.store.Assign(name, ToDelimitedText(found, kPathDelimiter), tag);
    return kContinue;
}

BranchOutcome DeleteFilesRecursive(RunContext& run, const Statement& statement) {
    // The guard lives until the function returns, so the delete on the next line runs inside it.
    const auto guard = run.platform.GuardRedirection(run.session.platform_mode);
    run.platform.DeleteFilesRecursive(run.store.PathNormalise(Parameter(run, statement, 1)));
    return kContinue;
}

}  // namespace

std::vector<NamedBranch> FileTreeCommandBranches() {
    return {
        {"Find All Files", FindAllFiles},
        {"Delete Files Recursive", DeleteFilesRecursive},
    };
}
