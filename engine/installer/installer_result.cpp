/*
 * Reduces an installer session's outcome to the starter's answer and prepares its error text from
 * installer result codes and messages.
 */
#include "installer_result.h"

namespace {

constexpr std::uint32_t kRestartInitiated = 1641;  // ERROR_SUCCESS_REBOOT_INITIATED
constexpr std::uint32_t kRestartRequired = 3010;   // ERROR_SUCCESS_REBOOT_REQUIRED

}  // namespace

int SessionAnswerOf(const SessionResults& results) {
    // This order makes a cancel win even when an error or a restart was also flagged.
    if (results.cancelled) return kSessionCancelled;
    if (results.error) return kSessionError;
    if (results.restart) return kSessionRestart;
    return kSessionComplete;
}

InstallerCode ClassifyInstallCode(std::uint32_t code) {
    if (code == 0) return InstallerCode::kSuccess;
    if (code == kRestartRequired || code == kRestartInitiated) return InstallerCode::kRestart;
    return InstallerCode::kError;
}

std::string TrimmedSystemText(std::string_view text) {
    while (!text.empty()) {
        const unsigned char last = static_cast<unsigned char>(text.back());
        // Trimming stops at the last byte above a blank that is not a period: "File not
        // found.\r\n" becomes "File not found".
        if (last > ' ' && last != '.') break;
        text.remove_suffix(1);
    }
    return std::string(text);
}

std::string SessionErrorText(std::string_view call_text, std::string_view last_message_text,
                             std::string_view general_failure) {
    if (!call_text.empty()) return std::string(call_text);
    std::string text(last_message_text.empty() ? general_failure : last_message_text);
    const std::size_t dot = text.find('.');
    // Only a dot that is both the first and the last character is removed: "Failed. Retry." keeps
    // its final dot.
    if (dot != std::string::npos && dot + 1 == text.size()) text.pop_back();
    return text;
}
