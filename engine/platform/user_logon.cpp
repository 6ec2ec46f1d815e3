#include "user_logon.h"

#include <aclapi.h>

#include <type_traits>
#include <utility>
#include <vector>

#include "handles.h"

namespace {

struct StationCloser {
    void operator()(HWINSTA station) const { CloseWindowStation(station); }
};
struct DesktopCloser {
    void operator()(HDESK desktop) const { CloseDesktop(desktop); }
};

// The rights the object is opened with: enough to read and replace its DACL.
constexpr DWORD kDaclRights = READ_CONTROL | WRITE_DAC;

// The logon SID of the token (the group with SE_GROUP_LOGON_ID), copied; empty when it has none.
std::vector<BYTE> LogonSid(HANDLE token) {
    DWORD size = 0;
    GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
    if (size == 0) return {};
    std::vector<BYTE> buffer(size);
    if (!GetTokenInformation(token, TokenGroups, buffer.data(), size, &size)) return {};
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    for (DWORD i = 0; i < groups->GroupCount; ++i) {
        const SID_AND_ATTRIBUTES& group = groups->Groups[i];
        if ((group.Attributes & SE_GROUP_LOGON_ID) != SE_GROUP_LOGON_ID) continue;
        const DWORD length = GetLengthSid(group.Sid);
        std::vector<BYTE> sid(length);
        if (!CopySid(length, sid.data(), group.Sid)) return {};
        return sid;
    }
    return {};
}

// An entry added to the DACL of an object that this grant holds open. The DACL read before the
// change is kept (with the security descriptor that holds it) and written back by Revoke().
template <typename Handle, typename Closer>
class DaclGrant : public ObjectAccessGrant {
  public:
    DaclGrant(Handle object, LocalMemory before, PACL before_dacl)
        : object_(object), before_(std::move(before)), before_dacl_(before_dacl) {}
    void Revoke() override {
        if (!before_dacl_) return;
        SetSecurityInfo(object_.get(), SE_WINDOW_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, before_dacl_, nullptr);
        before_dacl_ = nullptr;
    }

  private:
    std::unique_ptr<std::remove_pointer_t<Handle>, Closer> object_;
    LocalMemory before_;
    PACL before_dacl_;  // inside before_; null when nothing was changed
};

// Adds the entry for the SID to the object's DACL: the grant, or nothing on failure.
template <typename Handle, typename Closer>
std::unique_ptr<ObjectAccessGrant> GrantOn(Handle object, const std::vector<BYTE>& sid) {
    if (!object) return nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(object, SE_WINDOW_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                        &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        Closer()(object);
        return nullptr;
    }
    LocalMemory before(descriptor);
    // A NULL DACL already grants everyone access: nothing to add, nothing to undo.
    if (!dacl) return std::make_unique<DaclGrant<Handle, Closer>>(object, nullptr, nullptr);
    EXPLICIT_ACCESSA entry{};
    entry.grfAccessPermissions = GENERIC_ALL;
    entry.grfAccessMode = GRANT_ACCESS;
    entry.grfInheritance = NO_INHERITANCE;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entry.Trustee.TrusteeType = TRUSTEE_IS_USER;
    entry.Trustee.ptstrName = reinterpret_cast<LPSTR>(const_cast<BYTE*>(sid.data()));
    PACL widened = nullptr;
    if (SetEntriesInAclA(1, &entry, dacl, &widened) != ERROR_SUCCESS) {
        Closer()(object);
        return nullptr;
    }
    const LocalMemory widened_owner(widened);
    if (SetSecurityInfo(object, SE_WINDOW_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                        widened, nullptr) != ERROR_SUCCESS) {
        Closer()(object);
        return nullptr;
    }
    return std::make_unique<DaclGrant<Handle, Closer>>(object, std::move(before), dacl);
}

}  // namespace

FileHandle WindowsUserLogon::Logon(const std::string& user, const std::string& domain,
                                   const std::string& password, DWORD& error) {
    HANDLE token = nullptr;
    if (!LogonUserA(user.c_str(), domain.c_str(), password.c_str(), LOGON32_LOGON_INTERACTIVE,
                    LOGON32_PROVIDER_DEFAULT, &token)) {
        error = GetLastError();
        return nullptr;
    }
    error = 0;
    return FileHandle(token);
}

std::unique_ptr<ObjectAccessGrant> WindowsUserLogon::GrantAccess(UserObject kind,
                                                                 const std::string& name,
                                                                 HANDLE token) {
    const std::vector<BYTE> sid = LogonSid(token);
    if (sid.empty()) return nullptr;
    if (kind == UserObject::kWindowStation) {
        return GrantOn<HWINSTA, StationCloser>(OpenWindowStationA(name.c_str(), FALSE, kDaclRights),
                                               sid);
    }
    return GrantOn<HDESK, DesktopCloser>(OpenDesktopA(name.c_str(), 0, FALSE, kDaclRights), sid);
}

DWORD WindowsUserLogon::StartProcess(HANDLE token, std::string& command_line, DWORD flags,
                                     void* environment, STARTUPINFOA& startup,
                                     PROCESS_INFORMATION& process) {
    if (CreateProcessAsUserA(token, nullptr, command_line.data(), nullptr, nullptr, FALSE, flags,
                             environment, nullptr, &startup, &process)) {
        return 0;
    }
    return GetLastError();
}
