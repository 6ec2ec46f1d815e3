/*
 * Creates and deletes network shares, reads and writes the discretionary access lists of files,
 * shares, services, printers and registry keys, and gives account and process-user SIDs as text.
 * Share and security calls go through the ShareCalls and SecurityCalls tables handed to
 * WindowsServerAccess; SystemShareCalls and SystemSecurityCalls fill these with the Net and
 * named-security functions. Reading walks a DACL into an AccessList, keeping each entry's raw
 * bytes and, for allowed and denied entries, its SID as text. Writing rebuilds an ACL from those
 * bytes, or from type, flags, mask and SID for entries without bytes. Failures become diagnostic
 * lines.
 */
#include "server_access_windows.h"

#include <lm.h>
#include <sddl.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "handles.h"
#include "locale_text.h"
#include "registry_view.h"

namespace {

// The permissions word of a new share: every access bit of the share level. MinGW's ACCESS_ALL
// leaves out the highest bit, so the value is written out.
constexpr DWORD kSharePermissions = 0xFF;
// The largest ACL: its size is a 16-bit count of bytes, kept a multiple of 4.
constexpr std::size_t kLargestAcl = 0xFFFC;
// The entry types of directory objects, which need the ACL revision of directory objects.
constexpr BYTE kFirstObjectType = 0x05;
constexpr BYTE kLastObjectType = 0x08;
// A SID without sub-authorities: its revision, count and authority.
constexpr std::size_t kSmallestSid = 8;

// Maps each kind to the object type given to the named-security calls; registry keys leave the
// switch to choose their view below.
SE_OBJECT_TYPE ObjectType(SecurityObjectKind kind) {
    switch (kind) {
        case SecurityObjectKind::kFile:
            return SE_FILE_OBJECT;
        case SecurityObjectKind::kShare:
            return SE_LMSHARE;
        case SecurityObjectKind::kService:
            return SE_SERVICE;
        case SecurityObjectKind::kPrinter:
            return SE_PRINTER;
        case SecurityObjectKind::kRegistryKey:
            break;
    }
    // The view flag is only set under WOW64, in a 32-bit process, whose own view is the 32-bit
    // one: SE_REGISTRY_KEY reaches it as SE_REGISTRY_WOW64_32KEY would (which Wine answers
    // without a list and ignores when written).
    return RegistryViewFlag() == KEY_WOW64_64KEY ? kRegistryWow64Key64 : SE_REGISTRY_KEY;
}

// The system-allocated text is held by LocalMemory until it has been copied into the returned
// string.
std::optional<std::string> SidText(PSID sid) {
    char* text = nullptr;
    if (!ConvertSidToStringSidA(sid, &text)) return std::nullopt;
    const LocalMemory owned(text);
    return std::string(text);
}

// The bytes of an entry that a grant added: its header, mask and SID.
std::optional<std::string> EntryBytes(const AccessEntry& entry) {
    PSID sid = nullptr;
    if (!ConvertStringSidToSidA(entry.sid.c_str(), &sid)) return std::nullopt;
    const LocalMemory owned(sid);
    const DWORD sid_length = GetLengthSid(sid);
    // Header, mask and SID in that order; for example, a 12-byte SID gives 4 + 4 + 12 = 20 bytes.
    const std::size_t size = sizeof(ACE_HEADER) + sizeof(ACCESS_MASK) + sid_length;
    ACE_HEADER header{};
    header.AceType = entry.type;
    header.AceFlags = entry.flags;
    header.AceSize = static_cast<WORD>(size);
    const ACCESS_MASK mask = entry.mask;
    std::string bytes(size, '\0');
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header, &mask, sizeof mask);
    std::memcpy(bytes.data() + sizeof header + sizeof mask, sid, sid_length);
    return bytes;
}

// The ACL of a present list in DWORD-aligned storage, or nothing when an entry cannot be built
// or the list is too large.
std::optional<std::vector<DWORD>> BuildAcl(const AccessList& list, std::string& fault) {
    std::vector<std::string> entries;
    std::size_t size = sizeof(ACL);
    BYTE revision = ACL_REVISION;
    for (const AccessEntry& entry : list.entries) {
        std::optional<std::string> bytes =
            entry.bytes.empty() ? EntryBytes(entry) : std::optional<std::string>(entry.bytes);
        if (!bytes) {
            fault = "the SID \"" + entry.sid + "\" is not valid";
            return std::nullopt;
        }
        // A single object-type entry raises the revision of the whole list, which is then used for
        // InitializeAcl and for every AddAce.
        if (entry.type >= kFirstObjectType && entry.type <= kLastObjectType) {
            revision = ACL_REVISION_DS;
        }
        size += bytes->size();
        entries.push_back(std::move(*bytes));
    }
    // For example, three 20-byte entries give 8 + 60 = 68 bytes, well within the limit.
    if (size > kLargestAcl) {
        fault = "the list would take " + std::to_string(size) + " bytes";
        return std::nullopt;
    }
    // Rounded up to whole DWORDs so the ACL is aligned; 68 bytes takes 17 DWORDs.
    std::vector<DWORD> storage((size + sizeof(DWORD) - 1) / sizeof(DWORD));
    auto* acl = reinterpret_cast<PACL>(storage.data());
    if (!InitializeAcl(acl, static_cast<DWORD>(size), revision)) {
        fault = CallFailure("InitializeAcl", GetLastError());
        return std::nullopt;
    }
    for (std::string& bytes : entries) {
        // MAXDWORD appends each entry after the previous one, so the list keeps the order of its
        // entries.
        if (!AddAce(acl, revision, MAXDWORD, bytes.data(), static_cast<DWORD>(bytes.size()))) {
            fault = CallFailure("AddAce", GetLastError());
            return std::nullopt;
        }
    }
    return storage;
}

}  // namespace

// Tables of the system functions; WindowsServerAccess calls only through the tables it was given.
ShareCalls SystemShareCalls() {
    return {
        [](LPWSTR server, DWORD level, LPBYTE buffer, LPDWORD parameter_error) {
            return NetShareAdd(server, level, buffer, parameter_error);
        },
        [](LPWSTR server, LPWSTR name, DWORD reserved) {
            return NetShareDel(server, name, reserved);
        },
    };
}

SecurityCalls SystemSecurityCalls() {
    return {
        [](const std::string& name, SE_OBJECT_TYPE type, PACL* dacl,
           PSECURITY_DESCRIPTOR* descriptor) {
            return GetNamedSecurityInfoA(name.c_str(), type, DACL_SECURITY_INFORMATION, nullptr,
                                         nullptr, dacl, nullptr, descriptor);
        },
        [](const std::string& name, SE_OBJECT_TYPE type, PACL dacl) {
            // A copy is made because SetNamedSecurityInfoA takes a non-const name.
            std::string writable = name;
            return SetNamedSecurityInfoA(writable.data(), type, DACL_SECURITY_INFORMATION, nullptr,
                                         nullptr, dacl, nullptr);
        },
    };
}

// A null DACL gives an empty list with present left false, which WriteAccessList writes back as a
// null DACL.
std::optional<AccessList> AccessListOfAcl(const ACL* dacl) {
    AccessList list;
    if (!dacl) return list;
    list.present = true;
    const auto* base = reinterpret_cast<const BYTE*>(dacl);
    const std::size_t size = dacl->AclSize;
    std::size_t offset = sizeof(ACL);
    // Each entry is checked against AclSize before it is read. A header or entry that runs past
    // the end, or an AceSize smaller than header plus mask, makes the whole list unreadable rather
    // than partly read.
    for (WORD index = 0; index < dacl->AceCount; ++index) {
        ACE_HEADER header{};
        if (offset + sizeof header > size) return std::nullopt;
        std::memcpy(&header, base + offset, sizeof header);
        if (header.AceSize < sizeof header + sizeof(ACCESS_MASK) ||
            offset + header.AceSize > size) {
            return std::nullopt;
        }
        AccessEntry entry;
        entry.type = header.AceType;
        entry.flags = header.AceFlags;
        // Copied rather than read in place, since an entry's offset need not be DWORD-aligned.
        std::memcpy(&entry.mask, base + offset + sizeof header, sizeof entry.mask);
        entry.bytes.assign(reinterpret_cast<const char*>(base + offset), header.AceSize);
        // Only allowed and denied entries have their SID turned into text; other types keep their
        // bytes, mask and flags with an empty SID.
        if (entry.type == kAccessAllowedType || entry.type == kAccessDeniedType) {
            const std::size_t sid_offset = sizeof header + sizeof(ACCESS_MASK);
            const std::size_t room = header.AceSize - sid_offset;
            // The SID is copied into aligned storage before the system looks at it.
            std::vector<DWORD> sid((room + sizeof(DWORD) - 1) / sizeof(DWORD));
            std::memcpy(sid.data(), entry.bytes.data() + sid_offset, room);
            // The SID needs at least 8 bytes, must be valid, and must fit in the room left in the
            // entry; for example, an AceSize of 20 leaves 12 bytes, enough for a SID with one
            // sub-authority.
            if (room < kSmallestSid || !IsValidSid(sid.data()) || GetLengthSid(sid.data()) > room) {
                return std::nullopt;
            }
            std::optional<std::string> text = SidText(sid.data());
            if (!text) return std::nullopt;
            entry.sid = std::move(*text);
        }
        list.entries.push_back(std::move(entry));
        // Entries follow one another directly, so AceSize alone gives the next offset.
        offset += header.AceSize;
    }
    return list;
}

WindowsServerAccess::WindowsServerAccess(ShareCalls shares, SecurityCalls security)
    : shares_(std::move(shares)), security_(std::move(security)) {}

void WindowsServerAccess::CreateShare(const ShareRequest& request) {
    // SHARE_INFO_2 points into these UTF-16 strings, so they must outlive the NetShareAdd call
    // below.
    std::u16string server = AnsiToUtf16(request.server);
    std::u16string name = AnsiToUtf16(request.name);
    std::u16string remark = AnsiToUtf16(request.remark);
    std::u16string path = AnsiToUtf16(request.path);
    std::u16string password;
    SHARE_INFO_2 info{};
    info.shi2_netname = reinterpret_cast<LPWSTR>(name.data());
    info.shi2_type = STYPE_DISKTREE;
    info.shi2_remark = reinterpret_cast<LPWSTR>(remark.data());
    info.shi2_permissions = kSharePermissions;
    info.shi2_max_uses = SHI_USES_UNLIMITED;
    info.shi2_current_uses = 0;
    info.shi2_path = reinterpret_cast<LPWSTR>(path.data());
    info.shi2_passwd = reinterpret_cast<LPWSTR>(password.data());
    DWORD parameter_error = 0;
    const DWORD result =
        shares_.add(server.empty() ? nullptr : reinterpret_cast<LPWSTR>(server.data()), 2,
                    reinterpret_cast<LPBYTE>(&info), &parameter_error);
    if (result != NERR_Success) {
        // parameter_error is added as NetShareAdd left it, so it stays 0 when the call did not set
        // it.
        Log("Create Share of \"" + request.name + "\": " + CallFailure("NetShareAdd", result) +
            ", parameter " + std::to_string(parameter_error));
    }
}

void WindowsServerAccess::DeleteShare(const std::string& server, const std::string& name) {
    std::u16string wide_server = AnsiToUtf16(server);
    std::u16string wide_name = AnsiToUtf16(name);
    const DWORD result =
        shares_.remove(wide_server.empty() ? nullptr : reinterpret_cast<LPWSTR>(wide_server.data()),
                       reinterpret_cast<LPWSTR>(wide_name.data()), 0);
    if (result != NERR_Success) {
        Log("Delete Share of \"" + name + "\": " + CallFailure("NetShareDel", result));
    }
}

std::optional<AccessList> WindowsServerAccess::ReadAccessList(const std::string& name,
                                                              SecurityObjectKind kind) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD result = security_.get(name, ObjectType(kind), &dacl, &descriptor);
    // The descriptor is owned before the result is checked, so it is released on both paths; dacl
    // points into it and is read in full before then.
    const LocalMemory owned(descriptor);
    if (result != ERROR_SUCCESS) {
        Log("reading the access list of \"" + name +
            "\": " + CallFailure("GetNamedSecurityInfoA", result));
        return std::nullopt;
    }
    std::optional<AccessList> list = AccessListOfAcl(dacl);
    if (!list) Log("the access list of \"" + name + "\" holds a damaged entry");
    return list;
}

bool WindowsServerAccess::WriteAccessList(const std::string& name, SecurityObjectKind kind,
                                          const AccessList& list) {
    std::optional<std::vector<DWORD>> acl;
    // An absent list writes a null DACL; a present list with no entries writes an ACL holding no
    // entries.
    if (list.present) {
        std::string fault;
        acl = BuildAcl(list, fault);
        if (!acl) {
            Log("writing the access list of \"" + name + "\": " + fault);
            return false;
        }
    }
    const DWORD result =
        security_.set(name, ObjectType(kind), acl ? reinterpret_cast<PACL>(acl->data()) : nullptr);
    if (result != ERROR_SUCCESS) {
        Log("writing the access list of \"" + name +
            "\": " + CallFailure("SetNamedSecurityInfoA", result));
        return false;
    }
    return true;
}

std::optional<std::string> WindowsServerAccess::LookUpAccount(const std::string& name) {
    if (name.empty()) return std::nullopt;
    DWORD sid_size = 0;
    DWORD domain_size = 0;
    SID_NAME_USE use{};
    // The first call only sizes the buffers; a zero SID size means the name could not be resolved,
    // and GetLastError tells why.
    LookupAccountNameA(nullptr, name.c_str(), nullptr, &sid_size, nullptr, &domain_size, &use);
    if (sid_size == 0) {
        Log("looking up the account \"" + name +
            "\": " + CallFailure("LookupAccountNameA", GetLastError()));
        return std::nullopt;
    }
    std::vector<DWORD> sid((sid_size + sizeof(DWORD) - 1) / sizeof(DWORD));
    // One extra character for the domain's terminator; the buffer size is passed back in
    // domain_size.
    std::string domain(domain_size + 1, '\0');
    domain_size = static_cast<DWORD>(domain.size());
    if (!LookupAccountNameA(nullptr, name.c_str(), sid.data(), &sid_size, domain.data(),
                            &domain_size, &use)) {
        Log("looking up the account \"" + name +
            "\": " + CallFailure("LookupAccountNameA", GetLastError()));
        return std::nullopt;
    }
    return SidText(sid.data());
}

std::optional<std::string> WindowsServerAccess::ProcessUser() {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) {
        Log(CallFailure("OpenProcessToken", GetLastError()));
        return std::nullopt;
    }
    // The token is closed on every return path.
    const std::unique_ptr<void, decltype(&CloseHandle)> token(raw, &CloseHandle);
    DWORD size = 0;
    // Sizing call; the buffer is DWORD-aligned so the TOKEN_USER read from it is aligned too.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<DWORD> buffer((size + sizeof(DWORD) - 1) / sizeof(DWORD));
    if (size == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) {
        Log(CallFailure("GetTokenInformation", GetLastError()));
        return std::nullopt;
    }
    // The SID lives inside the buffer, so it is turned into text before the buffer goes.
    return SidText(reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid);
}

void WindowsServerAccess::Log(std::string_view line) {
    LogDiagnostic(line);
}
