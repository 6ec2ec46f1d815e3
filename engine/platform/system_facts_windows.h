#pragma once

#include "system_facts.h"

// The machine facts of the system queries on Windows.
//
// - The version: GetVersionExA with OSVERSIONINFOA (RunningWindowsVersion), the product type with
//   OSVERSIONINFOEXA; both records sized with sizeof, so that the 64-bit build asks correctly.
// - Token groups: OpenThreadToken (TOKEN_QUERY, as self), the process token when the thread has
//   none (ERROR_NO_TOKEN); GetTokenInformation(TokenGroups) asked for its size first, the groups
//   read through TOKEN_GROUPS (their entries hold pointers) and named with
//   ConvertSidToStringSidA. The account: the process token (TOKEN_READ), TokenUser asked for its
//   size first, LookupAccountSidA asked for both sizes first.
// - GlobalMemoryStatus, GetSystemMetrics, CreateDCA("DISPLAY") with DeleteDC, GetDC(NULL) with
//   ReleaseDC, GetComputerNameA (room for 16 characters), GetUserNameA (261 characters).
// - Folders: GetSystemDirectoryA, GetSystemWow64DirectoryA (looked up in kernel32.dll),
//   GetWindowsDirectoryA, 260 characters each; FolderOfCsidl (shell_folders.h) with the
//   registry-view flag of the moment; GetDriveTypeA.
// - Lead bytes: IsDBCSLeadByteEx for each of the 256 bytes.
// - Version resources through ReadVersionValue (file_queries.h), VerLanguageNameA into 260
//   characters; GetNativeSystemInfo looked up in kernel32.dll (LoadLibraryA, freed again); the
//   virtual machine probes of virtual_machine_probes.h.
class WindowsSystemFacts : public SystemFacts {
  public:
    OsVersionFacts OsVersion() override;
    std::optional<std::uint8_t> ProductType() override;
    std::optional<std::vector<TokenGroupFacts>> TokenGroups() override;
    std::optional<AccountFacts> TokenAccount() override;
    std::string UserName() override;
    std::string ComputerName() override;
    std::uint64_t TotalPhysicalMemory() override;
    int SystemMetric(int index) override;
    std::optional<int> DisplayBitsPerPixel() override;
    std::optional<int> LogicalPixelsPerInch() override;
    std::string SystemFolder() override;
    std::string SystemWow64Folder() override;
    std::string WindowsFolder() override;
    std::optional<std::string> VersionTranslations(const std::string& path) override;
    std::string LanguageName(std::uint16_t language) override;
    std::optional<std::uint16_t> NativeArchitecture() override;
    bool VmwareBackdoorAnswers() override;
    bool VirtualPcInstructionCompletes() override;
    std::string FolderOfCsidl(int csidl) override;
    unsigned DriveType(const std::string& root) override;
    std::bitset<256> LeadBytes(std::uint32_t code_page) override;
};
