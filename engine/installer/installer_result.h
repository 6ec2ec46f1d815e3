#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The results of one installer session and how they become the starter's answer.

// The session's answer to its starter.
enum SessionAnswer : int {
    kSessionError = -1,
    kSessionCancelled = 0,
    kSessionComplete = 1,
    kSessionRestart = 2,
};

struct SessionResults {
    bool cancelled = false;
    bool error = false;
    bool restart = false;
    std::string error_text;
};

// Cancelled first, then error, restart, complete.
int SessionAnswerOf(const SessionResults& results);

// What a result code of MsiInstallProductA, MsiApplyPatchA or the removal's MsiDoActionA means:
// 0 success; 3010 and 1641 success with a restart (not for the removal, which asks the
// package's mode instead); anything else an error with the code's system text.
enum class InstallerCode { kSuccess, kRestart, kError };
InstallerCode ClassifyInstallCode(std::uint32_t code);

// A system message text as the session reports it: trailing blanks, control characters and
// periods removed.
std::string TrimmedSystemText(std::string_view text);

// The error text when the error flag is set: the text of the failing call when there is one;
// otherwise the last fatal-or-error message of the installer, or `general_failure` when there
// was none, with a single "." at its very end removed.
std::string SessionErrorText(std::string_view call_text, std::string_view last_message_text,
                             std::string_view general_failure);
