/*
 * Implements the installer commands that act at run time. Apply Changes and Apply Patch share
 * PrepareSession, which checks that the setup sources are present (searching with a folder browser
 * when allowed), makes the offline media present under media layout 2 and records MSINTEMP. Each
 * then builds a SessionRequest for the installer session, and TakeOutcome turns the session's
 * answer into LASTERROR, the result variable and REBOOTCOMPUTER. Is MSI Setup Installed queries
 * the product state, and Transform Instance gives the product a new identity and reruns Bootstrap.
 */
#include "installer_commands.h"

#include <optional>
#include <string>

#include "command_parameters.h"
#include "installer_services.h"
#include "package_cache.h"
#include "session_steps.h"
#include "source_tags.h"
#include "translations.h"

namespace {

constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr std::string_view kQueryTag = "MsiQueryProductState";

// An empty folder stays empty rather than becoming a lone backslash.
std::string WithTrailingBackslash(std::string folder) {
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

std::string FolderPart(const std::string& path) {
    // Any backslash, slash or colon ends the folder part and is kept: "C:\a\b.exe" gives "C:\a\",
    // "C:x" gives "C:", a bare name gives empty.
    const std::size_t separator = path.find_last_of("\\/:");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

// The path with its extension replaced.
std::string WithExtension(const std::string& path, const std::string& extension) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t separator = path.find_last_of("\\/:");
    // A dot before the last separator belongs to a folder name, so the extension is appended:
    // "C:\v1.0\setup" gives "C:\v1.0\setup.msp".
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) {
        return path + extension;
    }
    return path.substr(0, dot) + extension;
}

bool TruthOf(RunContext& run, const Statement& statement, int number) {
    return VariableStore::Truth(run.store.Expand(Parameter(run, statement, number)));
}

// Assigns a result word to the variable a result parameter names (declared when missing).
void AssignResult(RunContext& run, const std::string& parameter, std::string_view value,
                  std::string_view tag) {
    // An empty result parameter means no variable is wanted, so nothing is declared or assigned.
    if (parameter.empty()) return;
    const std::string name = NamedVariable(parameter);
    DeclareWhenMissing(run, name, tag);
    run.store.Assign(name, value, tag);
}

// Step 1: the folder of the program that the uninstall entry starts, or the source folder of
// the command line.
std::string InstalledSourceFolder(RunContext& run) {
    // A source path from the command line wins over the registry entry.
    if (!run.session.source_path.empty()) return WithTrailingBackslash(run.session.source_path);
    const bool machine =
        VariableStore::Truth(run.store.ReadOrEmpty("ALLUSERS")) || !run.installer.IsNtFamily();
    std::string command = run.installer.ReadRegistryText(
        machine ? RegistryHive::kLocalMachine : RegistryHive::kCurrentUser,
        kUninstallKey + run.store.ReadOrEmpty("TITLE"), "UninstallString");
    const std::size_t quote = command.find('"');
    if (quote != std::string::npos) command.erase(quote, 1);
    command = command.substr(0, command.find('"'));
    return FolderPart(command);
}

// Steps 2 and 3: false when the sources are missing and were not found (the statement ends).
bool SourcesPresent(RunContext& run, bool search_applies) {
    const std::string& marker = run.script.CompiledProductCode;
    const std::string folder =
        run.script.MediaLayout == 3 ? InstalledSourceFolder(run) : run.session.data_folder;
    const bool missing = folder.empty() || !run.installer.FileExists(folder + marker);
    // A missing marker only blocks when the search applies and the layout is not 2; in every other
    // case the statement goes on, even with the sources missing.
    if (!missing || !search_applies || run.script.MediaLayout == 2) return true;

    const std::string prompt =
        run.translations.Message("Please locate your original setup sources to continue operation");
    // A silent run never shows the browser and goes straight to false; otherwise the browser
    // repeats until it is cancelled or a folder holding the marker is chosen.
    while (!run.progress.IsSilent()) {
        const std::optional<std::string> chosen =
            run.platform.BrowseForFolder(prompt, run.session.dialog_window);
        if (!chosen) break;
        const std::string base = WithTrailingBackslash(*chosen);
        // Each choice is tried as given and then with "data\" appended; the first one that holds
        // the marker becomes the data folder.
        for (const std::string& candidate : {base, base + "data\\"}) {
            if (run.installer.FileExists(candidate + marker)) {
                run.session.data_folder = candidate;
                return true;
            }
        }
    }
    return false;
}

// Step 4: false when the run ends.
bool OfflineMediaPresent(RunContext& run, const Statement& statement) {
    if (run.script.MediaLayout != 2) return true;
    Statement offline = statement;
    offline.MediaFolder = "OFFLINE\\";
    const std::string failure = run.steps.EnsureMedia(run, offline);
    if (failure.empty()) return true;
    if (!run.progress.IsSilent()) {
        run.platform.ShowError(failure, run.session.MessageCaption(), run.session.dialog_window);
    }
    return false;
}

// Indexed by answer + 1, so -1 gives ERROR, 0 CANCEL, 1 COMPLETE and 2 REBOOT.
constexpr std::string_view kResultWords[] = {"ERROR", "CANCEL", "COMPLETE", "REBOOT"};

// Step 8.
void TakeOutcome(RunContext& run, const SessionOutcome& outcome, const std::string& parameter,
                 std::string_view tag) {
    // LASTERROR is only declared when the session gave an error text, so a clean session leaves an
    // earlier value in place.
    if (!outcome.error_text.empty()) run.store.Declare("LASTERROR", outcome.error_text, tag);
    // Answers outside -1 to 2 count as an error: an answer of 7 gives "ERROR".
    const int answer = outcome.answer < -1 || outcome.answer > 2 ? -1 : outcome.answer;
    AssignResult(run, parameter, kResultWords[answer + 1], tag);
    if (answer == 2) run.store.Declare("REBOOTCOMPUTER", "TRUE", tag);
}

// Steps 1 to 5; false when the statement or the run ends there (`ended` says which).
bool PrepareSession(RunContext& run, const Statement& statement, const std::string& result,
                    bool search_applies, bool& end_run) {
    const std::string tag = ActionTag(statement.Command);
    // Reset first so that every false return other than the offline-media failure reads as ending
    // only the statement.
    end_run = false;
    // Missing sources end only this statement: LASTERROR is set, the result becomes CANCEL and the
    // caller continues the run.
    if (!SourcesPresent(run, search_applies)) {
        run.store.Declare("LASTERROR",
                          run.translations.Message("Original setup sources required to complete "
                                                   "operation, sources not found"),
                          tag);
        AssignResult(run, result, "CANCEL", tag);
        return false;
    }
    // A media failure ends the whole run, before MSINTEMP is recorded.
    if (!OfflineMediaPresent(run, statement)) {
        end_run = true;
        return false;
    }
    run.recorder.RecordProperty("MSINTEMP", run.session.temp_folder);
    return true;
}

std::string PackagePath(RunContext& run) {
    return run.store.ReadOrEmpty("MSIFILE");
}

BranchOutcome ApplyChanges(RunContext& run, const Statement& statement) {
    const std::string tag = ActionTag(statement.Command);
    const std::string& result = Parameter(run, statement, 2);
    const bool install = TruthOf(run, statement, 3);
    // Parameter 4 is read only when install is false; with both false the session advertises.
    const bool remove = !install && TruthOf(run, statement, 4);
    const bool maintenance = VariableStore::Truth(run.store.ReadOrEmpty("MAINTENANCE"));
    bool end_run = false;
    // The source search applies only to an install during maintenance.
    if (!PrepareSession(run, statement, result, maintenance && install, end_run)) {
        return end_run ? BranchOutcome::kEndRun : BranchOutcome::kContinue;
    }

    const std::string package = PackagePath(run);
    // The language identifier and the translation rows are written before the session opens the
    // package, so the session sees them.
    if (LanguageInEffect(run)) {
        const std::string language = run.translations.SelectedLanguage();
        run.property_table.Append("ProductLanguage", LanguageNameToIdentifier(language));
        run.installer.UpdateRows(package, TranslationUpdates(run.session.installer_translations));
    }
    SessionRequest request;
    request.package = package;
    request.install = install;
    request.advertise = !install && !remove;
    request.data_folder = run.session.data_folder;
    // Only the folder of the dialog file path is used: support folder "C:\S\" and name
    // "dlg\Progress" give "C:\S\dlg\".
    request.working_folder = FolderPart(run.session.support_folder +
                                        run.store.Expand(Parameter(run, statement, 1)) + ".dfm");
    const SessionOutcome outcome = run.installer.RunSession(run, request);
    // An earlier new-instance database is replaced only when the session reports one, never
    // cleared.
    if (!outcome.modified_database.empty()) {
        run.session.new_instance_database = outcome.modified_database;
    }
    TakeOutcome(run, outcome, result, tag);
    // Both complete answers, with or without restart, record the installation under the action
    // picked from the same flags as the request.
    if (outcome.answer == 1 || outcome.answer == 2) {
        RecordInstallation(run, install  ? InstallAction::kInstall
                                : remove ? InstallAction::kRemove
                                         : InstallAction::kAdvertise);
    }
    return BranchOutcome::kContinue;
}

BranchOutcome ApplyPatch(RunContext& run, const Statement& statement) {
    const std::string tag = ActionTag(statement.Command);
    const std::string& result = Parameter(run, statement, 1);
    bool end_run = false;
    if (!PrepareSession(run, statement, result, true, end_run)) {
        return end_run ? BranchOutcome::kEndRun : BranchOutcome::kContinue;
    }
    SessionRequest request;
    request.patch = true;
    // The patch is the package path with ".msp" as its extension: "C:\d\app.msi" gives
    // "C:\d\app.msp".
    request.package = WithExtension(PackagePath(run), ".msp");
    request.data_folder = run.session.data_folder;
    // Apply Patch records no installation, whatever the answer.
    TakeOutcome(run, run.installer.RunSession(run, request), result, tag);
    return BranchOutcome::kContinue;
}

BranchOutcome IsMsiSetupInstalled(RunContext& run, const Statement& statement) {
    const std::string product = run.store.PathNormalise(Parameter(run, statement, 1));
    const bool installed = run.installer.IsInstalled(product);
    // The result carries the fixed tag kQueryTag instead of the command's action tag.
    AssignResult(run, Parameter(run, statement, 2), VariableStore::TruthText(installed), kQueryTag);
    return BranchOutcome::kContinue;
}

BranchOutcome TransformInstance(RunContext& run, const Statement&) {
    if (!VariableStore::Truth(run.store.ReadOrEmpty("NEWINSTANCE")))
        return BranchOutcome::kContinue;
    // A patch file beside the package leaves the instance identity as it is.
    if (run.installer.FileExists(WithExtension(PackagePath(run), ".msp"))) {
        return BranchOutcome::kContinue;
    }
    run.script.ProductCode = run.installer.NewGuid();
    run.script.RevisionCode = run.installer.NewGuid();
    run.session.new_instance = true;
    // Bootstrap runs after both codes change, so everything it derives uses the new identity.
    run.steps.Bootstrap(run);
    return BranchOutcome::kContinue;
}

}  // namespace

std::vector<NamedBranch> InstallerCommandBranches() {
    return {
        {"Apply Changes", ApplyChanges},
        {"Apply Patch", ApplyPatch},
        {"Is MSI Setup Installed", IsMsiSetupInstalled},
        {"Transform Instance", TransformInstance},
    };
}
