/*
 * Supports end-to-end launcher tests: it builds a packed launcher from a program image and chosen
 * contents, writes it into a per-process temporary work folder, runs it with its standard output
 * and error captured through one pipe, and reads back what happened. Folders come from WorkFolder
 * and NewFolder, which first clear what an earlier run left. BuildLauncherFile followed by
 * RunLauncher (or StartLauncher then FinishLauncher) gives the exit code, run time and output.
 * LogLines and its helpers pick the launcher's log entries out of that output, and FileLines with
 * RecordValue read prefix-keyed lines from files.
 */
#include "launcher_fixture.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "process_environment.h"

namespace launchertest {

// Copies each character as one byte, so the text maps to bytes unchanged, with no terminator
// added.
Bytes TextBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Replaces the contents of bytes with the file's, read in 64 KiB chunks until fread returns 0;
// returns false only when the file cannot be opened, and then leaves bytes untouched.
bool ReadWholeFile(const std::string& path, Bytes* bytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    bytes->clear();
    unsigned char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes->insert(bytes->end(), buffer, buffer + got);
    std::fclose(file);
    return true;
}

// Creates or truncates the file; true only when every byte was written and the close, which
// flushes buffered data, also succeeded.
bool WriteWholeFile(const std::string& path, const Bytes& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// True for folders as well as files, since any attributes at all count.
bool PathExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Creates each ancestor in turn, splitting at backslashes; starting at index 3 skips a drive
// prefix such as "C:\". For "C:\a\b" it creates "C:\a" then "C:\a\b". Failed steps, such as an
// ancestor that already exists, are ignored; only whether the full path exists at the end decides
// the result.
bool MakeFolders(const std::string& path) {
    for (size_t i = 3; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '\\')
            CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
    return PathExists(path);
}

// Depth-first: files are deleted and subfolders emptied before the folder itself goes, since
// RemoveDirectoryA only removes empty folders. Failures are ignored, and a missing path does
// nothing.
void RemoveTree(const std::string& path) {
    std::string folder = path;
    // Drops one trailing backslash so that appending "\*" and child names does not double it and
    // RemoveDirectoryA gets the folder's own name.
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            // Every listing includes these entries for the folder and its parent; recursing into
            // them would climb out of the tree.
            if (name == "." || name == "..") continue;
            const std::string child = folder + "\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(child);
            else
                DeleteFileA(child.c_str());
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryA(folder.c_str());
}

// Built once per process on first call: the temporary path plus a folder named after the process
// id, always ending in a backslash so callers append names directly.
const std::string& WorkFolder() {
    static const std::string folder = [] {
        char temp[MAX_PATH];
        GetTempPathA(sizeof(temp), temp);
        char name[64];
        std::snprintf(name, sizeof(name), "pantrix-e2e-%lu\\", GetCurrentProcessId());
        const std::string path = std::string(temp) + name;
        // Clears whatever an earlier process with the same id left behind; MakeFolders then gets
        // the path without its trailing backslash.
        RemoveTree(path);
        MakeFolders(path.substr(0, path.size() - 1));
        return path;
    }();
    return folder;
}

// Folder called name under the work folder, emptied if it existed and returned with a trailing
// backslash; calling it again with the same name wipes the earlier contents.
std::string NewFolder(const std::string& name) {
    const std::string path = WorkFolder() + name;
    RemoveTree(path);
    MakeFolders(path);
    return path + "\\";
}

namespace {

// The build passes Unix paths; Wine sees the Unix root as drive Z:.
std::string WindowsPath(const char* unix_path) {
    // For example "/tmp/x/a.exe" becomes "Z:\tmp\x\a.exe".
    std::string path = std::string("Z:") + unix_path;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

}  // namespace

// Read from disk only on the first call and kept for the process, so every BuildLauncherFile
// reuses the same bytes.
const Bytes& LauncherProgram() {
    static const Bytes program = [] {
        Bytes bytes;
        ReadWholeFile(WindowsPath(PANTRIX_EXE), &bytes);
        return bytes;
    }();
    return program;
}

std::string TestVmPath() {
    return WindowsPath(PANTRIX_TEST_VM);
}

std::string JavaInstallerDoublePath() {
    return WindowsPath(PANTRIX_JAVA_INSTALLER_DOUBLE);
}

// Command-line argument that names the test VM as the launcher's JVM.
std::string ForcedTestVm() {
    return "-jvm:" + TestVmPath();
}

// The content is the fixed first line "tolvimerboot" followed by the script.
pantrix_pack::PackSection BootClassSection(const std::string& script) {
    return FileSection('F', "tolvimerboot.class", "tolvimerboot\n" + script);
}

// Sections hold only the boot class section with its default script; callers replace or extend
// them.
pantrix_pack::LauncherContents DemoContents(const std::string& settings) {
    pantrix_pack::LauncherContents contents;
    contents.app_name = "Demo App";
    contents.exe_name = "Demo.exe";
    contents.settings = settings;
    contents.sections = {BootClassSection()};
    return contents;
}

pantrix_pack::PackSection FileSection(char type, const std::string& path,
                                      const std::string& content) {
    return {type, pantrix_pack::MakeFileRecord(path, TextBytes(content))};
}

// Returns the written path, or an empty string after printing the reason to stderr. file_name is
// appended to folder as is, so folder must end with a backslash, as NewFolder's results do.
std::string BuildLauncherFile(const pantrix_pack::LauncherContents& contents,
                              const std::string& folder, const std::string& file_name) {
    Bytes built;
    std::string reason;
    if (!pantrix_pack::BuildLauncher(LauncherProgram(), contents, &built, &reason)) {
        std::fprintf(stderr, "packaging failed: %s\n", reason.c_str());
        return "";
    }
    const std::string path = folder + file_name;
    if (WriteWholeFile(path, built)) return path;
    std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return "";
}

// Starts exe with stdout and stderr both sent to one anonymous pipe and no standard input; on
// success running holds the process information and the pipe's read end, which FinishLauncher then
// closes.
bool StartLauncher(const std::string& exe, const std::string& args, const RunOptions& options,
                   RunningLauncher* running) {
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inheritable, 0)) return false;
    // Only the write end is passed to the child; the read end stays with this process alone.
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    // The executable is quoted so that a path with blanks stays one argument; args are appended
    // raw.
    std::string command = "\"" + exe + "\"" + (args.empty() ? "" : " " + args);
    std::string environment;
    // Without a temp path, a null block makes the child inherit this process's environment.
    if (!options.temp_path.empty()) environment = EnvironmentWithTemp(options.temp_path);
    const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                                        environment.empty() ? nullptr : environment.data(), nullptr,
                                        &startup, &running->process);
    // The parent's copy of the write end is closed whether or not the start succeeded; otherwise
    // the pipe would never report that all writers are gone, and FinishLauncher would only stop at
    // its time limits.
    CloseHandle(write_end);
    if (!started) {
        CloseHandle(read_end);
        return false;
    }
    running->output_read = read_end;
    return true;
}

RunResult FinishLauncher(RunningLauncher* running) {
    // Reads until every writer has closed the pipe (the launcher and the clean-up copy it
    // started), polling so that a process that holds the pipe for good cannot stall the test:
    // 30 seconds after the launcher has ended the output is taken as complete.
    RunResult result;
    // Times are measured from this call, so StartLauncher's own work is not counted in seconds.
    const auto start = std::chrono::steady_clock::now();
    const auto now = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    bool ended = false;
    double ended_at = 0;
    while (true) {
        // Checked without waiting on each pass, and the end time is recorded only once.
        if (!ended && WaitForSingleObject(running->process.hProcess, 0) == WAIT_OBJECT_0) {
            ended = true;
            ended_at = now();
            result.seconds = ended_at;
        }
        DWORD available = 0;
        if (!PeekNamedPipe(running->output_read, nullptr, 0, nullptr, &available, nullptr))
            break;  // every writer has closed it
        // While data is waiting the loop reads it and checks again at once, without sleeping.
        if (available > 0) {
            std::string buffer(available, '\0');
            DWORD got = 0;
            if (!ReadFile(running->output_read, buffer.data(), available, &got, nullptr)) break;
            result.output.append(buffer.data(), got);
            continue;
        }
        // Output is taken as complete 30 seconds after the launcher ended, or 120 seconds after
        // this call in any case.
        if ((ended && now() - ended_at > 30) || now() > 120) break;
        Sleep(10);
    }
    // The pipe may close before the process's end is seen: its end is still waited for, so
    // that `seconds` is the launcher's run time and never 0.
    if (!ended && WaitForSingleObject(running->process.hProcess, 30000) == WAIT_OBJECT_0) {
        result.seconds = now();
    }
    // If the process still has not ended, this reads STILL_ACTIVE rather than a real exit code.
    DWORD code = 0;
    GetExitCodeProcess(running->process.hProcess, &code);
    result.exit_code = static_cast<int>(code);
    CloseHandle(running->output_read);
    CloseHandle(running->process.hThread);
    CloseHandle(running->process.hProcess);
    return result;
}

// A failed start returns a default-constructed RunResult without waiting.
RunResult RunLauncher(const std::string& exe, const std::string& args, const RunOptions& options) {
    RunningLauncher running;
    if (!StartLauncher(exe, args, options, &running)) return {};
    return FinishLauncher(&running);
}

// Keeps only log entries, lines that start with '!' and end with ']': the '!' and everything from
// the last " [" are cut, so "!jvm=x [stamp]" gives "jvm=x". Lines are split at CRLF only; a last
// line without one is still examined.
std::vector<std::string> LogLines(const std::string& output) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find("\r\n", start);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(start, end - start);
        if (!line.empty() && line[0] == '!' && line.back() == ']') {
            const size_t stamp = line.rfind(" [");
            if (stamp != std::string::npos) lines.push_back(line.substr(1, stamp - 1));
        }
        // Skips the two separator characters; at the end of the text this passes size and ends the
        // loop.
        start = end + 2;
    }
    return lines;
}

// Value after the first log entry that begins with key; an absent key and an empty value both give
// "".
std::string LogValue(const std::string& output, const std::string& key) {
    for (const std::string& line : LogLines(output))
        if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
    return "";
}

// Compares whole entries, so a matching prefix alone does not count.
bool HasLogLine(const std::string& output, const std::string& line) {
    for (const std::string& candidate : LogLines(output))
        if (candidate == line) return true;
    return false;
}

// Splits at LF and drops one CR before it, so both line-ending styles read the same; empty lines
// inside are kept, and an unreadable file gives no lines.
std::vector<std::string> FileLines(const std::string& path) {
    Bytes bytes;
    std::vector<std::string> lines;
    if (!ReadWholeFile(path, &bytes)) return lines;
    std::string line;
    for (unsigned char c : bytes) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    // A final line without a newline is kept only if it has text.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Same prefix match as LogValue, applied to lines read by FileLines.
std::string RecordValue(const std::vector<std::string>& record, const std::string& key) {
    for (const std::string& line : record)
        if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
    return "";
}

// Checks at waited = 0, 50, ... up to timeout_ms, so a timeout of 1000 makes 21 checks; true as
// soon as the path is gone.
bool WaitUntilGone(const std::string& path, int timeout_ms) {
    for (int waited = 0; waited <= timeout_ms; waited += 50) {
        if (!PathExists(path)) return true;
        Sleep(50);
    }
    return false;
}

}  // namespace launchertest
