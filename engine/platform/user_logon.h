#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "handles.h"

// The calls of Run Program As that act for another user, as a thin seam: LogonUserA, the access
// of the new logon to the window station and the desktop, and CreateProcessAsUserA. Tests put a
// double in its place (a logon needs a second account, which a test prefix does not have).
//
// Access is granted by adding an entry for the logon's SID to the object's existing DACL, never
// by replacing the DACL with a NULL one (which would open the station and the desktop to every
// process of the computer for good). An object whose DACL is already NULL is left as it is.

// An access entry added to a window station's or desktop's DACL. Revoke() puts the DACL back
// as it was; destroying the grant without Revoke() leaves the entry (the program it was made
// for may still be running).
class ObjectAccessGrant {
  public:
    virtual ~ObjectAccessGrant() = default;
    virtual void Revoke() = 0;
};

enum class UserObject : std::uint8_t { kWindowStation, kDesktop };

class UserLogon {
  public:
    virtual ~UserLogon() = default;

    // LogonUserA(user, domain, password, LOGON32_LOGON_INTERACTIVE, LOGON32_PROVIDER_DEFAULT):
    // the token, or an empty owner with the Windows error in `error`.
    virtual FileHandle Logon(const std::string& user, const std::string& domain,
                                 const std::string& password, DWORD& error) = 0;

    // Opens the window station or desktop of that name and grants the token's logon SID full
    // access to it: the grant, or nothing when the object cannot be opened or changed.
    virtual std::unique_ptr<ObjectAccessGrant> GrantAccess(UserObject kind,
                                                           const std::string& name,
                                                           HANDLE token) = 0;

    // CreateProcessAsUserA(token, no application name, command line, no security attributes,
    // no inherited handles, flags, environment, no current folder): 0, or the Windows error.
    virtual DWORD StartProcess(HANDLE token, std::string& command_line, DWORD flags,
                               void* environment, STARTUPINFOA& startup,
                                      PROCESS_INFORMATION& process) = 0;
};

// The seam over the real calls.
class WindowsUserLogon : public UserLogon {
  public:
    FileHandle Logon(const std::string& user, const std::string& domain,
                         const std::string& password, DWORD& error) override;
    std::unique_ptr<ObjectAccessGrant> GrantAccess(UserObject kind, const std::string& name,
                                                   HANDLE token) override;
    DWORD StartProcess(HANDLE token, std::string& command_line, DWORD flags,
                       void* environment, STARTUPINFOA& startup,
                              PROCESS_INFORMATION& process) override;
};
