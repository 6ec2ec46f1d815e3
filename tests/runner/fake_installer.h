#pragma once

// The installer commands' system in memory: files, folders and registry values in maps, the
// installer session answered by the test, and every change that reaches the system recorded in
// order. Paths are compared as given (tests write them in one letter case).

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "installer_services.h"

namespace runnertest {

class FakeInstaller : public InstallerServices {
  public:
    // The session: each request is recorded with the property table's pairs at that moment,
    // and answered by `session_answer` (complete by default).
    struct Session {
        SessionRequest request;
        std::vector<std::pair<std::string, std::string>> property_table;
        bool new_instance = false;
        std::string product_code;
    };
    std::vector<Session> sessions;
    std::function<SessionOutcome(const SessionRequest&)> session_answer;
    std::vector<std::pair<std::string, std::vector<RowUpdate>>> row_updates;
    std::set<std::string> installed_products;
    std::vector<std::string> guids = {"{11111111-1111-1111-1111-111111111111}",
                                      "{22222222-2222-2222-2222-222222222222}"};

    bool nt_family = true;
    std::string program_path = "C:\\setup\\setup.exe";
    std::string common_root = "C:\\ProgramData\\";
    std::string user_root = "C:\\Users\\u\\AppData\\Local\\";

    // Files (path -> bytes) and folders (with a trailing "\"). Files listed in `busy` cannot be
    // deleted; folders listed in `unmovable` cannot be moved.
    std::map<std::string, std::string> files;
    std::set<std::string> folders;
    std::set<std::string> busy;
    std::set<std::string> unmovable;
    std::vector<std::pair<std::string, std::string>> copies;  // source, target
    std::vector<std::string> restart_deletions;

    // Registry values: (hive, key) -> value name -> text.
    using Key = std::pair<RegistryHive, std::string>;
    std::map<Key, std::map<std::string, std::string>> registry;
    std::vector<Key> deleted_keys;
    std::vector<std::string> log;

    SessionOutcome RunSession(RunContext& run, const SessionRequest& request) override;
    void UpdateRows(const std::string& package, const std::vector<RowUpdate>& updates) override {
        row_updates.emplace_back(package, updates);
    }
    bool IsInstalled(const std::string& product_code) override {
        return installed_products.count(product_code) != 0;
    }
    std::string NewGuid() override;

    bool IsNtFamily() override { return nt_family; }
    std::string ProgramPath() override { return program_path; }
    std::string ApplicationDataRoot(bool all_users) override {
        return all_users ? common_root : user_root;
    }
    std::string CacheFolder(bool all_users, const std::string& revision_code) override;

    bool FileExists(const std::string& path) override { return files.count(path) != 0; }
    bool FolderExists(const std::string& path) override;
    std::string FullPath(const std::string& path) override { return path; }
    bool CreateFolderTree(const std::string& folder) override;
    bool CopyOver(const std::string& source, const std::string& target) override;
    bool WriteNewFile(const std::string& path, std::string_view bytes) override;
    void RemoveFile(const std::string& path) override;
    void ClearFolderTree(const std::string& folder) override;
    bool RemoveEmptyFolder(const std::string& folder) override;
    bool MoveFolder(const std::string& from, const std::string& to) override;
    std::vector<std::string> FileNames(const std::string& folder) override;
    bool DeleteAtRestart(const std::string& path) override {
        restart_deletions.push_back(path);
        return true;
    }
    std::optional<std::string> ShortPath(const std::string& path) override;

    std::string ReadRegistryText(RegistryHive hive, const std::string& key,
                                 const std::string& value) override;
    bool WriteRegistryText(RegistryHive hive, const std::string& key, const std::string& value,
                           const std::string& text) override {
        registry[{hive, key}][value] = text;
        return true;
    }
    void DeleteRegistryKey(RegistryHive hive, const std::string& key) override {
        deleted_keys.emplace_back(hive, key);
        registry.erase({hive, key});
    }
    void Log(std::string_view line) override { log.emplace_back(line); }

    // Whether any file or folder lies at or below the folder (trailing "\").
    bool AnythingBelow(const std::string& folder) const;
};

}  // namespace runnertest
