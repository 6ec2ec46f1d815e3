#pragma once

#include "instance_system.h"
#include "msi_binding.h"

// The setup instance's system operations on Windows: the running Windows's family and the
// user's rights, the shell folders (shell_folders.h), the product queries over a binding of
// msi.dll (a missing library or function is a failed query), files, and the registry's
// natural view of the process.
//
// IsNtFamily and IsAdministrator are the seams of the two answers that Wine cannot vary (it is
// always of the NT family and IsUserAnAdmin always answers yes): tests override them.
class WindowsInstanceSystem : public InstanceSystem {
  public:
    explicit WindowsInstanceSystem(MsiBinding& msi = SystemMsi()) : msi_(msi) {}

    bool IsNtFamily() override;
    bool IsAdministrator() override;
    std::string SpecialFolder(int csidl) override;
    InstalledAnswer QueryInstalled(const std::string& product_code) override;
    PackageAnswer ComparePackage(const std::string& product_code,
                                 const std::string& package_code) override;
    bool FileExists(const std::string& path) override;
    std::optional<std::string> ReadFile(const std::string& path) override;
    bool CreateFolderTree(const std::string& folder) override;
    bool WriteNewFile(const std::string& path, std::string_view bytes) override;
    bool MoveFileOver(const std::string& source, const std::string& target) override;
    void RemoveFile(const std::string& path) override;
    std::optional<std::string> ShortPath(const std::string& path) override;
    std::string ReadRegistryText(RegistryHive hive, const std::string& key,
                                 const std::string& value) override;
    void DeleteRegistryValue(RegistryHive hive, const std::string& key,
                             const std::string& value) override;
    void Log(std::string_view line) override;

  private:
    MsiBinding& msi_;
};
