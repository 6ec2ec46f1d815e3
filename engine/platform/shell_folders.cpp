/*
 * Finds the folder of a CSIDL number through up to three sources tried in order. The program-files
 * and common-files numbers are read from the registry, and every other number goes through the
 * shell's item list; shfolder.dll's SHGetFolderPath is asked whenever that first source gave an
 * empty text. A path from an ANSI call that holds "?" or names no existing folder is asked again
 * through the wide call and turned into its short form in the ANSI code page. The result ends with
 * a backslash unless it is empty.
 */
#include "shell_folders.h"

#include <windows.h>
// After <windows.h>, which they need.
#include <shlobj.h>

#include <utility>
#include <vector>

#include "registry_key.h"
#include "windows_version.h"

namespace {

// The two numbers FolderOfCsidl reads from the registry instead of asking the shell.
constexpr int kProgramFiles = 38;
constexpr int kCommonFiles = 43;

// Only a non-empty text without a final "\" gets one: "C:\Windows" becomes "C:\Windows\", while ""
// stays empty so that callers can still tell that no folder was found.
std::string WithBackslash(std::string folder) {
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

bool IsExistingFolder(const std::string& path) {
    // INVALID_FILE_ATTRIBUTES covers both a missing path and a failed call, and a plain file of
    // that name is not a folder, so all three count as not existing.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A path that the ANSI calls cannot use: a character the code page lacks became "?", or the
// folder is not there under that name.
bool NeedsWidePath(const std::string& path) {
    return path.find('?') != std::string::npos || !IsExistingFolder(path);
}

// The short form of a wide path in the ANSI code page; empty when either step fails.
std::string ShortAnsiPath(const wchar_t* path) {
    std::vector<wchar_t> short_path(MAX_PATH + 1, L'\0');
    // The vector holds MAX_PATH + 1 units but the call gets MAX_PATH, so the text always ends in a
    // zero; a result of MAX_PATH or more is taken as not fitting.
    const DWORD length = GetShortPathNameW(path, short_path.data(), MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    // The first call, with no buffer, asks for the byte count, which can exceed the number of
    // UTF-16 units in a double-byte code page; the length passed leaves out the terminator, so the
    // string holds no trailing zero.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, short_path.data(), static_cast<int>(length),
                                          nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string ansi(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, short_path.data(), static_cast<int>(length), ansi.data(),
                        bytes, nullptr, nullptr);
    return ansi;
}

template <typename Function>
Function* Export(HMODULE module, const char* name) {
    // A module without that export gives a null pointer, which each caller checks.
    return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Owns an item list filled through put() and frees it with the shell allocator from SHGetMalloc
// when it leaves scope; copying is deleted, so the list is freed once. If SHGetMalloc fails, the
// list is not freed.
class ItemList {
  public:
    ItemList() = default;
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;
    ~ItemList() {
        if (list_ == nullptr) return;
        IMalloc* allocator = nullptr;
        if (SUCCEEDED(SHGetMalloc(&allocator)) && allocator != nullptr) {
            allocator->Free(list_);
            allocator->Release();
        }
    }
    LPITEMIDLIST get() const { return list_; }
    LPITEMIDLIST* put() { return &list_; }

  private:
    LPITEMIDLIST list_ = nullptr;
};

// Owns a module handle from LoadLibraryA and frees it on destruction; a null handle from a failed
// load is left alone.
class Library {
  public:
    explicit Library(HMODULE module) : module_(module) {}
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library() {
        if (module_ != nullptr) FreeLibrary(module_);
    }
    HMODULE get() const { return module_; }

  private:
    HMODULE module_;
};

std::string FromItemList(int csidl) {
    ItemList list;
    if (SHGetSpecialFolderLocation(GetDesktopWindow(), csidl, list.put()) != S_OK ||
        list.get() == nullptr) {
        return {};
    }
    char path[MAX_PATH + 1] = {};
    std::string result = SHGetPathFromIDListA(list.get(), path) ? std::string(path) : std::string();
    // On the NT family a path that needs the wide call is dropped first, so a failed wide lookup
    // or short-path conversion yields empty and FolderOfCsidl falls back to shfolder.dll.
    if (RunningWindowsVersion().nt_family && NeedsWidePath(result)) {
        using Wide = BOOL WINAPI(LPCITEMIDLIST, LPWSTR);
        auto* wide = Export<Wide>(GetModuleHandleA("shell32.dll"), "SHGetPathFromIDListW");
        wchar_t wide_path[MAX_PATH + 1] = {};
        result.clear();
        if (wide != nullptr && wide(list.get(), wide_path)) result = ShortAnsiPath(wide_path);
    }
    return result;
}

std::string FromRegistry(int csidl, unsigned long registry_view) {
    RegistryKey key;
    // registry_view is OR'ed into KEY_READ: 0 opens the process's own view, and the WOW64 flags
    // pick the 64-bit or 32-bit view. A key that cannot be opened or a missing value gives empty.
    if (!key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                  KEY_READ | registry_view)) {
        return {};
    }
    return key.ReadText(csidl == kProgramFiles ? "ProgramFilesDir" : "CommonFilesDir")
        .value_or(std::string());
}

std::string FromShfolder(int csidl) {
    char system[MAX_PATH + 1] = {};
    const UINT length = GetSystemDirectoryA(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    // shfolder.dll is loaded by its full path in the system folder, and Library frees it on every
    // return below.
    const Library library(LoadLibraryA((std::string(system, length) + "\\shfolder.dll").c_str()));
    if (library.get() == nullptr) return {};
    using Ansi = HRESULT WINAPI(HWND, int, HANDLE, DWORD, LPSTR);
    using Wide = HRESULT WINAPI(HWND, int, HANDLE, DWORD, LPWSTR);
    auto* ansi = Export<Ansi>(library.get(), "SHGetFolderPathA");
    auto* wide = Export<Wide>(library.get(), "SHGetFolderPathW");
    char path[MAX_PATH + 1] = {};
    if (ansi == nullptr || FAILED(ansi(GetDesktopWindow(), csidl, nullptr, 0, path))) return {};
    std::string result = path;
    // Unlike FromItemList, this keeps the ANSI path when the wide call or its short form fails,
    // and it asks the wide call on either family.
    if (!NeedsWidePath(result)) return result;
    wchar_t wide_path[MAX_PATH + 1] = {};
    if (wide != nullptr && SUCCEEDED(wide(GetDesktopWindow(), csidl, nullptr, 0, wide_path))) {
        std::string short_path = ShortAnsiPath(wide_path);
        if (!short_path.empty()) result = std::move(short_path);
    }
    return result;
}

}  // namespace

std::string FolderOfCsidl(int csidl, unsigned long registry_view) {
    std::string result = csidl == kProgramFiles || csidl == kCommonFiles
                             ? FromRegistry(csidl, registry_view)
                             : FromItemList(csidl);
    // For example, 38 reads "ProgramFilesDir"; if that value is missing, shfolder.dll is asked for
    // 38, and if that gives nothing as well, the result stays empty.
    if (result.empty()) result = FromShfolder(csidl);
    return WithBackslash(result);
}
