#pragma once

#include <windows.h>

#include <aclapi.h>

#include <functional>
#include <optional>
#include <string>

#include "server_access.h"

// The shares, access lists and accounts of the server commands on Windows.
//
// Shares go through netapi32 with the texts as UTF-16 from the system code page: NetShareAdd at
// level 2 (SHARE_INFO_2: type STYPE_DISKTREE, permissions 0xFF, unlimited uses, an empty
// password) and NetShareDel, on the named server or on this computer for an empty name. Access
// lists are read with GetNamedSecurityInfoA and written with SetNamedSecurityInfoA
// (DACL_SECURITY_INFORMATION), as SE_FILE_OBJECT, SE_LMSHARE, SE_SERVICE, SE_PRINTER or, for a
// registry key, SE_REGISTRY_WOW64_64KEY while the registry-view flag of the moment
// (registry_view.h) asks for the 64-bit view and SE_REGISTRY_KEY otherwise (the 32-bit view
// flag is only set in a 32-bit process, whose own view it is). Entries are written back as they
// were read; added entries are access-allowed entries built from their SID text. Accounts are
// looked up with LookupAccountNameA (the sizes asked first) and the process token's user.
// Failures are diagnostic lines naming the call and its error code.

// The share functions, replaceable by a test double (Wine's netapi32 only has stubs).
struct ShareCalls {
    std::function<DWORD(LPWSTR server, DWORD level, LPBYTE buffer, LPDWORD parameter_error)> add;
    std::function<DWORD(LPWSTR server, LPWSTR name, DWORD reserved)> remove;
};
ShareCalls SystemShareCalls();

// The security functions, replaceable by a test double: `get` gives the object's DACL (null:
// no list) and the block to free with LocalFree, as GetNamedSecurityInfoA with
// DACL_SECURITY_INFORMATION does; `set` writes a DACL (null: no list).
struct SecurityCalls {
    std::function<DWORD(const std::string& name, SE_OBJECT_TYPE type, PACL* dacl,
                        PSECURITY_DESCRIPTOR* descriptor)>
        get;
    std::function<DWORD(const std::string& name, SE_OBJECT_TYPE type, PACL dacl)> set;
};
SecurityCalls SystemSecurityCalls();

// The entries of a DACL (null: no list), or nothing when an entry is damaged.
std::optional<AccessList> AccessListOfAcl(const ACL* dacl);

// SE_REGISTRY_WOW64_64KEY, which MinGW's headers do not name.
inline constexpr SE_OBJECT_TYPE kRegistryWow64Key64 = static_cast<SE_OBJECT_TYPE>(13);

class WindowsServerAccess : public ServerAccess {
  public:
    WindowsServerAccess() : WindowsServerAccess(SystemShareCalls(), SystemSecurityCalls()) {}
    WindowsServerAccess(ShareCalls shares, SecurityCalls security);

    void CreateShare(const ShareRequest& request) override;
    void DeleteShare(const std::string& server, const std::string& name) override;
    std::optional<AccessList> ReadAccessList(const std::string& name,
                                             SecurityObjectKind kind) override;
    bool WriteAccessList(const std::string& name, SecurityObjectKind kind,
                         const AccessList& list) override;
    std::optional<std::string> LookUpAccount(const std::string& name) override;
    std::optional<std::string> ProcessUser() override;
    void Log(std::string_view line) override;

  private:
    ShareCalls shares_;
    SecurityCalls security_;
};
