#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_version.h"
#include "text_file_lines.h"
#include "translations.h"

// What the runner and the command branches need from the system: the user interface's message
// processing, the clock, files, message boxes, the file and text operations of the commands, and
// the resume entry and restart of the reboot commands.
// The platform layer gives the Windows operations; tests give fakes.

// Held by a command while it works on files: the redirection guard of the platform layer.
class FileSystemScope {
  public:
    virtual ~FileSystemScope() = default;
};

class ProgressState;
struct WorkerProgress;

// Makes the redirection guard (RunnerPlatform::GuardRedirection) on the thread that calls it:
// redirection is switched per thread, so a worker thread takes its own.
using GuardMaker = std::function<std::unique_ptr<FileSystemScope>()>;

// One search of Find All Files.
struct FileSearchRequest {
    std::string pattern;  // a folder and a file mask ("C:\App\*.txt")
    bool recurse = false;
    bool include_folders = false;
    std::uintptr_t wake_window = 0;  // the main-thread window the worker wakes; 0 for none
};

// The size of a drive and what its user may still fill, in bytes.
struct DiskFigures {
    std::uint64_t available = 0;  // the bytes available to the caller
    std::uint64_t total = 0;
};

// A file opened for reading: its bytes, or no source and whether that is because the file does
// not exist (rather than being unreadable: no access, shared, a folder).
struct FileOpening {
    std::unique_ptr<ByteSource> source;
    bool missing = false;
};

// One program for Run Program (or one light-mode file for Run Light Mode Setup) to start.
struct ProgramStart {
    std::string file;        // a program, or a document opened with its associated program
    std::string parameters;  // its command-line parameters
    bool hidden = false;     // shown with SW_HIDE, otherwise SW_SHOW
    bool wait = false;       // wait for its end
    std::uintptr_t wake_window = 0;  // the main-thread window the worker wakes; 0 for none
};

// One program for Run Program As to start.
struct RunAsRequest {
    std::string program;
    std::string working_folder;  // made current while the program starts; empty: unchanged
    std::string arguments;
    std::int32_t show_mode = 0;  // the show-mode index (run_as_rules.h)
    std::string user;            // empty: the engine's own user
    std::string password;
    std::string domain;
    std::string environment;  // environment lines, CR LF between them; empty: inherited
    bool wait = false;
    std::uintptr_t wake_window = 0;  // the main-thread window the worker wakes; 0 for none
};

// One archive for Extract 7Zip Archive to extract.
struct ArchiveExtraction {
    std::string archive;
    std::string target;  // created when missing
    std::string password;
    bool overwrite = false;  // existing files replaced (the overwrite answer 4), else kept (1)
    bool keep_folders = false;  // the archive's folders kept below the target, else discarded
    std::string complete = "% complete";  // the engine message of the status texts
    std::uintptr_t wake_window = 0;  // the main-thread window the worker wakes; 0 for none
};

// Called by the main thread once per pass of a long operation's waiting loop: stores the
// display's progress. It may raise; the long operation then waits for its worker to end and
// raises the same error afterwards.
using ProgressRefresh = std::function<void()>;

struct DateTimeTexts {
    std::string date;  // the user's short date format
    std::string time;  // the user's long time format
    bool operator==(const DateTimeTexts&) const = default;
};

class RunnerPlatform {
  public:
    virtual ~RunnerPlatform() = default;

    // Lets the user interface process every message that is waiting; returns when none is left.
    virtual void ProcessPendingMessages() = 0;
    // Lets the user interface process one waiting message, if there is one; never waits.
    virtual void ProcessOneMessage() = 0;

    // The current local date and time, of one moment.
    virtual DateTimeTexts CurrentDateTime() = 0;

    // Whether a file (not a folder) exists at the path.
    virtual bool FileExists(const std::string& path) = 0;

    // A message box with the error icon and an OK button; `owner` is a window handle or 0.
    virtual void ShowError(const std::string& text, const std::string& caption,
                           std::uintptr_t owner) = 0;

    // A message box with the flags of its icon and buttons (MessageBoxA flags), owned by
    // `owner` (a window handle or 0). When the owned box cannot be made because the owner is no
    // longer a window (error 1400) or a function is missing (error 127), it is shown without
    // owner. The button pressed (IDOK 1 to IDNO 7), or 0 when no box could be shown.
    virtual int ShowMessageBox(const std::string& text, const std::string& caption,
                               std::uint32_t flags, std::uintptr_t owner) = 0;

    // The folder browser with a prompt: the chosen folder, or nothing when the user cancelled
    // (or no user interface may be shown).
    virtual std::optional<std::string> BrowseForFolder(const std::string& prompt,
                                                       std::uintptr_t owner) = 0;

    // ---- For the commands ----

    // While the returned scope lives, a 32-bit engine on 64-bit Windows sees the native file
    // system, when the platform mode ("Win32", "ia64" or "x64") is not "Win32".
    virtual std::unique_ptr<FileSystemScope> GuardRedirection(std::string_view platform_mode) = 0;

    // Creates an empty file with a unique name made of the prefix in the folder (GetTempFileNameA
    // with unique number 0): its full path, or nothing when the call fails.
    virtual std::optional<std::string> CreateTemporaryFile(const std::string& folder,
                                                           const std::string& prefix) = 0;

    // The short (8.3) form of an existing path, or nothing when the call fails.
    virtual std::optional<std::string> ShortPathName(const std::string& path) = 0;

    // The name, as the file system spells it, of the first entry that matches the path (a file
    // or folder path, or a pattern), or nothing when none does.
    virtual std::optional<std::string> FoundName(const std::string& path) = 0;

    // The whole file, or a failure with the reason when it cannot be read or is larger than
    // `limit` bytes.
    virtual FileRead ReadWholeFile(const std::string& path, std::uint64_t limit) = 0;

    // Creates the file anew (an existing one is overwritten) and writes the bytes: empty on
    // success, otherwise the failing call, the path and the Windows error code.
    virtual std::string WriteNewFile(const std::string& path, std::string_view bytes) = 0;

    // The free bytes available to the caller on the drive with this root ("C:\" or
    // "\\server\share\"), or nothing when the system cannot tell.
    virtual std::optional<std::uint64_t> FreeBytesAvailable(const std::string& root) = 0;
    // Find All Files' recursive search, run on a worker thread as a long operation (progress:
    // the path found last and a counter that steps for every folder; a cancel request stops
    // the search). The worker holds the guard that `guard` makes while it searches. The paths
    // found, in order: a folder's contents before the folder; after a cancel, those found so far.
    virtual std::vector<std::string> FindAllFiles(ProgressState& progress,
                                                  const FileSearchRequest& request,
                                                  const GuardMaker& guard) = 0;

    // Run Program's start of a program on a TRunApp worker thread, run as a long operation
    // whose waiting loop calls `refresh` (a cancel request does not stop the program). The
    // worker holds the guard that `guard` makes. The program's exit code; -1 when it cannot be
    // started; when not waited for, the code at once (259, STILL_ACTIVE, while it runs); 0 when
    // the shell opened the file without a process of its own to wait for.
    virtual std::int32_t RunProgram(ProgressState& progress, const ProgramStart& start,
                                    const GuardMaker& guard, const ProgressRefresh& refresh) = 0;

    // Run Program As on a TRunAs worker thread, run as a long operation like RunProgram. The
    // working folder, when given, is the current folder while the program starts and the
    // earlier one is current again afterwards. The program's exit code, or the negative code of
    // a failure (-1 to -11, run_as_rules.h).
    virtual std::int32_t RunProgramAs(ProgressState& progress, const RunAsRequest& request,
                                      const GuardMaker& guard, const ProgressRefresh& refresh) = 0;

    // Run Light Mode Setup: the light-mode file `start.file` made runnable in place, run as
    // RunProgram runs a program (shown), and put back once the program has ended (when not
    // waited for, later, by the platform). The program's exit code, or -1 when the runnable
    // setup could not be built (the file is then as it was).
    virtual std::int32_t RunLightModeSetup(ProgressState& progress, const ProgramStart& start,
                                           const GuardMaker& guard,
                                           const ProgressRefresh& refresh) = 0;

    // Extract 7Zip Archive: every file of the archive extracted on a TDirectExtractMedia worker
    // thread, run as a long operation whose waiting loop calls `show` with the worker's last
    // percentage and status ("file, N% complete"). The worker holds the guard that `guard`
    // makes. Empty on success, otherwise the failure text of the archive operations.
    virtual std::string ExtractArchive(ProgressState& progress, const ArchiveExtraction& request,
                                       const GuardMaker& guard,
                                       const std::function<void(const WorkerProgress&)>& show) = 0;

    // Delete Files Recursive of the pattern (the caller holds the redirection guard). A pattern
    // whose folder is a whole drive is refused and deletes nothing.
    virtual void DeleteFilesRecursive(const std::string& pattern) = 0;

    // Writes the string value `name` = `command` under the Run key of the machine (`all_users`)
    // or of the user ("SOFTWARE\Microsoft\Windows\CurrentVersion\Run\" of HKEY_LOCAL_MACHINE
    // or HKEY_CURRENT_USER), creating the key when it is missing: empty on success, otherwise
    // the failing call and the Windows error code.
    virtual std::string WriteRunValue(bool all_users, const std::string& name,
                                      const std::string& command) = 0;

    // Asks Windows to restart the computer, with the shutdown privilege of the process enabled
    // first. Whether the restart happens is not reported: the caller ends the run either way.
    // Tests replace it: under Wine the real call ends every program of the prefix.
    virtual void RestartComputer() = 0;

    // The version of a file from its version resource (the fixed file information): major and
    // minor from the high and low word of its most significant half, release and build from the
    // least significant one; 0.0.0.0 for a file without one, or with a damaged one.
    virtual FileVersion FileVersionOf(const std::string& path) = 0;
    // Whether the first entry that matches the path (a file path or a pattern) is not a folder.
    virtual bool FirstMatchIsFile(const std::string& path) = 0;
    // Whether the path names an existing folder.
    virtual bool FolderExists(const std::string& path) = 0;
    // The figures of the drive that holds the path; for a path that does not exist (a target
    // folder not created yet), those of its nearest existing ancestor; zeros when there is none.
    virtual DiskFigures DiskSpace(const std::string& path) = 0;
    // The value of a key in a section of an INI file, whole; empty when the file, the section or
    // the key is missing.
    virtual std::string IniValue(const std::string& file, const std::string& section,
                                 const std::string& key) = 0;
    // Opens a file for reading from its start.
    virtual FileOpening OpenForReading(const std::string& path) = 0;
    // Gives the file normal attributes (read-only, hidden and system cleared); failures ignored.
    virtual void SetNormalAttributes(const std::string& path) = 0;

    // The value of an environment variable of the process, or the name between percent signs
    // when it is not defined; every entry of the environment ("NAME=value"), in order.
    virtual std::string EnvironmentValue(const std::string& name) = 0;
    virtual std::vector<std::string> EnvironmentEntries() = 0;

    // The system code page's letter-case mappings; each keeps the length.
    virtual std::string UpperCase(std::string_view text) = 0;
    virtual std::string LowerCase(std::string_view text) = 0;
};
