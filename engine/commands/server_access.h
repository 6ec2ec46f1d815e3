#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the share and access-control commands ask of the system: network shares, the
// discretionary access lists of securable objects, and accounts.

// The kinds of object whose access list Set Access Control changes.
enum class SecurityObjectKind {
    kFile,         // a file or folder
    kShare,        // a network share
    kRegistryKey,  // a registry key, named in the security form "MACHINE\..." (access_plan.h)
    kService,
    kPrinter,
};

// The inheritance flags of an access entry, as the system writes them.
inline constexpr std::uint8_t kObjectInherit = 0x01;
inline constexpr std::uint8_t kContainerInherit = 0x02;
inline constexpr std::uint8_t kInheritOnly = 0x08;
inline constexpr std::uint8_t kInherited = 0x10;

// The entry types the commands tell apart; every other type is kept as it was read.
inline constexpr std::uint8_t kAccessAllowedType = 0x00;
inline constexpr std::uint8_t kAccessDeniedType = 0x01;

// An access-allowed entry that a grant adds: the account's SID as text ("S-1-1-0"), the access
// mask and the inheritance flags.
struct AllowedEntry {
    std::string sid;
    std::uint32_t mask = 0;
    std::uint8_t flags = 0;

    bool operator==(const AllowedEntry&) const = default;
};

// One entry of an access list as read. `sid` is the account of an allowed or denied entry and
// empty for other types; `bytes` is the whole entry as the system stored it (empty for an entry
// that a grant added), so that entries the commands do not interpret are written back unchanged.
struct AccessEntry {
    std::uint8_t type = kAccessAllowedType;
    std::uint8_t flags = 0;
    std::uint32_t mask = 0;
    std::string sid;
    std::string bytes;

    bool operator==(const AccessEntry&) const = default;
};

// A discretionary access list: none at all (`present` false: everyone has every access), or a
// list of entries (an empty list grants nobody anything).
struct AccessList {
    bool present = false;
    std::vector<AccessEntry> entries;

    bool operator==(const AccessList&) const = default;
};

// What Create Share asks for: a disk share of `path` named `name` on `server` (empty: this
// computer).
struct ShareRequest {
    std::string server;
    std::string name;
    std::string path;
    std::string remark;

    bool operator==(const ShareRequest&) const = default;
};

class ServerAccess {
  public:
    virtual ~ServerAccess() = default;

    // Network shares. Failures end the operation with a diagnostic line; the script sees none.
    virtual void CreateShare(const ShareRequest& request) = 0;
    virtual void DeleteShare(const std::string& server, const std::string& name) = 0;

    // The object's discretionary access list, or nothing when its security cannot be read.
    // Registry keys are read in the registry view of the moment (registry_access.h).
    virtual std::optional<AccessList> ReadAccessList(const std::string& name,
                                                     SecurityObjectKind kind) = 0;
    // Replaces the object's discretionary access list; false when that failed.
    virtual bool WriteAccessList(const std::string& name, SecurityObjectKind kind,
                                 const AccessList& list) = 0;

    // The SID (as text) of an account named by the script, or nothing when it cannot be
    // looked up.
    virtual std::optional<std::string> LookUpAccount(const std::string& name) = 0;
    // The SID (as text) of the user the engine's process runs as, or nothing.
    virtual std::optional<std::string> ProcessUser() = 0;

    // A diagnostic line: something refused or failed that the run goes on without.
    virtual void Log(std::string_view line) = 0;
};
