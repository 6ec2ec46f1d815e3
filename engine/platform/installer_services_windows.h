#pragma once

#include "installer_progress.h"
#include "installer_services.h"
#include "instance_system.h"
#include "msi_binding.h"

// The installer commands' system operations on Windows: the installer session (RunMsiSession)
// and database updates over a binding of msi.dll, the product query, CoCreateGuid, the cache
// folders of the setup instance (over its system operations, whose family and administrator
// answers tests can replace), files and the registry's natural view of the process.
class WindowsInstallerServices : public InstallerServices {
  public:
    WindowsInstallerServices(InstanceSystem& instance, MsiBinding& msi = SystemMsi())
        : instance_(instance), msi_(msi) {}

    SessionOutcome RunSession(RunContext& run, const SessionRequest& request) override;
    void UpdateRows(const std::string& package, const std::vector<RowUpdate>& updates) override;
    bool IsInstalled(const std::string& product_code) override;
    std::string NewGuid() override;

    bool IsNtFamily() override;
    std::string ProgramPath() override;
    std::string ApplicationDataRoot(bool all_users) override;
    std::string CacheFolder(bool all_users, const std::string& revision_code) override;

    bool FileExists(const std::string& path) override;
    bool FolderExists(const std::string& path) override;
    std::string FullPath(const std::string& path) override;
    bool CreateFolderTree(const std::string& folder) override;
    bool CopyOver(const std::string& source, const std::string& target) override;
    bool WriteNewFile(const std::string& path, std::string_view bytes) override;
    void RemoveFile(const std::string& path) override;
    void ClearFolderTree(const std::string& folder) override;
    bool RemoveEmptyFolder(const std::string& folder) override;
    bool MoveFolder(const std::string& from, const std::string& to) override;
    std::vector<std::string> FileNames(const std::string& folder) override;
    bool DeleteAtRestart(const std::string& path) override;
    std::optional<std::string> ShortPath(const std::string& path) override;

    std::string ReadRegistryText(RegistryHive hive, const std::string& key,
                                 const std::string& value) override;
    bool WriteRegistryText(RegistryHive hive, const std::string& key, const std::string& value,
                           const std::string& text) override;
    // RegDeleteKeyA: the keys the setup writes hold values only.
    void DeleteRegistryKey(RegistryHive hive, const std::string& key) override;

    void Log(std::string_view line) override;

  private:
    InstanceSystem& instance_;
    MsiBinding& msi_;
    // The installer messages' progress state, kept from one session to the next in a run.
    InstallerProgress handler_state_;
};
