#pragma once

// A run of a script written in the compiler's listing form, with fakes for everything outside
// the runner: the system (files, clock, message boxes, folder browser), the wizard dialogs (a
// scripted list of button presses), the plug-in executor, the language dialog and the session
// steps (which record that they were called).

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fake_installer.h"
#include "fake_registry_access.h"
#include "fake_scheduled_tasks.h"
#include "fake_program_access.h"
#include "fake_server_access.h"
#include "fake_system_facts.h"
#include "fake_web_administration.h"
#include "script_runner.h"

namespace runnertest {

inline const std::string kSupport = "C:\\support\\";
inline const std::string kPackage = "C:\\support\\setup.msi";

class MemoryFiles : public TranslationFiles {
  public:
    std::map<std::string, std::string> files;  // full path -> contents
    mutable int stamps = 0;                    // Stamp() calls: how often files were looked at

    FileStamp Stamp(const std::string& path) const override;
    FileRead Read(const std::string& path, std::uint64_t limit) const override;
};

struct ShownMessage {
    std::string text;
    std::string caption;
    std::uintptr_t owner = 0;
};

// Bytes from memory in pieces of at most `piece` bytes; a read after `fail_at` bytes fails (and
// a read at the end of the bytes answers 0).
class MemorySource : public ByteSource {
  public:
    MemorySource(std::string bytes, std::size_t piece = std::string::npos,
                 std::size_t fail_at = std::string::npos)
        : bytes_(std::move(bytes)), piece_(piece), fail_at_(fail_at) {}
    std::size_t Read(char* buffer, std::size_t size) override;
    bool Failed() const override { return failed_; }

  private:
    std::string bytes_;
    std::size_t piece_;
    std::size_t fail_at_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

class FakePlatform : public RunnerPlatform {
  public:
    std::set<std::string> files = {kPackage};
    std::vector<ShownMessage> messages;
    // Answers of the folder browser in turn; nothing = cancel. Runs out: cancel.
    std::deque<std::optional<std::string>> browse_answers;
    std::vector<std::string> browse_prompts;
    int pending_processed = 0;
    int one_processed = 0;
    DateTimeTexts now{"01.02.2003", "04:05:06"};  // what the clock shows

    void ProcessPendingMessages() override { ++pending_processed; }
    void ProcessOneMessage() override { ++one_processed; }
    DateTimeTexts CurrentDateTime() override { return now; }
    bool FileExists(const std::string& path) override { return files.count(path) != 0; }
    void ShowError(const std::string& text, const std::string& caption,
                   std::uintptr_t owner) override {
        messages.push_back({text, caption, owner});
    }
    std::optional<std::string> BrowseForFolder(const std::string& prompt, std::uintptr_t) override;

    // Message boxes (MessageBox): each is recorded and takes the next answer (none left: 1, OK).
    struct ShownBox {
        std::string text;
        std::string caption;
        std::uint32_t flags = 0;
        std::uintptr_t owner = 0;
    };
    std::vector<ShownBox> boxes;
    std::deque<int> box_answers;
    int ShowMessageBox(const std::string& text, const std::string& caption, std::uint32_t flags,
                       std::uintptr_t owner) override;

    // The Run values written (every write fails while `run_value_fails`), and for each restart
    // the number of Run values written before it.
    struct RunValue {
        bool all_users = false;
        std::string name;
        std::string command;
        bool operator==(const RunValue&) const = default;
    };
    std::vector<RunValue> run_values;
    bool run_value_fails = false;
    std::vector<std::size_t> restarts;
    std::string WriteRunValue(bool all_users, const std::string& name,
                              const std::string& command) override;
    void RestartComputer() override { restarts.push_back(run_values.size()); }

    // For the commands. Every guard records its platform mode; file operations record the
    // number of guards held while they ran. Temporary files are numbered in the folder given
    // (none while `temporary_file_fails`); short forms and the names the file system reports
    // come from the maps (keys compared in ASCII lower case); letter case is ASCII only.
    std::vector<std::string> guard_modes;
    int guards_held = 0;
    std::vector<int> guards_held_by_file_calls;
    int temporary_files = 0;
    bool temporary_file_fails = false;
    std::vector<std::string> temporary_folders;
    std::map<std::string, std::string> short_paths;
    std::map<std::string, std::string> found_names;

    std::unique_ptr<FileSystemScope> GuardRedirection(std::string_view platform_mode) override;
    std::optional<std::string> CreateTemporaryFile(const std::string& folder,
                                                   const std::string& prefix) override;
    std::optional<std::string> ShortPathName(const std::string& path) override;
    std::optional<std::string> FoundName(const std::string& path) override;
    // The searches asked for, each answered with `found_files` of its pattern (empty when
    // missing); the search makes its guard as a worker would. The patterns deleted.
    std::vector<FileSearchRequest> searches;
    std::map<std::string, std::vector<std::string>> found_files;
    std::vector<std::string> deleted_patterns;
    std::vector<std::string> FindAllFiles(ProgressState& progress, const FileSearchRequest& request,
                                          const GuardMaker& guard) override;
    void DeleteFilesRecursive(const std::string& pattern) override;
    // The programs started, with the guards their worker held; each start calls
    // `while_running` (when set) and then the refresh `refreshes_per_start` times, and answers
    // the next of `exit_codes` (none left: 0).
    std::vector<ProgramStart> program_starts;
    std::vector<int> guards_held_by_program_starts;
    std::function<void()> while_running;
    int refreshes_per_start = 2;
    std::deque<std::int32_t> exit_codes;
    std::int32_t RunProgram(ProgressState& progress, const ProgramStart& start,
                            const GuardMaker& guard, const ProgressRefresh& refresh) override;
    // Run Program As and Run Light Mode Setup are recorded and answered the same way.
    std::vector<RunAsRequest> run_as_requests;
    std::vector<ProgramStart> light_mode_starts;
    std::int32_t RunProgramAs(ProgressState& progress, const RunAsRequest& request,
                              const GuardMaker& guard, const ProgressRefresh& refresh) override;
    std::int32_t RunLightModeSetup(ProgressState& progress, const ProgramStart& start,
                                   const GuardMaker& guard,
                                   const ProgressRefresh& refresh) override;
    // The extractions asked for, each shown once with `extraction_report` and answered with
    // the next of `extraction_failures` (none left: success).
    std::vector<ArchiveExtraction> extractions;
    WorkerProgress extraction_report{100, "last.txt, 100% complete"};
    std::deque<std::string> extraction_failures;
    std::string ExtractArchive(ProgressState& progress, const ArchiveExtraction& request,
                               const GuardMaker& guard,
                               const std::function<void(const WorkerProgress&)>& show) override;
    std::string UpperCase(std::string_view text) override;
    std::string LowerCase(std::string_view text) override;

    // Whole files: written ones are kept in `contents` (and exist); writing a path listed in
    // `unwritable` fails. Free space comes from `free_bytes` by root (nothing for other roots);
    // the roots asked for are recorded.
    std::map<std::string, std::string> contents;
    std::set<std::string> unwritable;
    std::map<std::string, std::uint64_t> free_bytes;
    std::vector<std::string> free_space_roots;

    FileRead ReadWholeFile(const std::string& path, std::uint64_t limit) override;
    std::string WriteNewFile(const std::string& path, std::string_view bytes) override;
    std::optional<std::uint64_t> FreeBytesAvailable(const std::string& root) override;

    // File queries: versions by path (0.0.0.0 for others); a path is a file when it is in
    // `files` or `contents`, a folder when in `folders`; disk figures by path (zeros for
    // others); INI values by "file|section|key". Every path asked about is recorded in
    // `queried`. Reading opens `contents` (a path in `unreadable` fails without being missing;
    // one in `breaking` fails after its first half); the paths opened and the paths given
    // normal attributes are recorded.
    std::map<std::string, FileVersion> versions;
    std::set<std::string> folders;
    std::map<std::string, DiskFigures> disk_figures;
    std::map<std::string, std::string> ini_values;
    std::vector<std::string> queried;
    std::set<std::string> unreadable;
    std::set<std::string> breaking;
    std::vector<std::string> opened;
    std::vector<std::string> normal_attributes;

    FileVersion FileVersionOf(const std::string& path) override;
    bool FirstMatchIsFile(const std::string& path) override;
    bool FolderExists(const std::string& path) override;
    DiskFigures DiskSpace(const std::string& path) override;
    std::string IniValue(const std::string& file, const std::string& section,
                         const std::string& key) override;
    FileOpening OpenForReading(const std::string& path) override;
    void SetNormalAttributes(const std::string& path) override;

    // The environment, in order; names compared in ASCII lower case. Both calls record the
    // guards held.
    std::vector<std::pair<std::string, std::string>> environment;
    std::string EnvironmentValue(const std::string& name) override;
    std::vector<std::string> EnvironmentEntries() override;

  private:
    // The guard, `while_running`, the refreshes and the next exit code of every program run.
    std::int32_t FinishProgram(const GuardMaker& guard, const ProgressRefresh& refresh);
};

// The wizard dialogs: each modal display takes the next scripted button; the indexes of the
// statements shown are recorded. Running out of buttons answers cancel.
class ScriptedDialogs : public WizardDialogs {
  public:
    std::deque<DialogResult> buttons;
    std::vector<std::int32_t> shown;
    // Displays outside a Wizard Loop take the next scripted outcome (none left: next, and for a
    // non-modal display the window 0x5150); every Display and Hide is recorded as
    // "display <index> modal|not-modal <dialog window>" and "hide".
    std::deque<DialogDisplayOutcome> outcomes;
    std::vector<std::string> calls;

    DialogResult ShowModal(const Statement& statement, std::uintptr_t dialog_window) override;
    DialogDisplayOutcome Display(const Statement& statement, bool modal,
                                 std::uintptr_t dialog_window) override;
    void Hide() override { calls.push_back("hide"); }
    // The tray: "tray <tip>", "tray hidden", "balloon <tip>|<title>|<text>|<flags>|<ms>",
    // "to tray <window>", "restore <window>".
    void ShowTrayIcon(const std::string& tip) override { calls.push_back("tray " + tip); }
    void HideTrayIcon() override { calls.push_back("tray hidden"); }
    void ShowBalloon(const BalloonMessage& balloon) override;
    void HideToTray(std::uintptr_t window) override {
        calls.push_back("to tray " + std::to_string(window));
    }
    void RestoreWindow(std::uintptr_t window) override {
        calls.push_back("restore " + std::to_string(window));
    }
};

class FakePlugins : public PluginExecutor {
  public:
    std::vector<PluginCall> calls;
    // The answer for a call; by default the exported store itself (a failed library).
    std::function<std::string(const PluginCall&)> answer;

    std::string Execute(const PluginCall& call) override;
};

class FakeLanguageDialog : public LanguageDialog {
  public:
    std::optional<std::size_t> answer = 0;
    std::optional<std::size_t> Choose(const std::vector<std::string>&, std::size_t) override {
        return answer;
    }
};

// Records the session steps in the order they were called.
class RecordingSteps : public SessionSteps {
  public:
    std::vector<std::string> calls;
    std::optional<std::string> uninstall_link;  // what RefreshUninstallLink answers
    std::vector<UninstallLinkInputs> uninstall_inputs;

    void ClearComponents(RunContext& run) override {
        calls.push_back("ClearComponents");
        SessionSteps::ClearComponents(run);
    }
    void Bootstrap(RunContext&) override { calls.push_back("Bootstrap"); }
    void DefinePredefinedComponent(RunContext& run) override {
        calls.push_back("DefinePredefinedComponent");
        SessionSteps::DefinePredefinedComponent(run);
    }
    void PatchMode(RunContext&) override { calls.push_back("PatchMode"); }
    void ResumeCleanup(RunContext&) override { calls.push_back("ResumeCleanup"); }
    std::optional<std::string> RefreshUninstallLink(RunContext&,
                                                    const UninstallLinkInputs& inputs) override {
        uninstall_inputs.push_back(inputs);
        return uninstall_link;
    }
    std::string media_failure;  // what EnsureMedia answers
    std::string EnsureMedia(RunContext&, const Statement& statement) override {
        calls.push_back("EnsureMedia " + std::to_string(statement.Index) + " " +
                        statement.MediaFolder);
        return media_failure;
    }
    void CloseTextFile(RunContext& run) override {
        calls.push_back("CloseTextFile");
        SessionSteps::CloseTextFile(run);
    }
    void HideTrayIcon(RunContext&) override { calls.push_back("HideTrayIcon"); }
    void FreeDialogs(RunContext&) override { calls.push_back("FreeDialogs"); }
    // The installer property table as the run ended (what no session took).
    std::vector<InstallerPropertyTable::Pair> final_properties;
    void WriteInstanceData(RunContext& run) override {
        calls.push_back("WriteInstanceData");
        final_properties = run.property_table.Pairs();
    }
};

class RunFixture {
  public:
    RunFixture();

    ProgressState progress;
    VariableStore store{progress};
    MemoryFiles translation_files;
    Translations translations{translation_files};
    SessionState session;
    ComponentModel components;
    FakePlatform platform;
    RunnerPlatform* runner_platform = &platform;  // the platform the run uses
    ScriptedDialogs dialogs;
    WizardDialogs* wizard_dialogs = &dialogs;  // the dialogs the run uses
    FakePlugins plugins;
    PluginExecutor* plugin_executor = &plugins;  // the executor the run uses
    FakeLanguageDialog language_dialog;
    RecordingSteps steps;
    SessionSteps* session_steps = &steps;  // the steps the run calls
    FakeInstaller installer;
    InstallerServices* installer_services = &installer;  // the installer system the run uses
    FakeScheduledTasks tasks;  // the Task Scheduler the run uses
    FakeRegistryAccess registry;
    RegistryAccess* registry_access = &registry;  // the registry the run uses
    FakeServerAccess server;
    ServerAccess* server_access = &server;  // the shares and access lists the run uses
    FakeProgramAccess programs;
    ProgramAccess* program_access = &programs;  // the processes, windows and services
    FakeSystemFacts system;
    SystemFacts* system_facts = &system;  // the machine facts of the system queries
    FakeWebAdministration web;
    WebAdministration* web_administration = &web;  // the web server's administration objects
    CommandBranches branches;
    PredefinedFacts facts;
    std::vector<std::string> support_listing;  // file names the language selection finds

    // Compiles the listing and runs it; false (with a test failure) when it does not compile.
    // A listing that the prepare pass rejects is a test failure too, unless `rejected` is set.
    bool Run(std::string_view listing, bool rejected = false);

    // The stored (unexpanded) value of a variable, or nothing when it is not defined.
    std::optional<std::string> Value(std::string_view name) const;

    ScriptImage script;
};

// The installer properties recorded before the one Apply Changes of the run, as its session
// received them, without the activations that the run's start switched off and without
// MSINTEMP ({"sessions", count} when there was not exactly one session).
using Pairs = std::vector<std::pair<std::string, std::string>>;
Pairs RecordedProperties(const RunFixture& f);

// The texts of the script errors the run showed ("Line N: ..." after the fixed heading), on the
// platform the run used when that is a FakePlatform too.
std::vector<std::string> ScriptErrors(const RunFixture& fixture);

}  // namespace runnertest
