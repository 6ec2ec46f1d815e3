/*
 * Turns raw system facts into the answers that the system queries give: OS names and version
 * comparisons, service-pack levels, memory and screen thresholds, built-in group membership, and
 * the web-server and browser version checks. Every function depends only on its arguments. OsName
 * and OsVersionAtLeast share EffectiveMinor, so the second edition of Windows 98 counts as 4.11
 * for both. StrongestGroup ranks groups by asking IsGroupMember in kGroupRanks order.
 */
#include "system_answers.h"

#include <algorithm>
#include <array>

#include "integer_text.h"

namespace {

// The build field from which 4.10 of the 9x family is the second edition of Windows 98.
constexpr std::uint32_t kSecondEditionBuild = 0x040A08AE;

// Attribute bits of a token group; IsGroupMember needs the first set and the second clear.
constexpr std::uint32_t kGroupEnabled = 0x00000004;         // SE_GROUP_ENABLED
constexpr std::uint32_t kGroupUseForDenyOnly = 0x00000010;  // SE_GROUP_USE_FOR_DENY_ONLY

struct OsNameRow {
    bool nt_family;
    std::uint32_t major;
    // Rows are matched against EffectiveMinor, so the "98SE" row holds 11, a minor the system
    // itself never reports for that edition.
    std::uint32_t minor;  // the effective minor
    const char* name;
};
constexpr OsNameRow kOsNames[] = {
    {true, 4, 0, "NT4"},  {true, 5, 0, "2000"},   {true, 5, 1, "XP"},
    {true, 5, 2, "2003"}, {true, 6, 0, "VISTA"},  {false, 4, 0, "95"},
    {false, 4, 10, "98"}, {false, 4, 11, "98SE"}, {false, 4, 90, "ME"},
};

struct GroupWord {
    BuiltinGroup group;
    const char* word;
};
// The order is the rank and the first match wins: a user in both Administrators and Users answers
// "ADMIN".
constexpr GroupWord kGroupRanks[] = {
    {BuiltinGroup::kAdministrators, "ADMIN"},
    {BuiltinGroup::kPowerUsers, "POWER"},
    {BuiltinGroup::kUsers, "USER"},
    {BuiltinGroup::kGuests, "GUEST"},
};

constexpr FileVersion kBrowserThreshold = {7, 0, 5730, 11};

// A number only when the value is of number kind and its text parses; a text value "6" counts as
// no number.
std::optional<std::int32_t> NumberOf(const RegistryValueRead& value) {
    if (value.kind != RegistryValueKind::kNumber) return std::nullopt;
    return ParseIntegerText(value.text);
}

}  // namespace

std::uint32_t EffectiveMinor(const OsVersionFacts& version) {
    // Only the 9x family at 4.10 is promoted; an NT 4.10, or a 9x 4.10 with a smaller build field,
    // keeps minor 10.
    if (!version.nt_family && version.major == 4 && version.minor == 10 &&
        version.build >= kSecondEditionBuild) {
        return 11;
    }
    return version.minor;
}

std::string OsName(const OsVersionFacts& version) {
    const std::uint32_t minor = EffectiveMinor(version);
    // The first row matching family, major and effective minor wins; NT 6.1 matches no row and
    // answers "UNKNOWN".
    for (const OsNameRow& row : kOsNames) {
        if (row.nt_family == version.nt_family && row.major == version.major &&
            row.minor == minor) {
            return row.name;
        }
    }
    return "UNKNOWN";
}

int ServicePackLevel(std::string_view text) {
    // Searching from 10 downward makes "Service Pack 10" answer 10 rather than 1; "Service Pack 2"
    // answers 2.
    for (int level = 10; level >= 1; --level) {
        if (text.find(std::to_string(level)) != std::string_view::npos) return level;
    }
    return 0;
}

bool OsVersionAtLeast(const OsVersionFacts& version, std::uint32_t major, std::uint32_t minor) {
    // The family is not compared. Example: threshold 4.11 against a promoted 9x 4.10 gives 11 >=
    // 11, true; 5.0 against 4.90 is true because the major alone is greater.
    return version.major > major || (version.major == major && EffectiveMinor(version) >= minor);
}

bool MemoryAtLeast(std::uint64_t total_bytes, std::uint32_t megabytes) {
    // The 2 MB is taken off before scaling: 64 becomes 62 × 1048576 = 65011712 bytes, which is
    // enough. The 64-bit arithmetic keeps 2048 MB from overflowing.
    return (std::uint64_t{megabytes} - 2) * 1048576u <= total_bytes;
}

bool ScreenAtLeast(int x, int y, int width, int height) {
    // A 768 × 1024 portrait screen reaches 1024 × 768 through the second test.
    return (x >= width && y >= height) || (y >= width && x >= height);
}

bool IsGroupMember(bool nt_family, const std::optional<std::vector<TokenGroupFacts>>& groups,
                   BuiltinGroup group) {
    // On the 9x family the token groups are never looked at.
    if (!nt_family) return group == BuiltinGroup::kAdministrators;
    if (!groups) return false;
    // The SID comes from the group's relative identifier: kPowerUsers gives "S-1-5-32-547".
    const std::string sid = "S-1-5-32-" + std::to_string(static_cast<std::uint32_t>(group));
    return std::any_of(groups->begin(), groups->end(), [&sid](const TokenGroupFacts& held) {
        return held.sid == sid && (held.attributes & kGroupEnabled) != 0 &&
               (held.attributes & kGroupUseForDenyOnly) == 0;
    });
}

std::string StrongestGroup(bool nt_family,
                           const std::optional<std::vector<TokenGroupFacts>>& groups) {
    for (const GroupWord& rank : kGroupRanks) {
        if (IsGroupMember(nt_family, groups, rank.group)) return rank.word;
    }
    // No ranked group held, or no token on the NT family, gives "ERROR".
    return "ERROR";
}

std::optional<std::uint16_t> FirstTranslationLanguage(const std::optional<std::string>& table) {
    // A 4-byte entry is needed. The language word is little-endian: bytes 0x07 0x04 give 0x0407.
    if (!table || table->size() < 4) return std::nullopt;
    const auto low = static_cast<unsigned char>((*table)[0]);
    const auto high = static_cast<unsigned char>((*table)[1]);
    return static_cast<std::uint16_t>(low | (high << 8));
}

bool WebServerAtLeast(const RegistryValueRead& major_value, const RegistryValueRead& minor_value,
                      int major, int minor) {
    const std::optional<std::int32_t> installed_major = NumberOf(major_value);
    const std::optional<std::int32_t> installed_minor = NumberOf(minor_value);
    if (!installed_major || !installed_minor) return false;
    // Example: installed 5.1 gives 51, which reaches a wanted 5.0 (50). The installed side is
    // widened to 64 bits so that a large registry number times 10 cannot overflow.
    return std::int64_t{*installed_major} * 10 + *installed_minor >= major * 10 + minor;
}

bool BrowserVersionAtLeast7(std::string_view version_text) {
    // Text that parses as no version becomes the default FileVersion and so falls short of the
    // threshold.
    const FileVersion version = TryParseVersionText(version_text).value_or(FileVersion{});
    // Not older than the threshold: exactly 7.0.5730.11 answers true.
    return !IsNewerVersion(kBrowserThreshold, version);
}

std::string ArchitectureName(std::optional<std::uint16_t> architecture) {
    // An absent architecture answers "X86", the same as code 0; any code other than 0, 6 and 9
    // answers "UNKNOWN".
    if (!architecture) return "X86";
    switch (*architecture) {
        case 0:
            return "X86";
        case 6:
            return "IA64";
        case 9:
            return "AMD64";
        default:
            return "UNKNOWN";
    }
}

std::string BeforeComma(std::string_view text) {
    // With no comma, find gives npos and the whole text is kept.
    return std::string(text.substr(0, text.find(',')));
}
