#include "installer_messages.h"

#include <array>

#include "engine_messages.h"

namespace {

constexpr int Prefix(MessageKey key) {
    return key.Line();
}

using Rule = InstallerMessageRule;
using enum HandlerAction;

// One row per message kind, by kind number.
constexpr std::array<Rule, 15> kRules = {{
    {kBox, Prefix("Fatal Error"), BoxIcon::kHand, 0, true},           // 0x00 fatal exit
    {kBox, Prefix("Error"), BoxIcon::kHand, 1, true},                 // 0x01 error
    {kBox, Prefix("Warning"), BoxIcon::kExclamation, 1, false},       // 0x02 warning
    {kBox, 0, BoxIcon::kQuestion, 1, false},                          // 0x03 user request
    {kAnswer, 0, BoxIcon::kNone, 1, false},                           // 0x04 information
    {kBox, Prefix("Files in Use"), BoxIcon::kExclamation, 0, false},  // 0x05 files in use
    {kAnswer, 0, BoxIcon::kNone, 0, false},                           // 0x06 resolve source
    {kBox, Prefix("Out of Disk Space"), BoxIcon::kHand, 1, false},    // 0x07 out of disk
    {kActionStart, 0, BoxIcon::kNone, 1, false},                      // 0x08 action start
    {kActionData, 0, BoxIcon::kNone, 1, false},                       // 0x09 action data
    {kProgress, 0, BoxIcon::kNone, 1, false},                         // 0x0A progress
    {kAnswer, 0, BoxIcon::kNone, 1, false},                           // 0x0B common data
    {kAnswer, 0, BoxIcon::kNone, 1, false},                           // 0x0C initialize
    {kAnswer, 0, BoxIcon::kNone, 1, false},                           // 0x0D terminate
    {kAnswer, 0, BoxIcon::kNone, 1, false},                           // 0x0E show dialog
}};

constexpr Rule kOtherKind = {kAnswer, 0, BoxIcon::kNone, 0, false};

}  // namespace

const InstallerMessageRule& RuleOfMessageKind(std::uint32_t kind) {
    return kind < kRules.size() ? kRules[kind] : kOtherKind;
}

std::uint32_t BoxFlagsOf(std::uint32_t type, BoxIcon icon) {
    return (type & 0x00FFFFFFu) | static_cast<std::uint32_t>(icon);
}

std::string BoxTextOf(std::string_view prefix, std::string_view message) {
    if (prefix.empty()) return std::string(message);
    std::string text(prefix);
    text.append("\r\r").append(message);
    return text;
}
