#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_version.h"
#include "registry_access.h"
#include "system_facts.h"

// The decisions of the system queries over the raw facts of system_facts.h: pure rules, the
// same on every machine, so that they are tested with invented facts.

// The minor version as the queries count it: on the 9x family, 4.10 with a build field of at
// least 0x040A08AE (the second edition of Windows 98) counts as 4.11.
std::uint32_t EffectiveMinor(const OsVersionFacts& version);

// "NT4", "2000", "XP", "2003", "VISTA", "95", "98", "98SE", "ME"; "UNKNOWN" for every other
// family and version (6.1 and later among them).
std::string OsName(const OsVersionFacts& version);

// The largest n from 10 down to 1 whose decimal text occurs anywhere in the service-pack text
// ("10" is looked for before "1"); 0 when none does.
int ServicePackLevel(std::string_view text);

// Whether major.minor is at least the threshold: a greater major, or the same with a minor at
// least the threshold's.
bool OsVersionAtLeast(const OsVersionFacts& version, std::uint32_t major, std::uint32_t minor);

// Whether the physical memory reaches `megabytes`, less 2 MB of tolerance.
bool MemoryAtLeast(std::uint64_t total_bytes, std::uint32_t megabytes);

// Whether an x × y screen reaches width × height, in either orientation.
bool ScreenAtLeast(int x, int y, int width, int height);

// The built-in groups of the membership test, by relative identifier.
enum class BuiltinGroup : std::uint32_t {
    kAdministrators = 544,
    kUsers = 545,
    kGuests = 546,
    kPowerUsers = 547,
};

// The group membership test: on the 9x family true for Administrators only. On the NT family
// true when the token holds S-1-5-32-R as a group that counts: enabled and not for deny only.
// (An administrator's unelevated token carries Administrators for deny only: that user does not
// have the group's rights, so the test must not answer yes.) No token: false.
bool IsGroupMember(bool nt_family, const std::optional<std::vector<TokenGroupFacts>>& groups,
                   BuiltinGroup group);

// "ADMIN", "POWER", "USER", "GUEST" for the strongest group the test finds, else "ERROR".
std::string StrongestGroup(bool nt_family,
                           const std::optional<std::vector<TokenGroupFacts>>& groups);

// The language identifier of a version resource's translation table: the first 16-bit word of
// its first entry (4 bytes: language and code page); nothing for a table shorter than an entry.
std::optional<std::uint16_t> FirstTranslationLanguage(const std::optional<std::string>& table);

// Whether the web server's "MajorVersion" and "MinorVersion" reach major.minor (major × 10 +
// minor compared); false when either is not a number.
bool WebServerAtLeast(const RegistryValueRead& major_value, const RegistryValueRead& minor_value,
                      int major, int minor);

// Whether the browser's "Version" text reaches 7.0.5730.11 (the four numbers of
// TryParseVersionText). A text that is no version counts as 0: machine data must not end the
// setup.
bool BrowserVersionAtLeast7(std::string_view version_text);

// "X86", "IA64", "AMD64" or "UNKNOWN" for a processor architecture; "X86" when unknown.
std::string ArchitectureName(std::optional<std::uint16_t> architecture);

// The text before the first ",".
std::string BeforeComma(std::string_view text);
