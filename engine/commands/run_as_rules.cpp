/*
 * Provides the rules of Run Program As that make no system call. They build the quoted command
 * line and turn CR LF lines into a zero-separated environment block. They also map a show-mode
 * index to a ShowWindow command and map Windows error codes to the command's negative result
 * codes.
 */
#include "run_as_rules.h"

#include <iterator>

namespace {

// The Windows error codes and show commands the rules name (winerror.h, winuser.h).
constexpr std::uint32_t kAccessDenied = 5;
constexpr std::uint32_t kFileNotFound = 2;
constexpr std::uint32_t kPrivilegeNotHeld = 1314;
constexpr std::uint32_t kLogonFailure = 1326;

constexpr std::uint16_t kHide = 0;
// By show-mode index: SW_SHOW, SW_HIDE, SW_SHOWMAXIMIZED, SW_SHOWMINIMIZED, SW_SHOWMINNOACTIVE.
constexpr std::uint16_t kShowCommands[] = {5, kHide, 3, 2, 7};

}  // namespace

std::string RunAsCommandLine(std::string_view program, std::string_view arguments) {
    std::string line;
    // Three extra bytes hold the two quotes and the blank. For program a.exe with empty arguments
    // the line is the quoted name followed by a trailing blank.
    line.reserve(program.size() + arguments.size() + 3);
    line += '"';
    line += program;
    line += "\" ";
    line += arguments;
    return line;
}

std::optional<std::string> EnvironmentBlock(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::string block;
    block.reserve(text.size() + 2);
    while (!text.empty()) {
        // Example: "A=1\r\n\r\nB=2" gives A=1, a zero, B=2, a zero, then the final zero; the empty
        // middle line is skipped.
        const std::size_t end = text.find("\r\n");
        const std::string_view line = text.substr(0, end);
        if (!line.empty()) {
            block += line;
            block += '\0';
        }
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
    }
    // The block ends with an empty string; without any variable that is two zero bytes.
    block += '\0';
    // A size of 1 means no line was kept, so a second zero makes the empty block.
    if (block.size() == 1) block += '\0';
    return block;
}

std::uint16_t ShowCommandOf(std::int32_t index) {
    // An index outside the table, such as 5 or -1, falls back to hiding the window.
    if (index < 0 || index >= static_cast<std::int32_t>(std::size(kShowCommands))) return kHide;
    return kShowCommands[index];
}

std::int32_t LogonFailureCode(std::uint32_t error) {
    switch (error) {
        case kPrivilegeNotHeld:
            return -2;
        case kLogonFailure:
            return -3;
        case kAccessDenied:
            return -4;
        default:
            return -5;
    }
}

std::int32_t ProcessFailureCode(bool with_user, std::uint32_t error) {
    // Without a user the error code is not looked at.
    if (!with_user) return -11;
    switch (error) {
        case kPrivilegeNotHeld:
            return -8;
        case kFileNotFound:
            return -9;
        default:
            return -10;
    }
}
