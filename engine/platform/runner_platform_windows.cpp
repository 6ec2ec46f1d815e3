/*
 * Implements the runner's platform on Windows: message dispatch, dialogs, file and disk queries,
 * the environment, case mapping and the long operations. Each long operation builds a worker and
 * runs it through RunLongOperation with a store step that reports progress. A failed start or a
 * worker failure becomes a std::runtime_error named after the command. File work that must see the
 * native file system takes a scope from the GuardMaker, which GuardRedirection builds around
 * RedirectionGuard. Run Light Mode Setup restores its setup either at once or, while the program
 * still runs, through the deferred restorations.
 */
#include "runner_platform_windows.h"

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>

#include "computer_restart.h"
#include "diagnostics.h"
#include "environment_block.h"
#include "file_queries.h"
#include "extract_media_thread.h"
#include "file_system.h"
#include "find_all_files_thread.h"
#include "handles.h"
#include "locale_text.h"
#include "recursive_delete.h"
#include "redirection_guard.h"
#include "run_app_thread.h"
#include "run_as_thread.h"

namespace {

// Runs a program-starting worker as a long operation whose store step is `refresh`. A thread
// that cannot start, or a failure inside the worker, is an error of the engine.
void RunProgramWorker(const char* command, ProgressState& progress, LongOperationWorker& worker,
                      std::uintptr_t wake_window, const ProgressRefresh& refresh) {
    // The worker's report is not used; each store step just calls refresh.
    const StoreStep store_step = [&refresh](ProgressState&, const WorkerProgress&) { refresh(); };
    std::string error;
    // The wake window arrives as an integer and is handed on as a window handle.
    if (!RunLongOperation(progress, worker, reinterpret_cast<HWND>(wake_window), store_step,
                          &error)) {
        // Example: a thread that cannot start gives "Run Program: " followed by RunLongOperation's
        // text.
        throw std::runtime_error(std::string(command) + ": " + error);
    }
    // A failure recorded by the worker is thrown only after the operation has ended.
    if (!worker.Failure().empty()) {
        throw std::runtime_error(std::string(command) + ": " + worker.Failure());
    }
}

// The working folder of Run Program As made current (under the redirection guard) for the
// lifetime of this object, and the earlier current folder made current again at its end. An
// empty folder changes nothing; a folder that cannot be made current is a diagnostic line, and
// the program then starts in the engine's current folder.
class CurrentFolderChange {
  public:
    // guard_ is a reference, so the GuardMaker must outlive this object; RunProgramAs keeps both
    // within its own call.
    CurrentFolderChange(const std::string& folder, const GuardMaker& guard) : guard_(guard) {
        if (folder.empty()) return;
        char earlier[MAX_PATH + 1] = {};
        const DWORD length = GetCurrentDirectoryA(sizeof earlier, earlier);
        // A length of 0 means the current folder could not be read, and MAX_PATH + 1 or more means
        // it did not fit; in both cases nothing is changed or restored.
        if (length == 0 || length >= sizeof earlier) return;
        const std::unique_ptr<FileSystemScope> scope = guard_();
        if (!SetCurrentDirectoryA(folder.c_str())) {
            LogDiagnostic("the working folder \"" + folder +
                          "\" could not be made current, error " + std::to_string(GetLastError()));
            return;
        }
        // earlier_ is filled only after a successful change, so the destructor restores only what
        // this object changed.
        earlier_.assign(earlier, length);
    }
    ~CurrentFolderChange() {
        if (earlier_.empty()) return;
        const std::unique_ptr<FileSystemScope> scope = guard_();
        SetCurrentDirectoryA(earlier_.c_str());
    }
    CurrentFolderChange(const CurrentFolderChange&) = delete;
    CurrentFolderChange& operator=(const CurrentFolderChange&) = delete;

  private:
    const GuardMaker& guard_;
    std::string earlier_;
};

bool DispatchOne() {
    MSG message;
    // PM_REMOVE takes the message off the queue; the answer is false once the queue is empty,
    // which ends ProcessPendingMessages.
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return false;
    TranslateMessage(&message);
    DispatchMessageA(&message);
    return true;
}

HWND ValidOwner(std::uintptr_t owner) {
    HWND window = reinterpret_cast<HWND>(owner);
    // A handle that no longer names a window gives no owner, so the dialog opens without one.
    return window && IsWindow(window) ? window : nullptr;
}

class HeldRedirectionGuard : public FileSystemScope {
  public:
    // The native view is wanted for every platform mode except "Win32".
    explicit HeldRedirectionGuard(std::string_view platform_mode)
        : guard_(platform_mode != "Win32") {}

  private:
    RedirectionGuard guard_;
};

// Maps the text in pieces that fit the functions' DWORD length; one byte in, one byte out.
std::string MapCase(std::string_view text, DWORD(WINAPI* map)(LPSTR, DWORD)) {
    std::string result(text);
    char* at = result.data();
    std::size_t left = result.size();
    while (left > 0) {
        // Each piece is at most INT_MAX bytes, which fits the DWORD length; a text of 5 bytes is
        // one piece of 5.
        const std::size_t piece = std::min<std::size_t>(left, INT_MAX);
        map(at, static_cast<DWORD>(piece));
        at += piece;
        left -= piece;
    }
    return result;
}

}  // namespace

void WindowsRunnerPlatform::ProcessPendingMessages() {
    while (DispatchOne()) {
    }
}

void WindowsRunnerPlatform::ProcessOneMessage() {
    DispatchOne();
}

DateTimeTexts WindowsRunnerPlatform::CurrentDateTime() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    // FILETIME counts 100-nanosecond ticks, 10,000,000 a second; the local date and time are
    // formatted again only when the whole second changes, so calls within one second return the
    // same texts.
    const std::uint64_t second = ticks / 10'000'000;
    if (second != formatted_second_) {
        const LocalDateTime local = CurrentLocalDateTime();
        formatted_ = {local.date, local.time};
        formatted_second_ = second;
    }
    return formatted_;
}

bool WindowsRunnerPlatform::FileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // A missing path and a folder both answer false.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void WindowsRunnerPlatform::ShowError(const std::string& text, const std::string& caption,
                                      std::uintptr_t owner) {
    MessageBoxA(ValidOwner(owner), text.c_str(), caption.c_str(), MB_ICONERROR | MB_OK);
}

int WindowsRunnerPlatform::ShowMessageBox(const std::string& text, const std::string& caption,
                                          std::uint32_t flags, std::uintptr_t owner) {
    // A failed call answers 0 on Windows and -1 under Wine (the dialog box's own failure
    // value, measured with an owner that was destroyed): every answer below 1 is a failure.
    const UINT type = static_cast<UINT>(flags);
    // Clearing the error first means that a later error value belongs to this call.
    SetLastError(ERROR_SUCCESS);
    const int pressed =
        MessageBoxA(reinterpret_cast<HWND>(owner), text.c_str(), caption.c_str(), type);
    if (pressed > 0) return pressed;
    const DWORD error = GetLastError();
    // Only an owner that is not a window, or a missing function, leads to a second try without an
    // owner; any other failure answers 0.
    if (error != ERROR_INVALID_WINDOW_HANDLE && error != ERROR_PROC_NOT_FOUND) return 0;
    // std::max turns Wine's -1 into 0.
    return std::max(MessageBoxA(nullptr, text.c_str(), caption.c_str(), type), 0);
}

std::optional<std::string> WindowsRunnerPlatform::BrowseForFolder(const std::string& prompt,
                                                                  std::uintptr_t owner) {
    // In silent mode no dialog is shown and no folder is chosen.
    if (flags_.IsSilent()) return std::nullopt;
    // COM for the folder browser, when the thread has not initialised it.
    const ComScope com(COINIT_APARTMENTTHREADED);
    char display_name[MAX_PATH] = {};
    BROWSEINFOA info{};
    info.hwndOwner = ValidOwner(owner);
    info.pszDisplayName = display_name;
    info.lpszTitle = prompt.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&info);
    if (!chosen) return std::nullopt;
    char path[MAX_PATH] = {};
    const bool ok = SHGetPathFromIDListA(chosen, path);
    // The item list is freed whether or not it converted to a path.
    CoTaskMemFree(chosen);
    if (!ok) return std::nullopt;
    return std::string(path);
}

std::unique_ptr<FileSystemScope> WindowsRunnerPlatform::GuardRedirection(
    std::string_view platform_mode) {
    return std::make_unique<HeldRedirectionGuard>(platform_mode);
}

std::optional<std::string> WindowsRunnerPlatform::CreateTemporaryFile(const std::string& folder,
                                                                      const std::string& prefix) {
    char path[MAX_PATH] = {};
    // With 0 as the unique number, GetTempFileNameA creates the file under a generated name; a
    // failure gives nothing.
    if (GetTempFileNameA(folder.c_str(), prefix.c_str(), 0, path) == 0) return std::nullopt;
    return std::string(path);
}

std::optional<std::string> WindowsRunnerPlatform::ShortPathName(const std::string& path) {
    return ::ShortPathName(path);
}

std::optional<std::string> WindowsRunnerPlatform::FoundName(const std::string& path) {
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return std::nullopt;
    FindClose(search);
    // strnlen bounds the name to MAX_PATH bytes, the size of cFileName.
    return std::string(found.cFileName, strnlen(found.cFileName, MAX_PATH));
}

FileRead WindowsRunnerPlatform::ReadWholeFile(const std::string& path, std::uint64_t limit) {
    return ::ReadWholeFile(path, limit);
}

std::string WindowsRunnerPlatform::WriteNewFile(const std::string& path, std::string_view bytes) {
    return ::WriteNewFile(path, bytes).error;
}

std::optional<std::uint64_t> WindowsRunnerPlatform::FreeBytesAvailable(const std::string& root) {
    ULARGE_INTEGER available{};
    // The first figure is the bytes available to the calling user, which quotas can make smaller
    // than the disk's free bytes.
    if (!GetDiskFreeSpaceExA(root.c_str(), &available, nullptr, nullptr)) return std::nullopt;
    return available.QuadPart;
}

FileVersion WindowsRunnerPlatform::FileVersionOf(const std::string& path) {
    return ReadFileVersion(path);
}

bool WindowsRunnerPlatform::FirstMatchIsFile(const std::string& path) {
    return ::FirstMatchIsFile(path);
}

bool WindowsRunnerPlatform::FolderExists(const std::string& path) {
    return ::FolderExists(path);
}

DiskFigures WindowsRunnerPlatform::DiskSpace(const std::string& path) {
    return DiskSpaceOf(path);
}

std::string WindowsRunnerPlatform::IniValue(const std::string& file, const std::string& section,
                                            const std::string& key) {
    return ReadIniValue(file, section, key);
}

FileOpening WindowsRunnerPlatform::OpenForReading(const std::string& path) {
    return OpenFileForReading(path);
}

void WindowsRunnerPlatform::SetNormalAttributes(const std::string& path) {
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

std::string WindowsRunnerPlatform::EnvironmentValue(const std::string& name) {
    return ::EnvironmentValue(name);
}

std::vector<std::string> WindowsRunnerPlatform::EnvironmentEntries() {
    return ::EnvironmentEntries();
}

std::vector<std::string> WindowsRunnerPlatform::FindAllFiles(ProgressState& progress,
                                                             const FileSearchRequest& request,
                                                             const GuardMaker& guard) {
    TFindAllFilesThread thread(progress, request, guard);
    const StoreStep store_step = [&thread](ProgressState& record, const WorkerProgress&) {
        const FileSearchSnapshot now = thread.Now();
        // The search reports the last name found and its counter, against a fixed range of 0 to
        // 100.
        record.StoreProgress(now.last_found, 0, 100, now.counter);
    };
    std::string error;
    if (!RunLongOperation(progress, thread, reinterpret_cast<HWND>(request.wake_window), store_step,
                          &error)) {
        throw std::runtime_error("Find All Files: " + error);
    }
    if (!thread.Failure().empty()) throw std::runtime_error("Find All Files: " + thread.Failure());
    return thread.TakeResult();
}

std::string WindowsRunnerPlatform::ExtractArchive(
    ProgressState& progress, const ArchiveExtraction& request, const GuardMaker& guard,
    const std::function<void(const WorkerProgress&)>& show) {
    TDirectExtractMedia thread(progress, request, guard, request.complete);
    const StoreStep store_step = [&show](ProgressState&, const WorkerProgress& report) {
        show(report);
    };
    std::string error;
    if (!RunLongOperation(progress, thread, reinterpret_cast<HWND>(request.wake_window), store_step,
                          &error)) {
        throw std::runtime_error("Extract 7Zip Archive: " + error);
    }
    if (!thread.Failure().empty()) {
        throw std::runtime_error("Extract 7Zip Archive: " + thread.Failure());
    }
    // Engine failures throw; a failure of the extraction itself comes back as text for the caller.
    return thread.ExtractionFailure();
}

std::int32_t WindowsRunnerPlatform::RunProgram(ProgressState& progress, const ProgramStart& start,
                                               const GuardMaker& guard,
                                               const ProgressRefresh& refresh) {
    // The worker's guard scope is made on the worker thread, where the switch of redirection takes
    // effect.
    TRunApp thread(progress, start, guard);
    RunProgramWorker("Run Program", progress, thread, start.wake_window, refresh);
    return thread.ExitCode();
}

std::int32_t WindowsRunnerPlatform::RunProgramAs(ProgressState& progress,
                                                 const RunAsRequest& request,
                                                 const GuardMaker& guard,
                                                 const ProgressRefresh& refresh) {
    // Declared before the worker, so the working folder is current for the whole operation and is
    // restored only after the worker is gone.
    const CurrentFolderChange folder(request.working_folder, guard);
    TRunAs thread(progress, request, guard, *logon_);
    RunProgramWorker("Run Program As", progress, thread, request.wake_window, refresh);
    return thread.ExitCode();
}

std::int32_t WindowsRunnerPlatform::RunLightModeSetup(ProgressState& progress,
                                                      const ProgramStart& start,
                                                      const GuardMaker& guard,
                                                      const ProgressRefresh& refresh) {
    std::unique_ptr<LightModeSetup> setup;
    {
        const std::unique_ptr<FileSystemScope> scope = guard();
        // The setup is built under the redirection guard, which ends with the block before the
        // worker starts.
        setup = LightModeSetup::Build(OwnProgramPath(), start.file);
    }
    // When no setup could be built, the answer is -1 and no program is started.
    if (!setup) return -1;
    TRunApp thread(progress, start, guard);
    try {
        RunProgramWorker("Run Light Mode Setup", progress, thread, start.wake_window, refresh);
    } catch (...) {
        RestoreAfterEnd(std::move(setup), thread.TakeProcess(), guard);
        throw;
    }
    RestoreAfterEnd(std::move(setup), thread.TakeProcess(), guard);
    return thread.ExitCode();
}

void WindowsRunnerPlatform::RestoreAfterEnd(std::unique_ptr<LightModeSetup> setup,
                                            FileHandle process, const GuardMaker& guard) {
    // A zero timeout only tests the handle: WAIT_TIMEOUT means the program still runs, so the
    // restore is handed to the deferred restorations together with the process.
    if (process && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) {
        deferred_restorations_.After(std::move(process), std::move(setup), guard);
        return;
    }
    const std::unique_ptr<FileSystemScope> scope = guard();
    // Without a process, or once it has ended, the restore runs at once under the guard.
    setup->Restore();
}

// ::DeleteFilesRecursive logs the refusal of a whole drive itself; its false result is not passed
// on.
void WindowsRunnerPlatform::DeleteFilesRecursive(const std::string& pattern) {
    ::DeleteFilesRecursive(pattern);
}

std::string WindowsRunnerPlatform::WriteRunValue(bool all_users, const std::string& name,
                                                 const std::string& command) {
    // An empty text means success; any other text is both logged and returned.
    std::string failure = WriteRunKeyValue(all_users, name, command);
    if (!failure.empty()) {
        LogDiagnostic("the resume entry \"" + name + "\" was not written: " + failure);
    }
    return failure;
}

void WindowsRunnerPlatform::RestartComputer() {
    ::RestartComputer();
}

std::string WindowsRunnerPlatform::UpperCase(std::string_view text) {
    return MapCase(text, CharUpperBuffA);
}

std::string WindowsRunnerPlatform::LowerCase(std::string_view text) {
    return MapCase(text, CharLowerBuffA);
}
