#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "deferred_restorations.h"
#include "handles.h"
#include "light_mode_setup.h"
#include "progress.h"
#include "runner_platform.h"
#include "user_logon.h"

// The runner's system operations on Windows: the message queue of the calling thread, the local
// date and time in the user's formats, file existence, message boxes and the folder browser;
// for the commands, the redirection guard, temporary files, short and long path names, whole
// files, free disk space, file versions, INI values, text files read in pieces, the environment,
// the code page's letter case, the resume entry and the restart; the programs of the Run commands.
class WindowsRunnerPlatform : public RunnerPlatform {
  public:
    // `flags`: in a silent run the folder browser is not shown (it answers "cancelled").
    explicit WindowsRunnerPlatform(const ProgressState& flags) : flags_(flags) {}

    // Dispatches every posted message that is waiting (PeekMessageA, TranslateMessage,
    // DispatchMessageA); sent messages are delivered on the way.
    void ProcessPendingMessages() override;
    // Dispatches one waiting message, if any; does not wait.
    void ProcessOneMessage() override;
    // GetDateFormatA (short date) and GetTimeFormatA (long time) of the current local time. The
    // texts are formatted again only when the system time has moved on to another second.
    DateTimeTexts CurrentDateTime() override;
    // GetFileAttributesA: exists and is not a folder.
    bool FileExists(const std::string& path) override;
    // MessageBoxA with MB_ICONERROR | MB_OK; a window handle that is no longer valid is replaced
    // by no owner.
    void ShowError(const std::string& text, const std::string& caption,
                   std::uintptr_t owner) override;
    // MessageBoxA with the owner as given; repeated without owner when it fails (answers less
    // than 1) and GetLastError gives ERROR_INVALID_WINDOW_HANDLE or ERROR_PROC_NOT_FOUND.
    int ShowMessageBox(const std::string& text, const std::string& caption, std::uint32_t flags,
                       std::uintptr_t owner) override;
    // SHBrowseForFolderA with the prompt as its title (file-system folders only).
    std::optional<std::string> BrowseForFolder(const std::string& prompt,
                                               std::uintptr_t owner) override;

    // A RedirectionGuard (redirection_guard.h).
    std::unique_ptr<FileSystemScope> GuardRedirection(std::string_view platform_mode) override;
    // GetTempFileNameA(folder, prefix, 0) with a buffer of MAX_PATH characters.
    std::optional<std::string> CreateTemporaryFile(const std::string& folder,
                                                   const std::string& prefix) override;
    // GetShortPathNameA with a buffer of MAX_PATH characters; a longer result is a failure.
    std::optional<std::string> ShortPathName(const std::string& path) override;
    // FindFirstFileA: cFileName of the first entry; the search handle is closed at once.
    std::optional<std::string> FoundName(const std::string& path) override;
    // ReadWholeFile and WriteNewFile of file_system.h.
    FileRead ReadWholeFile(const std::string& path, std::uint64_t limit) override;
    std::string WriteNewFile(const std::string& path, std::string_view bytes) override;
    // GetDiskFreeSpaceExA: the bytes available to the caller.
    std::optional<std::uint64_t> FreeBytesAvailable(const std::string& root) override;
    // A TFindAllFilesThread run as a long operation (long_operation.h): each pass of the
    // waiting loop stores the path found last and the counter, StoreProgress(last path, 0, 100,
    // counter). A thread that cannot start, or a failure inside it, is an error of the engine
    // (std::runtime_error).
    std::vector<std::string> FindAllFiles(ProgressState& progress,
                                          const FileSearchRequest& request,
                                          const GuardMaker& guard) override;
    // A TRunApp (run_app_thread.h) run as a long operation whose store step is `refresh`. A
    // thread that cannot start is an error of the engine (std::runtime_error).
    // A TDirectExtractMedia run as a long operation; each pass of the waiting loop hands the
    // worker's last report to `show`.
    std::string ExtractArchive(ProgressState& progress, const ArchiveExtraction& request,
                               const GuardMaker& guard,
                               const std::function<void(const WorkerProgress&)>& show) override;
    std::int32_t RunProgram(ProgressState& progress, const ProgramStart& start,
                            const GuardMaker& guard, const ProgressRefresh& refresh) override;
    // A TRunAs (run_as_thread.h) over the logon seam in use, run like RunProgram, with the
    // working folder current on the main thread meanwhile.
    std::int32_t RunProgramAs(ProgressState& progress, const RunAsRequest& request,
                              const GuardMaker& guard, const ProgressRefresh& refresh) override;
    // A LightModeSetup (light_mode_setup.h) built from this program's own file, run on a
    // TRunApp like RunProgram and restored when its program has ended: at once, or, for a
    // program still running, by the deferred restorations (deferred_restorations.h), which
    // this platform's destruction waits for.
    std::int32_t RunLightModeSetup(ProgressState& progress, const ProgramStart& start,
                                   const GuardMaker& guard,
                                   const ProgressRefresh& refresh) override;
    // Replaces the logon seam of Run Program As (tests put a double in); it must outlive its use.
    void UseLogon(UserLogon& logon) { logon_ = &logon; }
    // recursive_delete.h.
    void DeleteFilesRecursive(const std::string& pattern) override;
    // WriteRunKeyValue (computer_restart.h); a failure is also a diagnostic line.
    std::string WriteRunValue(bool all_users, const std::string& name,
                              const std::string& command) override;
    // RestartComputer (computer_restart.h).
    void RestartComputer() override;
    // file_queries.h; FolderExists and SetNormalAttributes are GetFileAttributesA and
    // SetFileAttributesA.
    FileVersion FileVersionOf(const std::string& path) override;
    bool FirstMatchIsFile(const std::string& path) override;
    bool FolderExists(const std::string& path) override;
    DiskFigures DiskSpace(const std::string& path) override;
    std::string IniValue(const std::string& file, const std::string& section,
                         const std::string& key) override;
    FileOpening OpenForReading(const std::string& path) override;
    void SetNormalAttributes(const std::string& path) override;
    // environment_block.h.
    std::string EnvironmentValue(const std::string& name) override;
    std::vector<std::string> EnvironmentEntries() override;
    // CharUpperBuffA and CharLowerBuffA.
    std::string UpperCase(std::string_view text) override;
    std::string LowerCase(std::string_view text) override;

  private:
    void RestoreAfterEnd(std::unique_ptr<LightModeSetup> setup, FileHandle process,
                         const GuardMaker& guard);

    const ProgressState& flags_;
    WindowsUserLogon windows_logon_;
    UserLogon* logon_ = &windows_logon_;
    DeferredRestorations deferred_restorations_;
    std::uint64_t formatted_second_ = ~std::uint64_t{0};
    DateTimeTexts formatted_;
};
