#include "instance_identity.h"

#include <vector>

namespace {

// The first `count` lines of a text, without their line ends; fewer when the text has fewer.
std::vector<std::string_view> FirstLines(std::string_view text, std::size_t count) {
    std::vector<std::string_view> lines;
    while (lines.size() < count && !text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace

std::optional<InstanceIdentity> ParseInstanceFile(std::string_view text) {
    const std::vector<std::string_view> lines = FirstLines(text, 3);
    if (lines.size() < 3 || !IsBracedGuid(lines[0]) || !IsBracedGuid(lines[1])) return std::nullopt;
    return InstanceIdentity{std::string(lines[0]), std::string(lines[1]), std::string(lines[2])};
}
