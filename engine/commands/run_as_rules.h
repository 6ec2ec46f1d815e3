#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The rules of Run Program As that need no system call: the command line, the environment
// block, the show command of a show-mode index and the negative codes of its failures.

// A double quote, the program, a double quote and a blank, then the arguments.
std::string RunAsCommandLine(std::string_view program, std::string_view arguments);

// The environment block of the environment lines: the text split at CR LF, each non-empty line
// ended by a zero byte, and the block ended by one more. A text without any non-empty line gives
// a block of two zero bytes (no variable at all). Nothing for an empty text: the program then
// inherits the engine's environment. A lone LF is no line break: it stays in its line.
std::optional<std::string> EnvironmentBlock(std::string_view text);

// The ShowWindow command of a show-mode index: 0 SW_SHOW, 1 SW_HIDE, 2 SW_SHOWMAXIMIZED,
// 3 SW_SHOWMINIMIZED, 4 SW_SHOWMINNOACTIVE; any other index SW_HIDE.
std::uint16_t ShowCommandOf(std::int32_t index);

// The code of a failed logon, by the Windows error: -2 ERROR_PRIVILEGE_NOT_HELD, -3
// ERROR_LOGON_FAILURE, -4 ERROR_ACCESS_DENIED, -5 any other.
std::int32_t LogonFailureCode(std::uint32_t error);

// The code of a process that could not be created: with a user -8 ERROR_PRIVILEGE_NOT_HELD,
// -9 ERROR_FILE_NOT_FOUND, -10 any other; without a user -11.
std::int32_t ProcessFailureCode(bool with_user, std::uint32_t error);

// The other negative codes.
inline constexpr std::int32_t kRunAsNoNtSystem = -1;       // a user name on a non-NT system
inline constexpr std::int32_t kRunAsStationRefused = -6;   // the window station
inline constexpr std::int32_t kRunAsDesktopRefused = -7;   // the desktop
