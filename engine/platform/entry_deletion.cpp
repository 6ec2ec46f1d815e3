#include "entry_deletion.h"

#include <windows.h>

#include "file_system.h"
#include "handles.h"

namespace {

using FinalPathFunction = DWORD(WINAPI*)(HANDLE, LPSTR, DWORD, DWORD);
using SetInformationFunction = BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);

struct HandleFunctions {
    FinalPathFunction final_path = nullptr;
    SetInformationFunction set_information = nullptr;
};

// Looked up by name once: both are missing before Windows Vista.
const HandleFunctions& Functions() {
    static const HandleFunctions functions = [] {
        HandleFunctions found;
        HMODULE kernel = GetModuleHandleA("kernel32.dll");
        if (!kernel) return found;
        found.final_path = reinterpret_cast<FinalPathFunction>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "GetFinalPathNameByHandleA")));
        found.set_information = reinterpret_cast<SetInformationFunction>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "SetFileInformationByHandle")));
        return found;
    }();
    return functions;
}

// The entry itself, never the target of a link, with the rights to delete it and to change
// its attributes; other openers may go on reading and writing.
FileHandle OpenEntry(const std::string& path, DWORD access) {
    return MakeOwned<FileHandle>(
        CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

std::string FinalPath(HANDLE handle) {
    std::string path(MAX_PATH, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length =
            Functions().final_path(handle, path.data(), static_cast<DWORD>(path.size()), 0);
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.assign(length + 1, '\0');  // the length needed, terminator included
    }
    return {};
}

bool SamePath(const std::string& a, const std::string& b) {
    return a.size() == b.size() && lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

std::string NameOfPath(const std::string& path) {
    const std::size_t last = path.find_last_of("\\/:");
    return last == std::string::npos ? path : path.substr(last + 1);
}

bool DeleteByName(const std::string& path, bool folder) {
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return folder ? RemoveDirectoryA(path.c_str()) : DeleteFileA(path.c_str());
}

}  // namespace

std::string EntryDeleter::FolderFinalPath(const std::string& folder) {
    if (folder == folder_) return folder_final_;
    folder_ = folder;
    folder_final_.clear();
    // "C:" alone would be the current folder of drive C: the folder part of "C:\x" is "C:\".
    const std::string opened = folder.empty() || folder.back() == ':' ? folder + "\\" : folder;
    const FileHandle handle = OpenEntry(opened, FILE_READ_ATTRIBUTES);
    if (handle) folder_final_ = FinalPath(handle.get());
    if (!folder_final_.empty() && folder_final_.back() == '\\') folder_final_.pop_back();
    return folder_final_;
}

bool EntryDeleter::Delete(const std::string& path, bool folder) {
    const HandleFunctions& functions = Functions();
    if (!functions.final_path || !functions.set_information) return DeleteByName(path, folder);

    const FileHandle handle = OpenEntry(path, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
    if (!handle) return false;
    const std::string own = FinalPath(handle.get());
    const std::string folder_final = FolderFinalPath(FolderOfPath(path));
    if (own.empty() || folder_final.empty() ||
        !SamePath(own, folder_final + "\\" + NameOfPath(path))) {
        return false;  // a link that this system resolved: deleting through it would reach its target
    }
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    functions.set_information(handle.get(), FileBasicInfo, &basic, sizeof basic);
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return functions.set_information(handle.get(), FileDispositionInfo, &disposition,
                                     sizeof disposition);
}
