#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the system queries ask of the machine, as raw facts: the decisions (names, levels,
// thresholds, ranks) are made from them by system_answers.h. The platform layer gives the
// Windows facts; tests give a fake.

// GetVersionExA with an OSVERSIONINFOA record, as Windows reports it.
struct OsVersionFacts {
    bool nt_family = false;    // dwPlatformId is VER_PLATFORM_WIN32_NT
    std::uint32_t major = 0;   // dwMajorVersion
    std::uint32_t minor = 0;   // dwMinorVersion
    std::uint32_t build = 0;   // dwBuildNumber, the whole field
    std::string service_pack;  // szCSDVersion
};

// One group of the user's token: its SID as text ("S-1-5-32-544") and its attributes
// (SE_GROUP_ENABLED 0x4, SE_GROUP_USE_FOR_DENY_ONLY 0x10, ...).
struct TokenGroupFacts {
    std::string sid;
    std::uint32_t attributes = 0;
};

// The account of the process token's user, as LookupAccountSidA names it.
struct AccountFacts {
    std::string name;
    std::string domain;
};

class SystemFacts {
  public:
    virtual ~SystemFacts() = default;

    virtual OsVersionFacts OsVersion() = 0;
    // wProductType of GetVersionExA with an OSVERSIONINFOEXA record; nothing when it fails.
    virtual std::optional<std::uint8_t> ProductType() = 0;

    // The groups of the current thread's token, or of the process token when the thread has
    // none; nothing when no token can be opened or its groups cannot be read.
    virtual std::optional<std::vector<TokenGroupFacts>> TokenGroups() = 0;
    // The user of the process token; nothing on any failure.
    virtual std::optional<AccountFacts> TokenAccount() = 0;
    // GetUserNameA (the 9x family's user name); empty when it fails.
    virtual std::string UserName() = 0;
    // GetComputerNameA; empty when it fails.
    virtual std::string ComputerName() = 0;

    // dwTotalPhys of GlobalMemoryStatus.
    virtual std::uint64_t TotalPhysicalMemory() = 0;
    // GetSystemMetrics(index).
    virtual int SystemMetric(int index) = 0;
    // GetDeviceCaps(BITSPIXEL) of a display device context; nothing when none can be made.
    virtual std::optional<int> DisplayBitsPerPixel() = 0;
    // GetDeviceCaps(LOGPIXELSX) of the screen's device context; nothing when there is none.
    virtual std::optional<int> LogicalPixelsPerInch() = 0;

    // The system folder, the 32-bit system folder of 64-bit Windows (empty when there is none)
    // and the Windows folder, each with a trailing "\" (empty when the call fails).
    virtual std::string SystemFolder() = 0;
    virtual std::string SystemWow64Folder() = 0;
    virtual std::string WindowsFolder() = 0;

    // The bytes of the "\VarFileInfo\Translation" value of the file's version resource; nothing
    // when the file has no version resource or the resource no such value.
    virtual std::optional<std::string> VersionTranslations(const std::string& path) = 0;
    // VerLanguageNameA of a language identifier; empty when it fails.
    virtual std::string LanguageName(std::uint16_t language) = 0;

    // wProcessorArchitecture of GetNativeSystemInfo; nothing when kernel32 lacks the function.
    virtual std::optional<std::uint16_t> NativeArchitecture() = 0;
    // Whether the VMware backdoor answers its version request with the magic value, and whether
    // the Virtual PC guest instruction completes; false when the processor refuses either.
    virtual bool VmwareBackdoorAnswers() = 0;
    virtual bool VirtualPcInstructionCompletes() = 0;

    // The folder of a CSIDL number with a trailing "\", or empty (the engine's one rule for
    // it, shell_folders.h, with the registry-view flag of the moment).
    virtual std::string FolderOfCsidl(int csidl) = 0;
    // GetDriveTypeA of a root ("D:\").
    virtual unsigned DriveType(const std::string& root) = 0;

    // The lead bytes of the code page's double-byte characters (IsDBCSLeadByteEx for every
    // byte); code page 0 is the system code page. None for a single-byte code page.
    virtual std::bitset<256> LeadBytes(std::uint32_t code_page) = 0;
};
