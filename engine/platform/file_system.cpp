/*
 * Carries out the engine's file operations with the ANSI Windows calls: creating folder chains;
 * reading, writing and appending whole files; listing, clearing, removing and moving folder trees;
 * and scheduling deletion at restart. Failures that callers report come back as a FileResult or an
 * empty optional, with CallError's text naming the call, the path and the error code. RootLength
 * is shared by folder creation and the whole-drive test. ClearFolderTree and RemoveFolderTree pass
 * through IsWholeDrive before anything is deleted.
 */
#include "file_system.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "diagnostics.h"
#include "entry_deletion.h"
#include "handles.h"
#include "windows_version.h"

namespace {

// GetFullPathNameA and GetShortPathNameA results up to this length (terminator included).
constexpr DWORD kFullPathBuffer = 1024;

std::string CallError(const char* call, const std::string& path, DWORD code) {
    return std::string(call) + " failed for \"" + path + "\" (error " + std::to_string(code) + ")";
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit among them, so a missing path
    // must be ruled out before that bit is tested.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The length of the part of a folder path that is never created: "C:", "C:\", "\",
// "\\server\share\" (also "\\?\C:\", whose "server" is "?").
std::size_t RootLength(const std::string& folder) {
    // A drive letter: "C:" gives 2, and "C:\x" gives 3.
    if (folder.size() >= 2 && folder[1] == ':') {
        return folder.size() >= 3 && IsSeparator(folder[2]) ? 3 : 2;
    }
    if (folder.size() >= 2 && IsSeparator(folder[0]) && IsSeparator(folder[1])) {
        // Two leading separators: the server and share names are skipped with one separator each.
        // "\\server\share\dir" gives 15, the length of "\\server\share\", while "\\server" alone
        // gives 8.
        std::size_t position = 2;
        for (int part = 0; part < 2; ++part) {
            while (position < folder.size() && !IsSeparator(folder[position])) ++position;
            if (position < folder.size()) ++position;
        }
        return position;
    }
    // A leading separator alone is the current drive's root, of length 1; a relative path has no
    // root.
    return !folder.empty() && IsSeparator(folder[0]) ? 1 : 0;
}

// Clears `base` (without a trailing "\\") as ClearFolderTree says; links are not entered.
void ClearTree(const std::string& base, bool recurse, EntryDeleter& deleter) {
    WIN32_FIND_DATAA entry{};
    const FindHandle find =
        MakeOwned<FindHandle>(FindFirstFileA((base + "\\*.*").c_str(), &entry));
    if (!find) return;
    do {
        const std::string name(entry.cFileName, strnlen(entry.cFileName, MAX_PATH));
        if (name == "." || name == "..") continue;
        const std::string path = base + "\\" + name;
        const DWORD attributes = entry.dwFileAttributes;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            // Without recurse, subfolders and links to folders are left untouched.
            if (!recurse) continue;
            if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) ClearTree(path, true, deleter);
            // The folder or link is handed to the deleter only after its contents, when it can be
            // empty. A link's target is never entered; only the link itself is deleted.
            deleter.Delete(path, true);
            continue;
        }
        deleter.Delete(path, false);
    } while (FindNextFileA(find.get(), &entry));
}

}  // namespace

FileResult CreateFolderTree(const std::string& folder) {
    std::string path = folder;
    const std::size_t root = RootLength(path);
    while (path.size() > root && IsSeparator(path.back())) path.pop_back();
    // A path that is only its root ("C:\", "\\server\share\") or a folder that already exists is
    // success without any call.
    if (path.size() <= root || IsFolder(path)) return {};
    // Each prefix that ends before a separator (and the whole path) is one level; create the
    // missing ones from the top down.
    for (std::size_t end = root; end <= path.size(); ++end) {
        if (end < path.size() && !IsSeparator(path[end])) continue;
        if (end == root || IsSeparator(path[end - 1])) continue;  // empty part ("a\\b")
        const std::string level = path.substr(0, end);
        if (IsFolder(level)) continue;
        if (!CreateDirectoryA(level.c_str(), nullptr)) {
            const DWORD error = GetLastError();
            // Another process may have created it meanwhile.
            if (!IsFolder(level)) return {false, CallError("CreateDirectoryA", level, error)};
        }
    }
    return {};
}

std::string FolderOfPath(const std::string& path) {
    const std::size_t last = path.find_last_of("\\/:");
    if (last == std::string::npos) return {};
    // The separator itself is dropped: "C:\logs\a.txt" gives "C:\logs".
    return path.substr(0, path[last] == ':' ? last + 1 : last);
}

FileRead ReadWholeFile(const std::string& path, std::uint64_t limit) {
    const HANDLE raw = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (raw == INVALID_HANDLE_VALUE) {
        return {false, {}, CallError("CreateFileA", path, GetLastError())};
    }
    const FileHandle file(raw);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) {
        return {false, {}, CallError("GetFileSizeEx", path, GetLastError())};
    }
    // A negative size cannot become a byte count. A size above limit is refused before any memory
    // is reserved.
    if (size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) > limit) {
        return {false,
                {},
                "The file \"" + path + "\" is larger than " + std::to_string(limit) + " bytes"};
    }
    FileRead result;
    result.bytes.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < result.bytes.size()) {
        // ReadFile takes a DWORD count, so the file is read in pieces of at most 1 GiB (1 << 30);
        // a 3 GiB file takes three reads.
        const DWORD piece = static_cast<DWORD>(
            std::min<std::size_t>(result.bytes.size() - done, std::size_t{1} << 30));
        DWORD read = 0;
        if (!ReadFile(file.get(), result.bytes.data() + done, piece, &read, nullptr)) {
            return {false, {}, CallError("ReadFile", path, GetLastError())};
        }
        if (read == 0) break;  // the file became shorter meanwhile
        done += read;
    }
    // A file that shrank during the read is returned at the length actually read.
    result.bytes.resize(done);
    result.ok = true;
    return result;
}

FileResult WriteNewFile(const std::string& path, std::string_view bytes) {
    // CREATE_ALWAYS truncates an existing file; FILE_SHARE_READ lets others read it while it is
    // being written.
    const HANDLE raw = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (raw == INVALID_HANDLE_VALUE) return {false, CallError("CreateFileA", path, GetLastError())};
    const FileHandle file(raw);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD piece =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, std::size_t{1} << 30));
        DWORD written = 0;
        // A write that reports success but no bytes counts as failure; otherwise the loop would
        // never end.
        if (!WriteFile(file.get(), bytes.data() + done, piece, &written, nullptr) || written == 0) {
            return {false, CallError("WriteFile", path, GetLastError())};
        }
        done += written;
    }
    return {};
}

std::vector<std::string> ListFileNames(const std::string& folder, const std::string& pattern) {
    std::string search = folder;
    // No separator is added after ":", so "C:" with "*.txt" searches the current folder of drive
    // C:. An empty folder searches the process's current folder.
    if (!search.empty() && !IsSeparator(search.back()) && search.back() != ':') search += '\\';
    search += pattern;
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry{};
    const HANDLE raw = FindFirstFileA(search.c_str(), &entry);
    if (raw == INVALID_HANDLE_VALUE) return names;
    const FindHandle find(raw);
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            names.emplace_back(entry.cFileName);
        }
    } while (FindNextFileA(find.get(), &entry));
    return names;
}

bool IsWholeDrive(const std::string& folder) {
    if (folder.empty()) return true;
    std::string with_separator = folder;
    // A separator is appended so that GetFullPathNameA resolves the folder itself: "C:" alone
    // would name the current folder of drive C:, while "C:\" is its root.
    if (!IsSeparator(with_separator.back())) with_separator += '\\';
    char full[kFullPathBuffer];
    const DWORD length = GetFullPathNameA(with_separator.c_str(), kFullPathBuffer, full, nullptr);
    // A path that cannot be resolved, or one too long for the buffer, counts as a whole drive, so
    // the clear is refused rather than run on an unknown path.
    if (length == 0 || length >= kFullPathBuffer) return true;
    std::string path(full, length);
    // "\\?\C:\" and "\\.\C:\" name the drive C:; "\\?\UNC\server\share" the share.
    if (path.rfind("\\\\?\\UNC\\", 0) == 0) {
        path = "\\\\" + path.substr(8);
    } else if (path.rfind("\\\\?\\", 0) == 0 || path.rfind("\\\\.\\", 0) == 0) {
        path = path.substr(4);
    }
    while (!path.empty() && IsSeparator(path.back())) path.pop_back();
    // "C:\x\.." resolves to "C:\", which is stripped to "C:": size 2 against RootLength("C:\") of
    // 3, so it is a whole drive. "C:\x" has size 4 against 3, so it is not.
    return path.size() <= RootLength(path + "\\");
}

void ClearFolderTree(const std::string& folder, bool recurse) {
    std::string base = folder;
    // One trailing "\" is dropped because ClearTree adds its own before each name. "C:\" becomes
    // "C:", which IsWholeDrive still sees as the drive root.
    if (!base.empty() && base.back() == '\\') base.pop_back();
    if (IsWholeDrive(base)) {
        LogDiagnostic("clearing \"" + folder + "\" refused: it is a whole drive");
        return;
    }
    EntryDeleter deleter;
    ClearTree(base, recurse, deleter);
}

bool RemoveFolderTree(const std::string& folder, int passes) {
    if (IsWholeDrive(folder)) {
        LogDiagnostic("removing \"" + folder + "\" refused: it is a whole drive");
        return false;
    }
    // With passes 0 nothing is cleared, and only a folder that is already empty can be removed.
    for (int pass = 0; pass < passes; ++pass) ClearFolderTree(folder, true);
    std::string path = folder;
    if (!path.empty() && path.back() == '\\') path.pop_back();
    // The return of RemoveDirectoryA is not used; whether the folder is gone afterwards decides
    // the result.
    RemoveDirectoryA(path.c_str());
    return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

std::optional<std::string> CreateNumberedFolder(const std::string& parent,
                                                const std::string& prefix, std::string* error) {
    // Far more than any temporary folder holds; ends the search if every name seems taken.
    constexpr int kLastNumber = 1000000;
    for (int number = 1; number <= kLastNumber; ++number) {
        // parent and prefix are joined as given: "C:\Temp\" with "run" tries "C:\Temp\run1", then
        // "C:\Temp\run2", and so on.
        const std::string folder = parent + prefix + std::to_string(number);
        if (CreateDirectoryA(folder.c_str(), nullptr)) return folder + "\\";
        const DWORD code = GetLastError();
        if (code == ERROR_ALREADY_EXISTS) continue;
        if (error) *error = CallError("CreateDirectoryA", folder, code);
        return std::nullopt;
    }
    if (error) *error = "no free folder name " + parent + prefix + "N";
    return std::nullopt;
}

bool FolderExists(const std::string& path) {
    return IsFolder(path);
}

std::optional<std::string> ShortPathName(const std::string& path) {
    char buffer[MAX_PATH + 1] = {};
    // The call is told MAX_PATH characters. A result of MAX_PATH or more is the size it would
    // need, not a length, and is refused.
    const DWORD length = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::nullopt;
    return std::string(buffer, length);
}

FileResult AppendFileTo(const std::string& source, const std::string& target) {
    // The source is shared for reading, writing and deletion, so a file still open elsewhere can
    // be read.
    const HANDLE raw_in = CreateFileA(source.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (raw_in == INVALID_HANDLE_VALUE) {
        return {false, CallError("CreateFileA", source, GetLastError())};
    }
    const FileHandle in(raw_in);
    // With FILE_APPEND_DATA alone, every write lands at the current end of the file; OPEN_ALWAYS
    // creates a missing target.
    const HANDLE raw_out = CreateFileA(target.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (raw_out == INVALID_HANDLE_VALUE) {
        return {false, CallError("CreateFileA", target, GetLastError())};
    }
    const FileHandle out(raw_out);
    // The copy runs in 64 KiB blocks and ends at a read of zero bytes; a short write counts as
    // failure.
    std::string buffer(std::size_t{1} << 16, '\0');
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(in.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
            return {false, CallError("ReadFile", source, GetLastError())};
        }
        if (read == 0) return {};
        DWORD written = 0;
        if (!WriteFile(out.get(), buffer.data(), read, &written, nullptr) || written != read) {
            return {false, CallError("WriteFile", target, GetLastError())};
        }
    }
}

bool DeleteAtRestart(const std::string& path, const WindowsVersion& version) {
    if (version.nt_family) {
        return MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
    }
    char short_path[kFullPathBuffer] = {};
    const DWORD short_length = GetShortPathNameA(path.c_str(), short_path, kFullPathBuffer);
    // A path without a short form (it no longer exists) is written as it is: an empty value
    // would name nothing.
    const std::string entry = short_length > 0 && short_length < kFullPathBuffer
                                  ? std::string(short_path, short_length)
                                  : path;
    char windows[kFullPathBuffer] = {};
    const UINT windows_length = GetWindowsDirectoryA(windows, kFullPathBuffer);
    if (windows_length == 0 || windows_length >= kFullPathBuffer) return false;
    std::string ini(windows, windows_length);
    // GetWindowsDirectoryA returns a root folder with its "\", so one is added only when it is
    // missing.
    if (ini.back() != '\\') ini += '\\';
    ini += "wininit.ini";
    return WritePrivateProfileStringA("Rename", "NUL", entry.c_str(), ini.c_str()) != 0;
}

bool DeleteAtRestart(const std::string& path) {
    return DeleteAtRestart(path, RunningWindowsVersion());
}

std::string OwnProgramPath() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A length equal to the buffer size means the name was cut off. The buffer doubles from
        // MAX_PATH (260, 520, up to 16640 and then 33280) and gives up once it has reached 32768
        // characters.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
}

void MakeRoomForFile(const std::string& target) {
    // Failures here are not reported; a folder that could not be made or a file that could not be
    // deleted shows up in the move or write that follows.
    CreateFolderTree(FolderOfPath(target));
    if (GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
        // Clearing the read-only attribute first lets DeleteFileA remove a read-only file.
        SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(target.c_str());
    }
}

bool MoveFileReplacing(const std::string& source, const std::string& target) {
    MakeRoomForFile(target);
    // No replace flag is passed because the target was deleted just before. MOVEFILE_COPY_ALLOWED
    // lets a move to another volume copy the file and then delete the source.
    return MoveFileExA(source.c_str(), target.c_str(), MOVEFILE_COPY_ALLOWED) != FALSE;
}

bool MoveFilesBelow(const std::string& source, const std::string& target, std::string* failed) {
    WIN32_FIND_DATAA entry;
    // source ends with "\", so "*" lists its entries. A source that cannot be listed has nothing
    // to move, which counts as success.
    HANDLE find = FindFirstFileA((source + "*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return true;
    bool ok = true;
    do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            // ok is overwritten by each file or subfolder, and the loop stops as soon as it is
            // false.
            ok = MoveFileReplacing(source + name, target + name);
            if (!ok && failed != nullptr) *failed = source + name;
        } else if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
            // The target subfolder is created first, so an empty one is recreated too. The
            // recursive call moves its files and then removes the emptied source subfolder.
            CreateFolderTree(target + name);
            ok = MoveFilesBelow(source + name + "\\", target + name + "\\", failed);
        }
    } while (ok && FindNextFileA(find, &entry));
    FindClose(find);
    RemoveDirectoryA(source.c_str());
    return ok;
}
