/*
 * Turns a Set Access Control choice into a list of steps and carries them out on one object's
 * access list through ServerAccess. PlanAccessSteps picks the object kind and a sequence of grant,
 * list-edit and write steps. ApplyAccessSteps reads the list once, applies each step to that copy
 * in memory and writes it only after an edit, resolving account SIDs through AccountSids at most
 * once per account. GrantEntries and GrantAccount build and merge the allowed entries, while
 * RegistrySecurityName and ShareRequestFault convert registry names and check share field lengths.
 */
#include "access_plan.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>

#include "ascii_case.h"

namespace {

using Step = AccessStepKind;

// Same order as choice.kinds; when several flags are set, the last one wins in PlanAccessSteps.
constexpr std::array<SecurityObjectKind, 5> kKinds = {
    SecurityObjectKind::kFile,    SecurityObjectKind::kShare,   SecurityObjectKind::kRegistryKey,
    SecurityObjectKind::kService, SecurityObjectKind::kPrinter,
};

// Same order as choice.accounts, so index i of one matches index i of the other.
constexpr std::array<AccountSource, 4> kAccounts = {
    AccountSource::kEveryone,
    AccountSource::kProcessUser,
    AccountSource::kAuthenticatedUsers,
    AccountSource::kNamed,
};

// The RemoveList then CreateEmptyList pair has no write between them, so only the resulting empty
// list is stored by the last write.
constexpr std::array<Step, 9> kResetSteps = {
    Step::kEnsureList, Step::kWrite,           Step::kRemoveList,
    Step::kWrite,      Step::kCreateEmptyList, Step::kWrite,
    Step::kRemoveList, Step::kCreateEmptyList, Step::kWrite,
};
// A list is made present and written, then dropped and written again.
constexpr std::array<Step, 4> kRemoveSteps = {
    Step::kEnsureList,
    Step::kWrite,
    Step::kRemoveList,
    Step::kWrite,
};

// The entries of a grant, by kind and level.
struct GrantMask {
    std::uint32_t mask;
    std::uint8_t flags;
};
// Every kind but printers takes one of these two, read or full, with both inherit flags.
constexpr GrantMask kReadEntry = {0x1200A9, kObjectInherit | kContainerInherit};
constexpr GrantMask kFullEntry = {0x1F01FF, kObjectInherit | kContainerInherit};
constexpr GrantMask kPrinterReadEntry = {0x20008, 0};
// Full access on a printer takes two entries for the same SID, the second marked inherit-only.
constexpr std::array<GrantMask, 2> kPrinterFullEntries = {{
    {0xF000C, 0},
    {0xF0010, kObjectInherit | kInheritOnly},
}};

// The roots of registry names, long and short, with their security form.
struct RegistryRootName {
    std::string_view name;
    std::string_view security;
};
constexpr std::string_view kCurrentProfile =
    "MACHINE\\SYSTEM\\CurrentControlSet\\Hardware Profiles\\Current";
// Matched ignoring ASCII case; each long name and its short form give the same security root.
constexpr std::array<RegistryRootName, 10> kRegistryRoots = {{
    {"HKEY_LOCAL_MACHINE", "MACHINE"},
    {"HKLM", "MACHINE"},
    {"HKEY_CURRENT_USER", "CURRENT_USER"},
    {"HKCU", "CURRENT_USER"},
    {"HKEY_CLASSES_ROOT", "CLASSES_ROOT"},
    {"HKCR", "CLASSES_ROOT"},
    {"HKEY_USERS", "USERS"},
    {"HKU", "USERS"},
    {"HKEY_CURRENT_CONFIG", kCurrentProfile},
    {"HKCC", kCurrentProfile},
}};

// The limits of the share functions, in characters without the terminating NUL.
struct ShareLimit {
    // A pointer to member, so ShareRequestFault can read each field in a loop.
    std::string ShareRequest::*field;
    std::string_view what;
    std::size_t longest;
};
// Checked in this order; only the first field over its limit is reported.
const std::array<ShareLimit, 4> kShareLimits = {{
    {&ShareRequest::name, "share name", 80},
    {&ShareRequest::remark, "remark", 256},
    {&ShareRequest::path, "path", 259},
    {&ShareRequest::server, "server name", 257},
}};

// Any step but kWrite counts as an edit; ApplyAccessSteps skips a write that no edit came before
// since the previous write.
bool IsEdit(Step step) {
    return step != Step::kWrite;
}

// The SIDs of the accounts, each looked up once.
class AccountSids {
  public:
    AccountSids(const std::string& object_name, const std::string& account_name,
                ServerAccess& access)
        : object_name_(object_name), account_name_(account_name), access_(access) {}

    // Returns a reference into sids_, which stays valid across later emplaces; a failed lookup is
    // cached as nullopt, so it is logged only once per account.
    const std::optional<std::string>& Sid(AccountSource account) {
        const auto known = sids_.find(account);
        if (known != sids_.end()) return known->second;
        std::optional<std::string> sid = LookUp(account);
        if (!sid) {
            access_.Log("Set Access Control of \"" + object_name_ + "\" passed over " +
                        Description(account) + ": it cannot be looked up");
        }
        return sids_.emplace(account, std::move(sid)).first->second;
    }

  private:
    // Everyone and Authenticated Users are fixed SID strings; only the process user and a named
    // account ask ServerAccess and can fail.
    std::optional<std::string> LookUp(AccountSource account) {
        switch (account) {
            case AccountSource::kEveryone:
                return "S-1-1-0";
            case AccountSource::kAuthenticatedUsers:
                return "S-1-5-11";
            case AccountSource::kProcessUser:
                return access_.ProcessUser();
            case AccountSource::kNamed:
                return access_.LookUpAccount(account_name_);
        }
        return std::nullopt;
    }

    // Only the process user and named accounts can fail lookup, so only they need a description.
    std::string Description(AccountSource account) const {
        return account == AccountSource::kNamed ? "the account \"" + account_name_ + "\""
                                                : std::string("the process user");
    }

    // References only: the names must outlive this object, as the caller's parameters do in
    // ApplyAccessSteps.
    const std::string& object_name_;
    const std::string& account_name_;
    ServerAccess& access_;
    std::map<AccountSource, std::optional<std::string>> sids_;
};

}  // namespace

// Grant wins over reset, and reset over remove. Example: Everyone and a named account with read
// and full give eight steps: Grant Everyone read, Write, Grant Everyone full, Write, then the same
// pair for the named account. Without a chosen kind the plan has no kind and no steps.
AccessPlan PlanAccessSteps(const AccessControlChoice& choice) {
    AccessPlan plan;
    for (std::size_t index = 0; index < kKinds.size(); ++index) {
        if (choice.kinds[index]) plan.kind = kKinds[index];
    }
    if (!plan.kind) return plan;
    if (choice.grant) {
        for (std::size_t index = 0; index < kAccounts.size(); ++index) {
            if (!choice.accounts[index]) continue;
            for (const bool full : {false, true}) {
                if (full ? !choice.full : !choice.read) continue;
                plan.steps.push_back({Step::kGrant, kAccounts[index], full});
                plan.steps.push_back({Step::kWrite});
            }
        }
    } else if (choice.reset) {
        for (const Step step : kResetSteps) plan.steps.push_back({step});
    } else if (choice.remove) {
        for (const Step step : kRemoveSteps) plan.steps.push_back({step});
    }
    return plan;
}

// Example: a file with full access gives one entry of kFullEntry; a printer with full access gives
// the two kPrinterFullEntries.
std::vector<AllowedEntry> GrantEntries(SecurityObjectKind kind, bool full, const std::string& sid) {
    std::vector<AllowedEntry> entries;
    if (kind != SecurityObjectKind::kPrinter) {
        const GrantMask& entry = full ? kFullEntry : kReadEntry;
        entries.push_back({sid, entry.mask, entry.flags});
    } else if (!full) {
        entries.push_back({sid, kPrinterReadEntry.mask, kPrinterReadEntry.flags});
    } else {
        for (const GrantMask& entry : kPrinterFullEntries) {
            entries.push_back({sid, entry.mask, entry.flags});
        }
    }
    return entries;
}

// All allow and deny entries for the SID go, inherited ones too; the new entries go right after
// the last explicit entry, or at the front when none is left, keeping explicit entries ahead of
// inherited ones.
void GrantAccount(AccessList& list, const std::string& sid, std::span<const AllowedEntry> entries) {
    list.present = true;
    std::erase_if(list.entries, [&sid](const AccessEntry& entry) {
        return (entry.type == kAccessAllowedType || entry.type == kAccessDeniedType) &&
               entry.sid == sid;
    });
    const auto explicit_end =
        std::find_if(list.entries.rbegin(), list.entries.rend(), [](const AccessEntry& entry) {
            return (entry.flags & kInherited) == 0;
        }).base();
    std::vector<AccessEntry> added;
    for (const AllowedEntry& entry : entries) {
        added.push_back({kAccessAllowedType, entry.flags, entry.mask, entry.sid, {}});
    }
    list.entries.insert(explicit_end, added.begin(), added.end());
}

void ApplyAccessSteps(const AccessPlan& plan, const std::string& object_name,
                      const std::string& account_name, ServerAccess& access) {
    // The list is read once; every step edits this one copy, so each write carries all earlier
    // edits.
    if (!plan.kind || plan.steps.empty()) return;
    std::optional<AccessList> list = access.ReadAccessList(object_name, *plan.kind);
    if (!list) {
        access.Log("Set Access Control changed nothing: the security of \"" + object_name +
                   "\" cannot be read");
        return;
    }
    AccountSids accounts(object_name, account_name, access);
    bool edited = false;
    for (const AccessStep& step : plan.steps) {
        switch (step.kind) {
            case Step::kGrant: {
                const std::optional<std::string>& sid = accounts.Sid(step.account);
                // The continue skips the edited update below, so the next write runs only if an
                // earlier edit is still unwritten.
                if (!sid) continue;
                GrantAccount(*list, *sid, GrantEntries(*plan.kind, step.full, *sid));
                break;
            }
            case Step::kEnsureList:
                list->present = true;
                break;
            case Step::kRemoveList:
                list->present = false;
                list->entries.clear();
                break;
            case Step::kCreateEmptyList:
                list->present = true;
                list->entries.clear();
                break;
            case Step::kWrite:
                // A failed write is logged and the remaining steps still run on the in-memory
                // list.
                if (!edited) continue;
                if (!access.WriteAccessList(object_name, *plan.kind, *list)) {
                    access.Log("Set Access Control could not write the access list of \"" +
                               object_name + "\"");
                }
                break;
        }
        edited = IsEdit(step.kind);
    }
}

// Example: "hklm\Software\X\" splits into root "hklm" and path "Software\X" once the trailing
// backslash is trimmed, giving "MACHINE\Software\X". A bare root, an empty path or an unknown root
// gives nullopt.
std::optional<std::string> RegistrySecurityName(std::string_view name) {
    const std::size_t separator = name.find('\\');
    const std::string_view root = name.substr(0, separator);
    std::string_view path =
        separator == std::string_view::npos ? std::string_view{} : name.substr(separator + 1);
    while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
    if (path.empty()) return std::nullopt;
    for (const RegistryRootName& known : kRegistryRoots) {
        if (EqualsIgnoringAsciiCase(root, known.name)) {
            return std::string(known.security) + "\\" + std::string(path);
        }
    }
    return std::nullopt;
}

// Example: an 81-character share name gives "the share name has 81 characters, more than 80";
// nullopt when every field is within its limit.
std::optional<std::string> ShareRequestFault(const ShareRequest& request) {
    for (const ShareLimit& limit : kShareLimits) {
        const std::string& text = request.*limit.field;
        if (text.size() > limit.longest) {
            return "the " + std::string(limit.what) + " has " + std::to_string(text.size()) +
                   " characters, more than " + std::to_string(limit.longest);
        }
    }
    return std::nullopt;
}
