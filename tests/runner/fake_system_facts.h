#pragma once

// The machine in memory: each fact is a field the test sets. It starts as an NT 6.1 machine of
// an administrator with 4 GB, a 1024 × 768 screen at 32 bits and 96 pixels per inch. Folders by
// CSIDL come from `csidl_folders` (missing: empty); drive types from `drive_types` (missing:
// 1, no root directory). Version translation tables from `translations` by path (missing: no
// version resource); language names from `language_names`. Every query of a fact is counted
// by its name in `asked`. Lead bytes: `lead_bytes` by code page (missing: a single-byte code
// page); the system code page is `system_code_page`, 1252 at first.

#include <bitset>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "system_facts.h"

namespace runnertest {

class FakeSystemFacts : public SystemFacts {
  public:
    OsVersionFacts version{true, 6, 1, 7601, "Service Pack 1"};
    std::optional<std::uint8_t> product_type = 1;
    std::optional<std::vector<TokenGroupFacts>> groups =
        std::vector<TokenGroupFacts>{{"S-1-5-32-544", 0x7}, {"S-1-5-32-545", 0x7}};
    std::optional<AccountFacts> account = AccountFacts{"tester", "QORHOST"};
    std::string user_name = "tester9x";
    std::string computer_name = "QORHOST";
    std::uint64_t memory = 4ull << 30;
    std::map<int, int> metrics = {{0, 1024}, {1, 768}};
    std::optional<int> bits_per_pixel = 32;
    std::optional<int> pixels_per_inch = 96;
    std::string system_folder = "C:\\windows\\system32\\";
    std::string wow64_system_folder = "C:\\windows\\syswow64\\";
    std::string windows_folder = "C:\\windows\\";
    std::map<std::string, std::string> translations;
    std::map<std::uint16_t, std::string> language_names;
    std::optional<std::uint16_t> architecture = 9;
    bool vmware = false;
    bool virtual_pc = false;
    std::map<int, std::string> csidl_folders;
    std::map<std::string, unsigned> drive_types;
    std::uint32_t system_code_page = 1252;
    std::map<std::uint32_t, std::bitset<256>> lead_bytes;
    std::map<std::string, int> asked;

    OsVersionFacts OsVersion() override { return Asked("OsVersion", version); }
    std::optional<std::uint8_t> ProductType() override {
        return Asked("ProductType", product_type);
    }
    std::optional<std::vector<TokenGroupFacts>> TokenGroups() override {
        return Asked("TokenGroups", groups);
    }
    std::optional<AccountFacts> TokenAccount() override { return Asked("TokenAccount", account); }
    std::string UserName() override { return Asked("UserName", user_name); }
    std::string ComputerName() override { return Asked("ComputerName", computer_name); }
    std::uint64_t TotalPhysicalMemory() override { return Asked("TotalPhysicalMemory", memory); }
    int SystemMetric(int index) override {
        const auto found = metrics.find(index);
        return Asked("SystemMetric", found == metrics.end() ? 0 : found->second);
    }
    std::optional<int> DisplayBitsPerPixel() override {
        return Asked("DisplayBitsPerPixel", bits_per_pixel);
    }
    std::optional<int> LogicalPixelsPerInch() override {
        return Asked("LogicalPixelsPerInch", pixels_per_inch);
    }
    std::string SystemFolder() override { return Asked("SystemFolder", system_folder); }
    std::string SystemWow64Folder() override {
        return Asked("SystemWow64Folder", wow64_system_folder);
    }
    std::string WindowsFolder() override { return Asked("WindowsFolder", windows_folder); }
    std::optional<std::string> VersionTranslations(const std::string& path) override {
        const auto found = translations.find(path);
        return Asked("VersionTranslations",
                     found == translations.end() ? std::optional<std::string>() : found->second);
    }
    std::string LanguageName(std::uint16_t language) override {
        const auto found = language_names.find(language);
        return Asked("LanguageName", found == language_names.end() ? std::string() : found->second);
    }
    std::optional<std::uint16_t> NativeArchitecture() override {
        return Asked("NativeArchitecture", architecture);
    }
    bool VmwareBackdoorAnswers() override { return Asked("VmwareBackdoorAnswers", vmware); }
    bool VirtualPcInstructionCompletes() override {
        return Asked("VirtualPcInstructionCompletes", virtual_pc);
    }
    std::string FolderOfCsidl(int csidl) override {
        const auto found = csidl_folders.find(csidl);
        return Asked("FolderOfCsidl", found == csidl_folders.end() ? std::string() : found->second);
    }
    unsigned DriveType(const std::string& root) override {
        const auto found = drive_types.find(root);
        return Asked("DriveType", found == drive_types.end() ? 1u : found->second);
    }

    std::bitset<256> LeadBytes(std::uint32_t code_page) override {
        const auto found = lead_bytes.find(code_page == 0 ? system_code_page : code_page);
        return Asked("LeadBytes",
                     found == lead_bytes.end() ? std::bitset<256>() : found->second);
    }

  private:
    template <typename Value>
    Value Asked(const std::string& fact, Value value) {
        ++asked[fact];
        return value;
    }
};

}  // namespace runnertest
