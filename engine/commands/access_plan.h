#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server_access.h"

// The access-list changes of Set Access Control as data: which object kind, which accounts,
// which edits and when the list is written back (PlanAccessSteps), and carrying them out over a
// ServerAccess (ApplyAccessSteps). Also the names and limits that the share and access-control
// commands check before they reach the system.

// The accounts a statement can select, in the order they are granted.
enum class AccountSource {
    kEveryone,            // S-1-1-0
    kProcessUser,         // the user of the engine's process token
    kAuthenticatedUsers,  // S-1-5-11
    kNamed,               // the account named by the statement, looked up by name
};

// The truth of the statement's flags.
struct AccessControlChoice {
    // Everyone, the process user, Authenticated Users, the named account.
    std::array<bool, 4> accounts{};
    bool read = false;
    bool full = false;
    bool grant = false;
    bool reset = false;
    bool remove = false;
    // File or folder, share, registry key, service, printer.
    std::array<bool, 5> kinds{};
};

enum class AccessStepKind {
    kGrant,            // removes every entry of the account, adds its read or full entries
    kEnsureList,       // an empty list when the object has none
    kRemoveList,       // no list at all
    kCreateEmptyList,  // an empty list
    kWrite,            // writes the list back, unless nothing was edited since the last write
};

struct AccessStep {
    AccessStepKind kind = AccessStepKind::kWrite;
    AccountSource account = AccountSource::kEveryone;  // kGrant
    bool full = false;  // kGrant: the full entries, otherwise the read entries

    bool operator==(const AccessStep&) const = default;
};

struct AccessPlan {
    std::optional<SecurityObjectKind> kind;  // nothing: no kind was selected, nothing to do
    std::vector<AccessStep> steps;
};

// The plan of one statement. The kind is the last selected one (file, share, registry key,
// service, printer). The first of grant, reset and remove that is selected is carried out:
// - grant: for each selected account in order, a read grant and a write when read is selected,
//   then a full grant and a write when full is selected (the full grant replaces the read one);
// - reset: ensure a list, write; remove it, write; create an empty one, write; remove it and
//   create an empty one, write (four writes, ending with an empty list);
// - remove: ensure a list, write; remove it, write (ending with no list).
// Without a kind the plan has no steps.
AccessPlan PlanAccessSteps(const AccessControlChoice& choice);

// The entries a grant adds for the account.
std::vector<AllowedEntry> GrantEntries(SecurityObjectKind kind, bool full, const std::string& sid);

// Removes every allowed and denied entry of the account (compared by SID) and adds the allowed
// entries after the last entry that is not inherited, so that explicit entries stay before
// inherited ones. A list that was absent becomes present.
void GrantAccount(AccessList& list, const std::string& sid, std::span<const AllowedEntry> entries);

// Carries the plan out on the object: reads its list (nothing happens, with a diagnostic line,
// when it cannot be read), applies the steps in order and writes the list back at each write
// step that follows an edit. An account that cannot be looked up is passed over with a
// diagnostic line (its grants edit nothing, so no write follows them); the other accounts are
// still granted. `account_name` is the name of the named account.
void ApplyAccessSteps(const AccessPlan& plan, const std::string& object_name,
                      const std::string& account_name, ServerAccess& access);

// The name of a registry key in the form of the security functions: "HKEY_LOCAL_MACHINE\..." or
// "HKLM\..." becomes "MACHINE\...", HKEY_CURRENT_USER or HKCU "CURRENT_USER\...",
// HKEY_CLASSES_ROOT or HKCR "CLASSES_ROOT\...", HKEY_USERS or HKU "USERS\...", and
// HKEY_CURRENT_CONFIG or HKCC the current hardware profile below MACHINE (root names compared
// ignoring ASCII case; trailing backslashes dropped). Nothing for any other root and for a name
// that names a root itself, whose whole tree would change.
std::optional<std::string> RegistrySecurityName(std::string_view name);

// Why a share request cannot be made, or nothing: a share name longer than 80 characters, a
// remark longer than 256, a path longer than 259, a server name longer than 257 (the bytes of
// the engine's text are counted, which in a double-byte code page is never less than the
// characters).
std::optional<std::string> ShareRequestFault(const ShareRequest& request);
