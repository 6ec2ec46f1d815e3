/*
 * Implements InstanceSystem in memory, so tests set its answers through public fields before
 * calling the code under test and afterwards check what it was asked for. Folder, file and
 * registry lookups are plain map searches with exact keys, so a missing entry stands for an absent
 * folder, file or value. Queries, log lines and registry deletions are appended in call order.
 * File writes and moves change the files map that later FileExists and ReadFile calls see.
 */
#pragma once

// The setup instance's system in memory: shell folders by CSIDL number, files, registry values,
// the answers of the product queries, and the log lines and registry deletions it was asked
// for. Paths and registry keys are compared exactly.

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "instance_system.h"

namespace instancetest {

class FakeInstanceSystem : public InstanceSystem {
  public:
    bool nt_family = true;
    bool administrator = true;
    // Keyed by CSIDL number; tests erase entries to model folders the shell cannot give, and
    // SpecialFolder then returns an empty string.
    std::map<int, std::string> folders = {
        {kCsidlDesktop, "C:\\Users\\ann\\Desktop\\"},
        {kCsidlPersonal, "C:\\Users\\ann\\Documents\\"},
        {kCsidlAppData, "C:\\Users\\ann\\AppData\\Roaming\\"},
        {kCsidlLocalAppData, "C:\\Users\\ann\\AppData\\Local\\"},
        {kCsidlCommonAppData, "C:\\ProgramData\\"},
        {kCsidlProgramFiles, "C:\\Program Files\\"},
        {kCsidlProgramFilesCommon, "C:\\Program Files\\Common Files\\"},
    };
    InstalledAnswer installed = InstalledAnswer::kNotInstalled;
    PackageAnswer package = PackageAnswer::kQueryFailed;
    std::vector<std::string> queried;  // "installed CODE", "package CODE PACKAGE"

    std::map<std::string, std::string> files;
    // A path listed here still counts as existing for FileExists, but ReadFile returns nothing for
    // it.
    std::set<std::string> unreadable;  // exist, but reading fails
    std::set<std::string> folders_made;
    bool moves_fail = false;
    std::map<std::string, std::string> short_paths;

    using RegistryPlace = std::tuple<RegistryHive, std::string, std::string>;
    std::map<RegistryPlace, std::string> registry;
    // Records every deletion request, including requests for values that were never in the
    // registry map.
    std::vector<RegistryPlace> deleted_values;
    std::vector<std::string> log;

    bool IsNtFamily() override { return nt_family; }
    bool IsAdministrator() override { return administrator; }
    std::string SpecialFolder(int csidl) override {
        const auto found = folders.find(csidl);
        return found == folders.end() ? std::string() : found->second;
    }
    InstalledAnswer QueryInstalled(const std::string& product_code) override {
        queried.push_back("installed " + product_code);
        return installed;
    }
    PackageAnswer ComparePackage(const std::string& product_code,
                                 const std::string& package_code) override {
        queried.push_back("package " + product_code + " " + package_code);
        return package;
    }
    bool FileExists(const std::string& path) override { return files.count(path) != 0; }
    std::optional<std::string> ReadFile(const std::string& path) override {
        const auto found = files.find(path);
        if (found == files.end() || unreadable.count(path) != 0) return std::nullopt;
        return found->second;
    }
    // Only records the folder; it never fails and does not touch the files map.
    bool CreateFolderTree(const std::string& folder) override {
        folders_made.insert(folder);
        return true;
    }
    // Overwrites any content already held at the path and always succeeds.
    bool WriteNewFile(const std::string& path, std::string_view bytes) override {
        files[path] = std::string(bytes);
        return true;
    }
    // Copies the content to the target, replacing what was there, then erases the source; when
    // moves_fail is set or the source is missing it returns false and changes nothing.
    bool MoveFileOver(const std::string& source, const std::string& target) override {
        if (moves_fail || files.count(source) == 0) return false;
        files[target] = files[source];
        files.erase(source);
        return true;
    }
    void RemoveFile(const std::string& path) override { files.erase(path); }
    std::optional<std::string> ShortPath(const std::string& path) override {
        const auto found = short_paths.find(path);
        if (found == short_paths.end()) return std::nullopt;
        return found->second;
    }
    std::string ReadRegistryText(RegistryHive hive, const std::string& key,
                                 const std::string& value) override {
        const auto found = registry.find({hive, key, value});
        return found == registry.end() ? std::string() : found->second;
    }
    void DeleteRegistryValue(RegistryHive hive, const std::string& key,
                             const std::string& value) override {
        deleted_values.emplace_back(hive, key, value);
        registry.erase({hive, key, value});
    }
    void Log(std::string_view line) override { log.emplace_back(line); }
};

}  // namespace instancetest
