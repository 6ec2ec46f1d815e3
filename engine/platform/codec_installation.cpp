/*
 * Writes the codec files carried as RCDATA resources of the program into a folder under a per-user
 * or common base, then records that folder in the registry of the current user. CodecBaseFolder
 * picks the base by Windows family. InstallCodecsInto creates every needed folder before writing
 * any file. Each file is either written completely or removed. The registry value is written only
 * after every file is in place.
 */
#include "codec_installation.h"

#include <windows.h>
// After <windows.h>, which it needs.
#include <shlobj.h>

#include <utility>

#include "handles.h"

namespace {

// Registry key and value under HKEY_CURRENT_USER that receive the install folder, which ends in a
// backslash.
constexpr char kRegistrationKey[] = "SOFTWARE\\Halvorne\\Corvelle\\Seven Zip";
constexpr char kRegistrationValue[] = "Path";
constexpr char kInstallFolder[] = "Seven Zip\\";
constexpr REGSAM kKeyWrite = KEY_WRITE;  // 0x20006
static_assert(kKeyWrite == 0x20006);

// An empty folder stays empty, so callers can still test for "none".
std::string WithBackslash(std::string folder) {
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

// A shell folder by CSIDL number, with a trailing backslash; empty when it has none.
std::string SpecialFolder(int csidl) {
    LPITEMIDLIST list = nullptr;
    // A failed lookup or a null item list gives an empty string; the list is freed with
    // CoTaskMemFree.
    if (SHGetSpecialFolderLocation(GetDesktopWindow(), csidl, &list) != S_OK || !list) return {};
    char path[MAX_PATH] = {};
    const bool found = SHGetPathFromIDListA(list, path);
    CoTaskMemFree(list);
    return found ? WithBackslash(path) : std::string();
}

class TRegistryKey {
  public:
    TRegistryKey() = default;
    TRegistryKey(const TRegistryKey&) = delete;
    TRegistryKey& operator=(const TRegistryKey&) = delete;
    ~TRegistryKey() {
        if (key_) RegCloseKey(key_);
    }
    HKEY get() const { return key_; }
    HKEY* put() { return &key_; }

  private:
    HKEY key_ = nullptr;
};

// The Windows 9x fallback when the shell reports no common files folder: the REG_SZ value
// CommonFilesDir. Any other value type counts as absent.
std::string CommonFilesFromRegistry() {
    TRegistryKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                      KEY_READ, key.put()) != ERROR_SUCCESS)
        return {};
    char value[MAX_PATH] = {};
    // One byte less than the buffer, so a stored value without a terminator still ends in the
    // zeroed last byte.
    DWORD size = sizeof(value) - 1;
    DWORD type = 0;
    if (RegQueryValueExA(key.get(), "CommonFilesDir", nullptr, &type,
                         reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    return WithBackslash(value);
}

bool IsWindows9x() {
    // The high bit of GetVersion is set only on the Windows 9x family.
    return (GetVersion() & 0x80000000u) != 0;
}

bool FolderExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Creates `folder` (trailing backslash) with any missing parents; true when it exists after.
bool MakeFolders(const std::string& folder) {
    // The search starts at index 3 to skip a drive root such as "C:\". For "C:\A\B\" it creates
    // "C:\A" and then "C:\A\B". Failures are ignored because a part may already exist; the final
    // check decides.
    for (size_t end = folder.find('\\', 3); end != std::string::npos;
         end = folder.find('\\', end + 1))
        CreateDirectoryA(folder.substr(0, end).c_str(), nullptr);
    return FolderExists(folder);
}

// The bytes of an RCDATA resource of the program file.
std::pair<const void*, DWORD> ProgramResource(const char* name) {
    HMODULE program = GetModuleHandleA(nullptr);
    // A missing resource, load or lock gives {nullptr, 0}. The locked bytes belong to the module
    // and are not freed.
    HRSRC resource = FindResourceA(program, name, MAKEINTRESOURCEA(10));  // RT_RCDATA
    if (!resource) return {nullptr, 0};
    HGLOBAL loaded = LoadResource(program, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    return {bytes, bytes ? SizeofResource(program, resource) : 0};
}

// Replaces `path` with the resource's bytes; true when the file exists afterwards.
bool WriteCodecFile(const char* resource, const std::string& path) {
    // Clears a read-only attribute so the old file can be deleted before it is rewritten.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
    const auto [bytes, size] = ProgramResource(resource);
    // Without the resource, the result only tells whether an old file survived the delete.
    if (!bytes) return FileExists(path);
    bool complete = false;
    {
        // The inner block ends `file` before the incomplete-write delete below runs.
        const FileHandle file =
            MakeOwned<FileHandle>(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return FileExists(path);
        DWORD written = 0;
        // A short write counts as a failure just as a failed call does.
        complete = WriteFile(file.get(), bytes, size, &written, nullptr) && written == size;
    }
    // A file cut short would load as a broken library: better none at all.
    if (!complete) DeleteFileA(path.c_str());
    return FileExists(path);
}

bool WriteRegistration(const std::string& folder) {
    TRegistryKey key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kRegistrationKey, 0, nullptr, 0, kKeyWrite, nullptr,
                        key.put(), nullptr) != ERROR_SUCCESS)
        return false;
    return RegSetValueExA(key.get(), kRegistrationValue, 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(folder.c_str()),
                          static_cast<DWORD>(folder.size() + 1)) == ERROR_SUCCESS;
}

}  // namespace

std::string CodecBaseFolder() {
    // Windows 9x uses the common files folder. The NT family prefers local application data, then
    // roaming application data, then a folder beside the desktop.
    if (IsWindows9x()) {
        const std::string common = SpecialFolder(CSIDL_PROGRAM_FILES_COMMON);
        return common.empty() ? CommonFilesFromRegistry() : common;
    }
    std::string base = SpecialFolder(CSIDL_LOCAL_APPDATA);
    if (base.empty()) base = SpecialFolder(CSIDL_APPDATA);
    if (base.empty()) {
        // The folder above the desktop folder.
        std::string desktop = SpecialFolder(CSIDL_DESKTOP);
        if (desktop.size() > 1) desktop.pop_back();
        const size_t separator = desktop.find_last_of('\\');
        if (separator != std::string::npos)
            base = desktop.substr(0, separator + 1) + "Application Data\\";
    }
    return base;
}

bool InstallCodecsInto(const std::string& base) {
    // With no base folder nothing is written and no registration is made.
    if (base.empty()) return false;
    const std::string root = WithBackslash(base) + kInstallFolder;
    // First pass: every codec file's folder must exist. A failure here leaves no file written.
    for (const CodecFile& codec : kCodecFiles) {
        const std::string path = root + codec.file;
        if (!MakeFolders(path.substr(0, path.find_last_of('\\') + 1))) return false;
    }
    // Second pass: the first file that cannot be written stops the install before the
    // registration.
    for (const CodecFile& codec : kCodecFiles) {
        if (!WriteCodecFile(codec.resource, root + codec.file)) return false;
    }
    return WriteRegistration(root);
}

void InstallCodecs() {
    // The outcome is not reported; a failed install leaves no registry value only when it stopped
    // before the last step.
    InstallCodecsInto(CodecBaseFolder());
}
