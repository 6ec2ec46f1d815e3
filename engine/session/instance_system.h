#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "registry_hive.h"

// What the setup instance (identity, folders, maintenance detection, instance data, the
// registry entries it reads) needs from the system. The platform gives the Windows operations;
// tests give fakes. No call raises: failures come back in the answers.

// Shell folders by CSIDL number, as the instance data uses them.
inline constexpr int kCsidlDesktop = 0x00;
inline constexpr int kCsidlPersonal = 0x05;
inline constexpr int kCsidlAppData = 0x1a;
inline constexpr int kCsidlLocalAppData = 0x1c;
inline constexpr int kCsidlCommonAppData = 0x23;
inline constexpr int kCsidlProgramFiles = 0x26;
inline constexpr int kCsidlProgramFilesCommon = 0x2b;

// The answers of the product queries, a failure to ask (Windows Installer or one of its
// functions missing) included.
enum class InstalledAnswer { kInstalled, kNotInstalled, kQueryFailed };
enum class PackageAnswer { kSame, kDifferent, kQueryFailed };

class InstanceSystem {
  public:
    virtual ~InstanceSystem() = default;

    // The Windows family (false: the 9x family) and whether the user is an administrator.
    virtual bool IsNtFamily() = 0;
    virtual bool IsAdministrator() = 0;

    // The folder of a CSIDL number with a trailing "\", or empty when it has none.
    virtual std::string SpecialFolder(int csidl) = 0;

    // is-installed and same-package.
    virtual InstalledAnswer QueryInstalled(const std::string& product_code) = 0;
    virtual PackageAnswer ComparePackage(const std::string& product_code,
                                         const std::string& package_code) = 0;

    // Files. ReadFile gives nothing for a missing or unreadable file, or one larger than the
    // limit; WriteNewFile creates or overwrites; MoveFileOver moves `source` over `target`
    // (MoveFileExA with MOVEFILE_REPLACE_EXISTING) and leaves `target` as it was on failure.
    virtual bool FileExists(const std::string& path) = 0;
    virtual std::optional<std::string> ReadFile(const std::string& path) = 0;
    virtual bool CreateFolderTree(const std::string& folder) = 0;
    virtual bool WriteNewFile(const std::string& path, std::string_view bytes) = 0;
    virtual bool MoveFileOver(const std::string& source, const std::string& target) = 0;
    virtual void RemoveFile(const std::string& path) = 0;
    // The short (8.3) form of an existing path, or nothing.
    virtual std::optional<std::string> ShortPath(const std::string& path) = 0;

    // A string value (empty when the key or value is missing or not text); deleting a value
    // ignores every failure.
    virtual std::string ReadRegistryText(RegistryHive hive, const std::string& key,
                                         const std::string& value) = 0;
    virtual void DeleteRegistryValue(RegistryHive hive, const std::string& key,
                                     const std::string& value) = 0;

    // A diagnostic line: something refused or failed that the run goes on without.
    virtual void Log(std::string_view line) = 0;
};
