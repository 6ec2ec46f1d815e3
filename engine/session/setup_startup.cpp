/*
 * Starts the setup program and runs the script appended to it. Run finds the program and temp
 * paths, applies qor.dll's message overlay and the command line, and shows the splash and
 * preparation windows unless suppressed. Prepare then loads the script, creates a numbered support
 * folder, extracts the .res archive into it, copies the .msi and .msp, and loads each active
 * dialog. RunTheScript gathers the Windows services, the setup instance steps and the dialog
 * runtime into one RunEnvironment and runs the script against the copied package. A StartupEnding
 * ends with its own code and message; any other exception ends with kExitRuntimeError.
 */
#include "setup_startup.h"

#include <windows.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "archive_operations.h"
#include "command_branches.h"
#include "command_line.h"
#include "dialog_files_windows.h"
#include "dialog_screen_windows.h"
#include "dialog_statements.h"
#include "dialog_window_factory.h"
#include "file_system.h"
#include "installer_services_windows.h"
#include "instance_folders.h"
#include "media_acquisition.h"
#include "media_system_windows.h"
#include "scheduled_tasks_windows.h"
#include "program_access_windows.h"
#include "system_facts_windows.h"
#include "server_access_windows.h"
#include "web_administration_windows.h"
#include "instance_system_windows.h"
#include "plugin_executor_windows.h"
#include "progress_display.h"
#include "registered_user.h"
#include "registry_access_windows.h"
#include "runner_platform_windows.h"
#include "script_loader.h"
#include "script_runner.h"
#include "set_language.h"
#include "setup_instance.h"
#include "startup_windows.h"
#include "store_hooks.h"
#include "translation_files.h"
#include "windows_version.h"

namespace {

// Passed to RemoveFolderTree as its number of removal passes.
constexpr int kSupportFolderRemovalPasses = 3;
// GetTempPathA's buffer size in characters; the array below has one more for the terminator.
constexpr DWORD kTempPathBuffer = 260;

// An ending of start-up with its own exit code and message (codes 13 to 16).
struct StartupEnding {
    int code;
    std::string message;
};

struct ProgramPaths {
    std::string program;  // full path of the running program
    std::string folder;   // with a trailing "\"
    std::string base;     // file name without extension
    std::string temp;     // with a trailing "\"
};

// Appends a backslash unless one is already there; an empty folder becomes "\".
std::string WithBackslash(std::string folder) {
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    return folder;
}

// Pins the process to processor mask 1; SetProcessAffinityMask is looked up at run time, and when
// it is absent the affinity is left unchanged.
void RestrictToFirstProcessor() {
    using SetAffinity = BOOL(WINAPI*)(HANDLE, DWORD_PTR);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (!kernel) return;
    // Through a generic function pointer: casting FARPROC to another function type directly
    // draws a warning.
    auto set_affinity = reinterpret_cast<SetAffinity>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetProcessAffinityMask")));
    if (set_affinity) set_affinity(GetCurrentProcess(), 1);
}

std::string ProgramPath() {
    // Starts at MAX_PATH and doubles while the name fills the whole buffer, since a truncated
    // result has exactly the buffer's length; once the buffer reaches 32768 characters it stops
    // with an error.
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) throw std::runtime_error("GetModuleFileNameA failed");
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= 32768) throw std::runtime_error("the program path is too long");
        path.resize(path.size() * 2);
    }
}

ProgramPaths FindProgramPaths() {
    ProgramPaths paths;
    paths.program = ProgramPath();
    // Splits at the last backslash or colon, so "C:setup.exe" gives folder "C:"; with neither,
    // npos + 1 wraps to 0 and the folder is empty.
    const std::size_t separator = paths.program.find_last_of("\\:");
    paths.folder = paths.program.substr(0, separator + 1);
    const std::string name = paths.program.substr(separator + 1);
    // Drops only the last extension: "my.setup.exe" gives "my.setup", and a name without a dot is
    // kept whole.
    paths.base = name.substr(0, name.find_last_of('.'));

    char temp[kTempPathBuffer + 1] = {};
    const DWORD length = GetTempPathA(kTempPathBuffer, temp);
    // A length above the buffer size means GetTempPathA needed more room than it was given.
    if (length == 0 || length > kTempPathBuffer) {
        throw std::runtime_error("GetTempPathA failed (error " + std::to_string(GetLastError()) +
                                 ")");
    }
    paths.temp = WithBackslash(temp);
    // The temp folder is created when absent, since the support folder is made inside it.
    const FileResult created = CreateFolderTree(paths.temp);
    if (!created.ok) throw std::runtime_error(created.error);
    return paths;
}

bool FileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The message file appended to qor.dll. Applied from memory: a fixed file name in the shared
// temporary folder would be written and read by every setup that starts at the same time.
void ApplyLanguageList(const std::string& library, Translations& translations) {
    const OverlayStart start = FindFileOverlayStart(library);
    // No overlay, or one that starts at the end of the file, means there are no messages to apply.
    if (!start.start || *start.start >= start.file_size) return;
    // An overlay larger than kTranslationFileLimit is ignored without being read.
    if (start.file_size - *start.start > kTranslationFileLimit) return;
    const Overlay overlay = ReadOverlay(library, *start.start);
    // Only an overlay with status kScript is applied; other statuses are skipped without a
    // message.
    if (overlay.status == Overlay::Status::kScript) translations.ApplyMessageText(overlay.bytes);
}

ScriptImage LoadOwnScript(const std::string& program) {
    // A failed lookup or a file that is not a program raises a runtime error; a program with
    // nothing appended ends with kExitNoScript and "For internal use only".
    const OverlayStart start = FindFileOverlayStart(program);
    if (!start.error.empty()) throw std::runtime_error(start.error);
    if (!start.start) throw std::runtime_error("The setup program is not a readable program file");
    if (*start.start == start.file_size)
        throw StartupEnding{kExitNoScript, "For internal use only"};
    Overlay overlay = ReadOverlay(program, *start.start);
    if (overlay.status == Overlay::Status::kNoOverlay) {
        throw StartupEnding{kExitNoScript, "For internal use only"};
    }
    if (overlay.status == Overlay::Status::kUnreadable) throw std::runtime_error(overlay.error);
    ScriptLoad load = LoadScript(overlay.bytes);
    // A script that fails to load raises the loader's error text.
    if (!load.image) throw std::runtime_error(load.error);
    return std::move(*load.image);
}

// Copies a package into the support folder, when it exists, and makes the copy writable.
void CopyPackage(const std::string& source, const std::string& target) {
    if (!FileExists(source)) return;
    // FALSE lets CopyFileA overwrite an existing copy; resetting the attributes makes a copy of a
    // read-only package writable.
    if (CopyFileA(source.c_str(), target.c_str(), FALSE)) {
        SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

bool IsActiveDialog(const Statement& statement) {
    // Disabled statements are excluded here, and the same test picks the dialogs to load and the
    // count that sets the progress range.
    return !statement.Disabled && statement.Command == "Display Dialog";
}

int CountActiveDialogs(const ScriptImage& script) {
    int count = 0;
    for (const Statement& statement : script.Statements) {
        if (IsActiveDialog(statement)) ++count;
    }
    return count;
}

// The session steps of a setup: the setup instance's, the media acquisition, and at the end of
// a run the wizard's dialogs freed.
class StartupSessionSteps : public SetupInstance {
  public:
    // The cache-folder callback captures the system by reference, so the InstanceSystem must
    // outlive the media acquisition.
    StartupSessionSteps(InstanceSystem& system, SetupProgramName program, DialogRuntime& dialogs,
                        MediaSystem& media_system)
        : SetupInstance(system, std::move(program)),
          dialogs_(dialogs),
          media_(media_system, [&system](bool all_users, const std::string& revision_code) {
              return CacheFolder(system, all_users, revision_code);
          }) {}

    std::string EnsureMedia(RunContext& run, const Statement& statement) override {
        // Media is acquired for the folder that the statement names.
        return media_.EnsureMedia(run, statement.MediaFolder);
    }
    void FreeDialogs(RunContext&) override { dialogs_.FreeDialogs(); }

  private:
    DialogRuntime& dialogs_;
    MediaAcquisition media_;
};

// A null owner shows the box without an owner window.
void ShowError(const std::string& text, const std::string& caption, HWND owner) {
    MessageBoxA(owner, text.c_str(), caption.c_str(), MB_ICONERROR | MB_OK);
}

class SetupProgram {
  public:
    int Run() {
        RestrictToFirstProcessor();
        try {
            paths_ = FindProgramPaths();
            // The user's language is set before qor.dll's messages are applied, and both happen
            // before any message is looked up.
            translations_.SetUserLanguageName(UserLanguageName());
            ApplyLanguageList(paths_.folder + "qor.dll", translations_);
            settings_ = ReadCommandLine(GetCommandLineA());
            progress_.SetSilent(settings_.silent);
            store_.SetOverrides(settings_.overrides);
            session_.log_setting = settings_.log_setting;
            session_.source_path = settings_.source_path;
            // Resuming starts the self-extractor when the command line names one, else this
            // program.
            session_.resume_program =
                settings_.sfx_path.empty() ? paths_.program : settings_.sfx_path;
            // The startup windows appear only when the run is neither silent nor told to skip
            // them.
            if (!settings_.silent && !settings_.no_startup_windows) ShowStartupWindows();
            Prepare();
            CloseStartupWindows();
            RunTheScript();
        } catch (const StartupEnding& ending) {
            // The message box is owned by the preparation window when one exists; this path
            // returns the ending's code directly, without the support-folder removal that follows
            // a normal run.
            if (!progress_.IsSilent()) {
                ShowError(ending.message, session_.MessageCaption(),
                          init_ ? init_->Window() : nullptr);
            }
            return ending.code;
        } catch (const std::exception& error) {
            return EndWithError(error.what());
        } catch (...) {
            return EndWithError("unknown failure");
        }
        // Reached only after a normal run; the exit code is the one the script left in the
        // session.
        RemoveSupportFolder();
        return session_.exit_code;
    }

  private:
    void ShowStartupWindows() {
        const WindowsVersion& version = RunningWindowsVersion();
        splash_.emplace();
        init_.emplace(translations_, version.major, version.minor);
        const int screen_width = GetSystemMetrics(SM_CXSCREEN);
        const int screen_height = GetSystemMetrics(SM_CYSCREEN);
        const std::string picture = paths_.folder + "setup.bmp";
        ScreenRect place =
            CentredOnScreen(init_->Width(), init_->Height(), screen_width, screen_height);
        // When setup.bmp exists and shows, the preparation window is placed beside the splash
        // instead of centred.
        if (FileExists(picture) && splash_->ShowPicture(picture)) {
            place = PreparationBesideSplash(splash_->Bounds(), init_->Width(), init_->Height(),
                                            screen_width, screen_height);
        }
        init_->Show(place.left, place.top);
        // Pending messages are handled so both windows paint before the long preparation begins.
        WindowsRunnerPlatform(progress_).ProcessPendingMessages();
    }

    void CloseStartupWindows() {
        // The preparation window is destroyed before the splash.
        init_.reset();
        splash_.reset();
    }

    // Steps 6 to 12.
    void Prepare() {
        script_ = LoadOwnScript(paths_.program);

        std::string error;
        // A new numbered folder under the temp folder; its path goes into the session, and
        // RemoveSupportFolder deletes it after a normal run or a runtime error.
        std::optional<std::string> support = CreateNumberedFolder(paths_.temp, "qor", &error);
        if (!support) throw std::runtime_error(error);
        session_.support_folder = *support;

        const std::string resources = paths_.folder + paths_.base + ".res";
        if (!FileExists(resources)) {
            throw StartupEnding{kExitResourceMissing,
                                translations_.Message("Setup resource not found")};
        }
        // Any extraction failure ends with kExitResourceBroken and a translated message.
        const ArchiveExtractResult extracted = ExtractFromArchive(
            resources, "", session_.support_folder, std::nullopt, {}, true, true);
        if (!extracted.ok) {
            throw StartupEnding{kExitResourceBroken,
                                translations_.Message("Setup resource decompression failure")};
        }

        const std::string package = paths_.folder + paths_.base + ".msi";
        const std::string patch = paths_.folder + paths_.base + ".msp";
        // Either the .msi or the .msp is enough; each one present is copied into the support
        // folder under the same base name.
        if (!FileExists(package) && !FileExists(patch)) {
            throw StartupEnding{kExitDatabaseMissing,
                                translations_.Message("Setup database not found")};
        }
        CopyPackage(package, session_.support_folder + paths_.base + ".msi");
        CopyPackage(patch, session_.support_folder + paths_.base + ".msp");

        // The default data folder is the program folder's "data\"; Bootstrap may later move it to
        // the cache folder.
        session_.data_folder = paths_.folder + "data\\";
        session_.bootstrap_data_folder = session_.data_folder;

        LoadDialogs();
    }

    // Steps 11 and 12: every active "Display Dialog" loads its dialog file (the support folder +
    // parameter 1, unexpanded, + ".dfm") under the statement's index, the bar advancing.
    void LoadDialogs() {
        // The bar runs only while the preparation window is visible; without it the dialogs still
        // load.
        const bool bar = init_ && init_->Visible();
        // The range is the number of active dialogs, advanced by one per dialog loaded.
        if (bar) init_->SetProgressRange(CountActiveDialogs(*script_), 1);
        dialogs_.InitDialogs(session_.support_folder);
        for (const Statement& statement : script_->Statements) {
            if (!IsActiveDialog(statement)) continue;
            // Each dialog is keyed by its statement's index as text.
            dialogs_.LoadDialog(std::to_string(statement.Index),
                                session_.support_folder +
                                    script_->GetParameter(statement, 1) + ".dfm");
            if (!bar) continue;
            init_->StepProgress();
            init_->Repaint();
            if (splash_) splash_->Repaint();
        }
    }

    PredefinedFacts StartupFacts() {
        PredefinedFacts facts;
        const RegisteredUser user = ReadRegisteredUser();
        const SelfExtractorParts sfx = SplitSelfExtractorPath(settings_.sfx_path);
        // Uses the same all-users default that Bootstrap computes from the instance system.
        facts.all_users = VariableStore::TruthText(DefaultAllUsers(instance_system_));
        facts.data_folder = session_.data_folder;
        facts.exe_file = paths_.program;
        facts.exe_folder = paths_.folder;
        facts.user_name = user.owner;
        facts.user_company = user.organization;
        facts.silent = VariableStore::TruthText(settings_.silent);
        facts.logged = settings_.log_setting;
        facts.command_line = settings_.raw_arguments;
        facts.sfx_path = sfx.folder;
        facts.sfx_file = sfx.file;
        facts.temp_folder = paths_.temp;
        facts.support_folder = session_.support_folder;
        facts.msi_file = session_.support_folder + paths_.base + ".msi";
        return facts;
    }

    void RunTheScript() {
        const WindowsVersion& version = RunningWindowsVersion();
        WindowsPluginExecutor plugins(progress_);
        DialogStatements dialogs(dialogs_, display_, screen_);
        WindowsMediaSystem media(progress_, translations_,
                                 [this] { return display_.RestoreTarget(); });
        // The file name is the program path with its folder prefix removed.
        StartupSessionSteps steps(instance_system_,
                                  SetupProgramName{paths_.folder,
                                                   paths_.program.substr(paths_.folder.size()),
                                                   paths_.base},
                                  dialogs_, media);
        // These locals are referenced by the environment, so they stay in scope for the whole run.
        const CommandBranches branches = BuiltCommandBranches();
        TSetLanguage language_dialog(translations_, version.major, version.minor);
        RunEnvironment environment{
            store_,
            progress_,
            translations_,
            session_,
            components_,
            StartupFacts(),
            RunServices{platform_, plugins, dialogs, steps, branches, WindowsStoreHooks().upper_case,
                        files_, ListFileNames, language_dialog, UserLanguageName(),
                        installer_services_, scheduled_tasks_, registry_, server_, programs_,
                        system_facts_, web_},
        };
        // The script runs against the package copied into the support folder.
        RunScript(*script_, session_.support_folder + paths_.base + ".msi", environment);
    }

    int EndWithError(const std::string& text) {
        // The startup windows are closed before the error box appears.
        CloseStartupWindows();
        if (!progress_.IsSilent()) {
            ShowError(translations_.Message("Runtime error in install: ") + text,
                      session_.MessageCaption(), nullptr);
        }
        RemoveSupportFolder();
        return kExitRuntimeError;
    }

    void RemoveSupportFolder() {
        if (session_.support_folder.empty()) return;
        // The support folder is removed only once Prepare has set it.
        RemoveFolderTree(session_.support_folder, kSupportFolderRemovalPasses);
    }

    ProgramPaths paths_;
    CommandLineSettings settings_;
    ProgressState progress_;
    WindowsTranslationFiles files_;
    // Members are built in declaration order, so files_ and progress_ exist before translations_
    // and store_, which take them, and instance_system_ exists before installer_services_.
    Translations translations_{files_, WindowsStoreHooks().upper_case};
    VariableStore store_{progress_, WindowsStoreHooks()};
    SessionState session_;
    WindowsInstanceSystem instance_system_;
    WindowsInstallerServices installer_services_{instance_system_};
    WindowsScheduledTasks scheduled_tasks_{RunningWindowsVersion().nt_family};
    WindowsRegistryAccess registry_;
    WindowsServerAccess server_;
    WindowsProgramAccess programs_;
    WindowsSystemFacts system_facts_;
    WindowsWebAdministration web_;
    ComponentModel components_;
    WindowsRunnerPlatform platform_{progress_};
    WindowsDialogFiles dialog_files_;
    // The wizard: the models of the dialogs (their windows made on first preparation), their
    // display, the progress display that every dialog's refresh timer runs, and the screen.
    WindowControlFactory control_factory_;
    // These callbacks reach display_ and progress_display_, which are constructed after screen_,
    // so they must not fire before the object is fully built.
    WindowsDialogScreen screen_{
        DialogScreenEvents{
            [this](TPoolTemplate& dialog) { progress_display_.RefreshTimerTick(dialog); },
            [this] { display_.Minimized(); }, [this] { display_.CloseRefused(); },
            [this] { display_.RestoreFromTray(); }},
        TrayOptions{ShellShowsBalloons(RunningWindowsVersion().major, RunningWindowsVersion().minor)}};
    // Built after every service it takes, including screen_ and control_factory_.
    DialogRuntime dialogs_{DialogServices{store_, translations_, progress_, components_, session_,
                                          platform_, dialog_files_, control_factory_, screen_,
                                          WindowsDialogTextConversion()}};
    DialogDisplay display_{dialogs_, screen_};
    ProgressDisplay progress_display_{dialogs_, screen_};
    // Empty until Prepare loads the script.
    std::optional<ScriptImage> script_;
    std::optional<TSetupSplash> splash_;
    // Stays empty when the startup windows are suppressed, and is reset before the script runs.
    std::optional<TSetupInit> init_;
};

}  // namespace

int RunSetupProgram() {
    // Run returns the process exit code.
    SetupProgram program;
    return program.Run();
}
