/*
 * Writes the Run-key entry that starts the setup again at the next logon, and restarts the
 * computer. The shutdown privilege is enabled only on the NT family, and every step's failure is
 * ignored except in WriteRunKeyValue, which reports it as text.
 */
#include "computer_restart.h"

#include <windows.h>

#include <memory>

#include "diagnostics.h"
#include "handles.h"
#include "registry_key.h"
#include "windows_version.h"

namespace {

// SeShutdownPrivilege enabled for the process: TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY on the
// process token, one privilege with SE_PRIVILEGE_ENABLED.
void EnableShutdownPrivilege() {
    HANDLE raw = nullptr;
    // Without the token the function gives up quietly; the caller still calls ExitWindowsEx.
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw)) {
        return;
    }
    const KernelHandle token(raw);
    TOKEN_PRIVILEGES privileges{};
    if (!LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid)) {
        return;
    }
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // The result is not checked: the call can also succeed without granting the privilege.
    AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
}

}  // namespace

std::string WriteRunKeyValue(bool all_users, const std::string& name, const std::string& command) {
    RegistryKey key;
    const LONG created =
        key.Create(all_users ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, kRunKeyPath, KEY_WRITE);
    if (created != ERROR_SUCCESS) return CallFailure("RegCreateKeyExA", created);
    // size + 1 is cast to DWORD, so a size of MAXDWORD would wrap to 0; such a command is refused
    // before the call.
    if (command.size() >= MAXDWORD) return CallFailure("RegSetValueExA", ERROR_INVALID_PARAMETER);
    const LONG written = RegSetValueExA(key.get(), name.c_str(), 0, REG_SZ,
                                        reinterpret_cast<const BYTE*>(command.c_str()),
                                        static_cast<DWORD>(command.size() + 1));
    if (written != ERROR_SUCCESS) return CallFailure("RegSetValueExA", written);
    return {};
}

void RestartComputer() {
    // The token step runs only on the NT family; elsewhere ExitWindowsEx is called directly.
    if (RunningWindowsVersion().nt_family) EnableShutdownPrivilege();
    ExitWindowsEx(EWX_REBOOT, 0);
}
