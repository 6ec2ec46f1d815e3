#include "file_commands.h"

#include <string>

#include "change_recording.h"
#include "command_parameters.h"
#include "file_version.h"
#include "source_tags.h"
#include "text_file_commands.h"

namespace {

constexpr BranchOutcome kContinue = BranchOutcome::kContinue;

std::unique_ptr<FileSystemScope> Guard(RunContext& run) {
    return run.platform.GuardRedirection(run.session.platform_mode);
}

// Defines the variable (upper-cased when new) and assigns the value with the command's tag.
void SetResult(RunContext& run, const Statement& statement, const std::string& name,
               const std::string& value) {
    const std::string tag = ActionTag(statement.Command);
    DeclareWhenMissing(run, name, tag);
    run.store.Assign(name, value, tag);
}

std::string Normalised(RunContext& run, const Statement& statement, int number) {
    return run.store.PathNormalise(Parameter(run, statement, number));
}

const char* TruthText(bool value) {
    return value ? "TRUE" : "FALSE";
}

BranchOutcome RecordQueued(RunContext& run, const Statement& statement) {
    const auto guard = Guard(run);
    run.recorder.RecordStatement(statement, *FindRecording(statement.Command));
    return kContinue;
}

BranchOutcome GetFileVersion(RunContext& run, const Statement& statement) {
    const auto guard = Guard(run);
    const FileVersion version = run.platform.FileVersionOf(Normalised(run, statement, 1));
    SetResult(run, statement, NamedVariable(Parameter(run, statement, 2)), VersionText(version));
    return kContinue;
}

BranchOutcome CheckFileVersion(RunContext& run, const Statement& statement) {
    const auto guard = Guard(run);
    const std::string& name = Parameter(run, statement, 1);
    DeclareWhenMissing(run, name, ActionTag(statement.Command));
    const FileVersion first = run.platform.FileVersionOf(Normalised(run, statement, 2));
    const FileVersion second =
        VariableStore::Truth(Parameter(run, statement, 3))
            ? run.platform.FileVersionOf(Normalised(run, statement, 4))
            : ParseVersionText(run.store.Expand(Parameter(run, statement, 5)));
    SetResult(run, statement, name, TruthText(IsNewerVersion(first, second)));
    return kContinue;
}

BranchOutcome DoesFileFolderExist(RunContext& run, const Statement& statement) {
    const auto guard = Guard(run);
    const std::string path = Normalised(run, statement, 2);
    const bool found = VariableStore::Truth(Parameter(run, statement, 3))
                           ? run.platform.FirstMatchIsFile(path)
                           : run.platform.FolderExists(path);
    SetResult(run, statement, Parameter(run, statement, 1), TruthText(found));
    return kContinue;
}

BranchOutcome CheckDiskSpace(RunContext& run, const Statement& statement) {
    const auto guard = Guard(run);
    const std::string name = NamedVariable(Parameter(run, statement, 1));
    const DiskFigures figures = run.platform.DiskSpace(Normalised(run, statement, 2));
    const bool free = VariableStore::Truth(Parameter(run, statement, 3));
    SetResult(run, statement, name, std::to_string(free ? figures.available : figures.total));
    return kContinue;
}

BranchOutcome GetIniFileSettings(RunContext& run, const Statement& statement) {
    const auto guard = Guard(run);
    const std::string& name = Parameter(run, statement, 1);
    DeclareWhenMissing(run, name, ActionTag(statement.Command));
    const std::string value =
        run.platform.IniValue(Normalised(run, statement, 2), Normalised(run, statement, 3),
                              Normalised(run, statement, 4));
    SetResult(run, statement, name, value);
    return kContinue;
}

}  // namespace

std::vector<NamedBranch> FileCommandBranches() {
    std::vector<NamedBranch> branches = {
        {"Create Folder", RecordQueued},
        {"Copy/Move Local Files", RecordQueued},
        {"Delete Files", RecordQueued},
        {"Edit INI File", RecordQueued},
        {"Get File Version", GetFileVersion},
        {"Check File Version", CheckFileVersion},
        {"Does File/Folder Exist", DoesFileFolderExist},
        {"Check Disk Space", CheckDiskSpace},
        {"Get INI File Settings", GetIniFileSettings},
    };
    for (NamedBranch& branch : TextFileCommandBranches()) branches.push_back(std::move(branch));
    return branches;
}
