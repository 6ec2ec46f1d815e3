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

FileVersion ParseVersionText(std::string_view text) {
    FileVersion version{};
    for (std::uint32_t& number : version) {
        if (text.empty()) break;
        const std::size_t dot = text.find('.');
        if (dot == std::string_view::npos) {
            number = static_cast<std::uint32_t>(ParseIntegerText(text).value_or(0));
            text = {};
        } else {
            number = static_cast<std::uint32_t>(IntegerOrScriptError(text.substr(0, dot)));
            text.remove_prefix(dot + 1);
        }
    }
    return version;
}

bool IsNewerVersion(const FileVersion& a, const FileVersion& b) {
    return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end());
}
