/*
 * Implements the setup instance's system operations on Windows by handing each one to a helper
 * (version, rights, shell folders, msi product queries, file and registry utilities) or straight
 * to a Win32 call. Failures come back as return values instead of exceptions. A late-binding error
 * from the msi binding becomes a failed-query answer, and file and move errors become false or an
 * empty optional, each with a line written through Log. The msi binding given at construction is
 * held by reference and used for every product query.
 */
#include "instance_system_windows.h"

#include <windows.h>

#include "diagnostics.h"
#include "file_system.h"
#include "product_queries.h"
#include "registry_key.h"
#include "shell_folders.h"
#include "user_rights.h"
#include "windows_version.h"

namespace {

// Instance data files are small; anything larger is not one.
constexpr std::uint64_t kInstanceFileLimit = 16 * 1024 * 1024;

// Any hive other than the local machine maps to HKEY_CURRENT_USER.
HKEY Root(RegistryHive hive) {
    return hive == RegistryHive::kLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

}  // namespace

bool WindowsInstanceSystem::IsNtFamily() {
    return RunningWindowsVersion().nt_family;
}

bool WindowsInstanceSystem::IsAdministrator() {
    return UserIsAdministrator();
}

std::string WindowsInstanceSystem::SpecialFolder(int csidl) {
    return FolderOfCsidl(csidl);
}

InstalledAnswer WindowsInstanceSystem::QueryInstalled(const std::string& product_code) {
    try {
        // A LateBindError from the binding is logged and reported as kQueryFailed instead of
        // propagating to the caller.
        return IsProductInstalled(msi_, product_code) ? InstalledAnswer::kInstalled
                                                      : InstalledAnswer::kNotInstalled;
    } catch (const LateBindError& error) {
        Log(error.what());
        return InstalledAnswer::kQueryFailed;
    }
}

PackageAnswer WindowsInstanceSystem::ComparePackage(const std::string& product_code,
                                                    const std::string& package_code) {
    try {
        switch (CompareInstalledPackage(msi_, product_code, package_code)) {
            case PackageMatch::kSame:
                return PackageAnswer::kSame;
            case PackageMatch::kDifferent:
                return PackageAnswer::kDifferent;
            // kQueryFailed leaves the switch and reaches the shared failure return below, the same
            // one a caught LateBindError reaches.
            case PackageMatch::kQueryFailed:
                break;
        }
    } catch (const LateBindError& error) {
        Log(error.what());
    }
    return PackageAnswer::kQueryFailed;
}

bool WindowsInstanceSystem::FileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // A directory at the path counts as absent; only a non-directory entry is reported as an
    // existing file.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::optional<std::string> WindowsInstanceSystem::ReadFile(const std::string& path) {
    // The read is capped at kInstanceFileLimit; ReadWholeFile's error text is logged and the
    // caller gets no content.
    FileRead read = ReadWholeFile(path, kInstanceFileLimit);
    if (!read.ok) {
        Log(read.error);
        return std::nullopt;
    }
    return std::move(read.bytes);
}

bool WindowsInstanceSystem::CreateFolderTree(const std::string& folder) {
    // The qualified name reaches the global helper, not this member of the same name, which would
    // call itself.
    const FileResult result = ::CreateFolderTree(folder);
    if (!result.ok) Log(result.error);
    return result.ok;
}

bool WindowsInstanceSystem::WriteNewFile(const std::string& path, std::string_view bytes) {
    const FileResult result = ::WriteNewFile(path, bytes);
    if (!result.ok) Log(result.error);
    return result.ok;
}

bool WindowsInstanceSystem::MoveFileOver(const std::string& source, const std::string& target) {
    // MOVEFILE_REPLACE_EXISTING lets the move overwrite the target; GetLastError is read while
    // building the message, right after the failing call.
    if (MoveFileExA(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    Log("MoveFileExA \"" + source + "\" to \"" + target + "\" failed (error " +
        std::to_string(GetLastError()) + ")");
    return false;
}

void WindowsInstanceSystem::RemoveFile(const std::string& path) {
    // The result of DeleteFileA is discarded, so a missing file or a failed delete goes
    // unreported.
    DeleteFileA(path.c_str());
}

std::optional<std::string> WindowsInstanceSystem::ShortPath(const std::string& path) {
    return ShortPathName(path);
}

std::string WindowsInstanceSystem::ReadRegistryText(RegistryHive hive, const std::string& key,
                                                    const std::string& value) {
    RegistryKey opened;
    // A key that cannot be opened and a value that ReadText cannot give both yield an empty
    // string, so callers cannot tell either case from an empty value.
    if (!opened.Open(Root(hive), key, KEY_READ)) return {};
    return opened.ReadText(value).value_or(std::string());
}

void WindowsInstanceSystem::DeleteRegistryValue(RegistryHive hive, const std::string& key,
                                                const std::string& value) {
    DeleteRegistryValueQuietly(Root(hive), key, value);
}

void WindowsInstanceSystem::Log(std::string_view line) {
    LogDiagnostic(line);
}
