/*
 * Converts between file versions and their dotted text, and compares two versions. ReadVersion
 * does the parsing for ParseVersionText, which raises through IntegerOrScriptError on a bad
 * number, and for TryParseVersionText, which returns nothing instead.
 */
#include "file_version.h"

#include <algorithm>
#include <optional>

#include "command_parameters.h"
#include "integer_text.h"

std::string VersionText(const FileVersion& version) {
    std::string text;
    for (std::size_t i = 0; i < version.size(); ++i) {
        if (i != 0) text += '.';
        text += std::to_string(version[i]);
    }
    return text;
}

namespace {

// The four numbers of a version text, or the number before a "." that is no integer.
struct VersionReading {
    FileVersion version{};
    std::optional<std::string_view> bad_number;
};

VersionReading ReadVersion(std::string_view text) {
    VersionReading reading;
    for (std::uint32_t& number : reading.version) {
        if (text.empty()) break;
        const std::size_t dot = text.find('.');
        if (dot == std::string_view::npos) {
            number = static_cast<std::uint32_t>(ParseIntegerText(text).value_or(0));
            text = {};
        } else {
            const std::optional<std::int32_t> before = ParseIntegerText(text.substr(0, dot));
            if (!before) {
                reading.bad_number = text.substr(0, dot);
                return reading;
            }
            number = static_cast<std::uint32_t>(*before);
            text.remove_prefix(dot + 1);
        }
    }
    return reading;
}

}  // namespace

FileVersion ParseVersionText(std::string_view text) {
    const VersionReading reading = ReadVersion(text);
    if (reading.bad_number) IntegerOrScriptError(*reading.bad_number);
    return reading.version;
}

std::optional<FileVersion> TryParseVersionText(std::string_view text) {
    const VersionReading reading = ReadVersion(text);
    if (reading.bad_number) return std::nullopt;
    return reading.version;
}

bool IsNewerVersion(const FileVersion& a, const FileVersion& b) {
    // True only when b sorts strictly before a, so equal versions are not newer.
    return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end());
}
