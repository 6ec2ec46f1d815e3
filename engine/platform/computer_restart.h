#pragma once

#include <string>

// The system side of the reboot commands: the resume entry that starts the setup again after a
// restart, and the restart itself.

// The key of the programs Windows starts when a user logs on, under either hive.
inline constexpr char kRunKeyPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\";

// Opens the Run key of HKEY_LOCAL_MACHINE (`all_users`) or HKEY_CURRENT_USER with KEY_WRITE,
// creating it when it is missing, and writes `command` as the REG_SZ value `name`. Empty on
// success, otherwise the failing call and its Windows error code.
std::string WriteRunKeyValue(bool all_users, const std::string& name, const std::string& command);

// On the Windows NT family, enables SeShutdownPrivilege in the process token first (each step
// may fail; the next is tried all the same); then ExitWindowsEx(EWX_REBOOT, 0). The outcome is
// not reported. Under Wine this ends every program of the prefix: tests never call it.
void RestartComputer();
