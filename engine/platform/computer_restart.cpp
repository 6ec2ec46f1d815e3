#include "computer_restart.h"

#include <windows.h>

#include <memory>

#include "registry_key.h"
#include "windows_version.h"

namespace {

struct CloseKernelHandle {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using TokenHandle = std::unique_ptr<void, CloseKernelHandle>;

std::string Failure(const char* call, LONG error) {
    return std::string(call) + " failed (error " + std::to_string(error) + ")";
}

// SeShutdownPrivilege enabled for the process: TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY on the
// process token, one privilege with SE_PRIVILEGE_ENABLED.
void EnableShutdownPrivilege() {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw)) {
        return;
    }
    const TokenHandle token(raw);
    TOKEN_PRIVILEGES privileges{};
    if (!LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid)) {
        return;
    }
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
}

}  // namespace

std::string WriteRunKeyValue(bool all_users, const std::string& name, const std::string& command) {
    RegistryKey key;
    const LONG created =
        key.Create(all_users ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, kRunKeyPath, KEY_WRITE);
    if (created != ERROR_SUCCESS) return Failure("RegCreateKeyExA", created);
    if (command.size() >= MAXDWORD) return Failure("RegSetValueExA", ERROR_INVALID_PARAMETER);
    const LONG written = RegSetValueExA(key.get(), name.c_str(), 0, REG_SZ,
                                        reinterpret_cast<const BYTE*>(command.c_str()),
                                        static_cast<DWORD>(command.size() + 1));
    if (written != ERROR_SUCCESS) return Failure("RegSetValueExA", written);
    return {};
}

void RestartComputer() {
    if (RunningWindowsVersion().nt_family) EnableShutdownPrivilege();
    ExitWindowsEx(EWX_REBOOT, 0);
}
