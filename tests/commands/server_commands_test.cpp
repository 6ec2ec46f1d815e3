// The share and access-control commands through the real runner on compiled listings, over the
// fixture's shares and access lists in memory: the plan of Set Access Control (kind, accounts,
// entries, the lists written in order), registry key names and their roots, the share requests
// and the limits of their texts, the guards held.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "access_plan.h"
#include "access_statement.h"
#include "runner_fixture.h"

// Lists in failure messages: "none", or the entries as "type SID mask flags".
void PrintTo(const AccessList& list, std::ostream* out) {
    if (!list.present) {
        *out << "none";
        return;
    }
    *out << "[";
    for (const AccessEntry& entry : list.entries) {
        *out << " " << int(entry.type) << " " << entry.sid << " 0x" << std::hex << entry.mask
             << " 0x" << int(entry.flags) << std::dec << (entry.bytes.empty() ? "" : " (read)")
             << ";";
    }
    *out << " ]";
}

namespace {

using runnertest::FakeServerAccess;
using runnertest::RunFixture;
using runnertest::ScriptErrors;

using Kind = SecurityObjectKind;

const std::vector<std::string> kNoErrors;
// The flags every built file, share and registry grant carries in the expectations below.
constexpr std::uint8_t kOiCi = kObjectInherit | kContainerInherit;

// A Set Access Control statement with the flags of each case, the others as usual.
struct AccessStatement {
    std::string object = "HKLM\\Software\\Demo";
    std::string accounts = "1000";  // Everyone, process user, Authenticated Users, named
    std::string account_name;
    std::string levels = "10";    // read, full
    std::string action = "100";   // grant, reset, remove
    std::string kinds = "00100";  // file, share, registry key, service, printer

    AccessStatement& On(std::string text) { return Set(object, std::move(text)); }
    AccessStatement& Accounts(std::string row) { return Set(accounts, std::move(row)); }
    AccessStatement& Named(std::string name) { return Set(account_name, std::move(name)); }
    AccessStatement& Levels(std::string row) { return Set(levels, std::move(row)); }
    AccessStatement& Action(std::string row) { return Set(action, std::move(row)); }
    AccessStatement& Kinds(std::string row) { return Set(kinds, std::move(row)); }

    // Levels and action form the single five-character row of AccessStatementLine, for example
    // "10" + "100" gives "10100".
    std::string Listing() const {
        return AccessStatementLine(object, accounts, account_name, levels + action, kinds);
    }

  private:
    AccessStatement& Set(std::string& field, std::string value) {
        field = std::move(value);
        return *this;
    }
};

// Empty bytes mark an entry built by the plan. It compares unequal to a read entry with the same
// SID, mask and flags, because their bytes differ.
AccessEntry Allowed(const std::string& sid, std::uint32_t mask, std::uint8_t flags) {
    return {kAccessAllowedType, flags, mask, sid, {}};
}

// An entry as the system gave it: its bytes stand for what was read.
AccessEntry Read(std::uint8_t type, const std::string& sid, std::uint32_t mask,
                 std::uint8_t flags) {
    // The bytes "read <sid>" let an expected list tell whether an entry was kept as read or
    // rebuilt.
    return {type, flags, mask, sid, "read " + sid};
}

// The list of the test key before each case: an old Everyone entry, a denied entry, an
// inherited entry.
const AccessEntry kOldEveryone = Read(kAccessAllowedType, "S-1-1-0", 0x20019, 0);
const AccessEntry kDenied = Read(kAccessDeniedType, "S-1-5-32-545", 0x10000, 0);
const AccessEntry kInheritedSystem = Read(kAccessAllowedType, "S-1-5-18", 0xF003F, kInherited);
// The order is old Everyone, denied Users, inherited System. The expectations show that a grant
// keeps the denied and inherited entries and places new entries before the inherited one.
const AccessList kOriginal = {true, {kOldEveryone, kDenied, kInheritedSystem}};
const AccessList kNoList = {false, {}};
const AccessList kEmptyList = {true, {}};

// The security form of HKLM\Software\Demo, as RegistrySecurityName maps it further down.
const std::string kKey = "MACHINE\\Software\\Demo";

std::string Object(Kind kind, const std::string& name) {
    return FakeServerAccess::Object(kind, name);
}

// The lists written, in order.
std::vector<AccessList> Written(const RunFixture& f) {
    std::vector<AccessList> lists;
    for (const FakeServerAccess::Write& write : f.server.writes) lists.push_back(write.list);
    return lists;
}

// The expected list after granting Everyone or Authenticated Users: the old Everyone entry
// dropped, the denied entry first, the new entries, then the inherited one. For example,
// Granted({everyone_read}) is {kDenied, everyone_read, kInheritedSystem}.
AccessList Granted(std::vector<AccessEntry> added) {
    AccessList list{true, {kDenied}};
    list.entries.insert(list.entries.end(), added.begin(), added.end());
    list.entries.push_back(kInheritedSystem);
    return list;
}

struct PlanCase {
    const char* what;
    AccessStatement statement;
    std::vector<AccessList> written;
    std::size_t log_lines = 0;
};

TEST(SetAccessControl, WritesThePlannedListsInOrder) {
    const std::string user = "S-1-5-21-1-2-3-1000";
    const AccessEntry everyone_read = Allowed("S-1-1-0", 0x1200A9, kOiCi);
    const AccessEntry everyone_full = Allowed("S-1-1-0", 0x1F01FF, kOiCi);
    const AccessEntry authenticated_full = Allowed("S-1-5-11", 0x1F01FF, kOiCi);
    const AccessEntry administrators_full = Allowed("S-1-5-32-544", 0x1F01FF, kOiCi);
    const AccessList with_authenticated_read = [&] {
        AccessList list = Granted({everyone_full, Allowed("S-1-5-11", 0x1200A9, kOiCi)});
        return list;
    }();
    // One write per account and level, in order. "1010" with "11" gives Everyone read, Everyone
    // full replacing it, Authenticated read, then Authenticated full replacing that. A reset
    // writes four lists and a remove two, beginning with the list as read. Grant beats reset,
    // reset beats remove, and the last chosen kind wins.
    const PlanCase cases[] = {
        {"Everyone, read: the old Everyone entry replaced, before the inherited ones",
         AccessStatement(),
         {Granted({everyone_read})}},
        {"Everyone and Authenticated Users, read and full: the full grant drops the read one",
         AccessStatement().Accounts("1010").Levels("11"),
         {Granted({everyone_read}), Granted({everyone_full}), with_authenticated_read,
          Granted({everyone_full, authenticated_full})}},
        {"the named account Administrators, full",
         AccessStatement().Accounts("0001").Named("Administrators").Levels("01"),
         {{true, {kOldEveryone, kDenied, administrators_full, kInheritedSystem}}}},
        {"the process user, read",
         AccessStatement().Accounts("0100"),
         {{true, {kOldEveryone, kDenied, Allowed(user, 0x1200A9, kOiCi), kInheritedSystem}}}},
        {"the denied entry of the account goes too",
         AccessStatement().Accounts("0001").Named("Users").Levels("01"),
         {{true, {kOldEveryone, Allowed("S-1-5-32-545", 0x1F01FF, kOiCi), kInheritedSystem}}}},
        {"a named account that cannot be looked up: unchanged, no write",
         AccessStatement().Accounts("0001").Named("nosuchuser"),
         {},
         1},
        {"an account that cannot be looked up is passed over, the others are granted",
         AccessStatement().Accounts("1011").Named("nosuchuser"),
         {Granted({everyone_read}), Granted({everyone_read, Allowed("S-1-5-11", 0x1200A9, kOiCi)})},
         1},
        {"grant with neither read nor full: nothing written", AccessStatement().Levels("00"), {}},
        {"reset: four writes, ending with an empty list",
         AccessStatement().Action("010"),
         {kOriginal, kNoList, kEmptyList, kEmptyList}},
        {"remove: two writes, ending with no list",
         AccessStatement().Action("001"),
         {kOriginal, kNoList}},
        {"grant and reset: only the grant",
         AccessStatement().Action("110"),
         {Granted({everyone_read})}},
        {"reset and remove: only the reset",
         AccessStatement().Action("011"),
         {kOriginal, kNoList, kEmptyList, kEmptyList}},
        {"file and registry key: the last kind, the registry key",
         AccessStatement().Kinds("10100"),
         {Granted({everyone_read})}},
        {"no kind: nothing", AccessStatement().Kinds("00000"), {}, 1},
    };
    // Each case gets a fresh fixture holding the original list, plus the two accounts a named
    // lookup can find. log_lines counts the statement's logged problems, such as an unknown
    // account or no kind.
    for (const PlanCase& c : cases) {
        RunFixture f;
        f.server.lists[Object(Kind::kRegistryKey, kKey)] = kOriginal;
        f.server.accounts = {{"Administrators", "S-1-5-32-544"}, {"Users", "S-1-5-32-545"}};
        ASSERT_TRUE(f.Run(c.statement.Listing())) << c.what;
        EXPECT_EQ(ScriptErrors(f), kNoErrors) << c.what;
        EXPECT_EQ(Written(f), c.written) << c.what;
        for (const FakeServerAccess::Write& write : f.server.writes) {
            EXPECT_EQ(write.object, Object(Kind::kRegistryKey, kKey)) << c.what;
        }
        EXPECT_EQ(f.server.log.size(), c.log_lines) << c.what;
    }
}

// When the object has no list, a grant writes a list holding only the new entry, since there is
// nothing to keep.
TEST(SetAccessControl, AnObjectWithoutAListGainsOneByAGrant) {
    RunFixture f;
    f.server.lists[Object(Kind::kRegistryKey, kKey)] = kNoList;
    ASSERT_TRUE(f.Run(AccessStatement().Listing()));
    EXPECT_EQ(Written(f), (std::vector<AccessList>{{true, {Allowed("S-1-1-0", 0x1200A9, kOiCi)}}}));
}

TEST(SetAccessControl, PrinterEntriesAndTheFakedKinds) {
    struct KindCase {
        const char* what;
        AccessStatement statement;
        std::string object;
        std::vector<AccessList> written;
    };
    // The fake has no list for these kinds. The printer entries differ from the others: read is a
    // single entry without flags, and full adds an object-inherit, inherit-only entry. The
    // folder's listing text "C:\\Data\\" arrives as "C:\Data\", keeping the trailing backslash.
    const KindCase cases[] = {
        {"printer, read",
         AccessStatement().On("Office").Kinds("00001"),
         Object(Kind::kPrinter, "Office"),
         {{true, {Allowed("S-1-1-0", 0x20008, 0)}}}},
        {"printer, full",
         AccessStatement().On("Office").Levels("01").Kinds("00001"),
         Object(Kind::kPrinter, "Office"),
         {{true,
           {Allowed("S-1-1-0", 0xF000C, 0),
            Allowed("S-1-1-0", 0xF0010, kObjectInherit | kInheritOnly)}}}},
        {"service, reset",
         AccessStatement().On("Spooler").Action("010").Kinds("00010"),
         Object(Kind::kService, "Spooler"),
         {kEmptyList, kNoList, kEmptyList, kEmptyList}},
        {"share, full",
         AccessStatement().On("Docs").Levels("01").Kinds("01000"),
         Object(Kind::kShare, "Docs"),
         {{true, {Allowed("S-1-1-0", 0x1F01FF, kOiCi)}}}},
        {"folder, read",
         AccessStatement().On("C:\\\\Data\\\\").Kinds("10000"),
         Object(Kind::kFile, "C:\\Data\\"),
         {{true, {Allowed("S-1-1-0", 0x1200A9, kOiCi)}}}},
    };
    for (const KindCase& c : cases) {
        RunFixture f;
        f.server.lists[c.object] = kNoList;  // the faked kinds store nothing
        ASSERT_TRUE(f.Run(c.statement.Listing())) << c.what;
        EXPECT_EQ(Written(f), c.written) << c.what;
        for (const FakeServerAccess::Write& write : f.server.writes) {
            EXPECT_EQ(write.object, c.object) << c.what;
        }
    }
}

TEST(SetAccessControl, AFailedWriteIsLoggedAndTheNextOnesAreStillMade) {
    RunFixture f;
    f.server.lists[Object(Kind::kRegistryKey, kKey)] = kOriginal;
    // Every write to the key fails, so both writes of the remove are attempted and each adds a log
    // line.
    f.server.failing_writes.insert(Object(Kind::kRegistryKey, kKey));
    ASSERT_TRUE(f.Run(AccessStatement().Action("001").Listing()));
    EXPECT_EQ(Written(f), (std::vector<AccessList>{kOriginal, kNoList}));
    EXPECT_EQ(f.server.log.size(), 2u);
}

TEST(SetAccessControl, AnObjectWhoseSecurityCannotBeReadIsLeftAlone) {
    RunFixture f;
    // No list is set for the key, so the read fails. The object gets one read, no write and one
    // log line.
    ASSERT_TRUE(f.Run(AccessStatement().Action("010").Listing()));
    EXPECT_TRUE(f.server.writes.empty());
    EXPECT_EQ(f.server.reads, (std::vector<std::string>{Object(Kind::kRegistryKey, kKey)}));
    EXPECT_EQ(f.server.log.size(), 1u);
}

TEST(SetAccessControl, RegistryRootsBecomeTheSecurityForm) {
    struct NameCase {
        const char* name;
        std::optional<std::string> security;
    };
    // Root names match without regard to case, and a trailing backslash is dropped.
    // HKEY_CURRENT_CONFIG maps below the current hardware profile of MACHINE. Unknown roots,
    // HKEY_PERFORMANCE_DATA, a name without a root, a root with no subkey and an empty name all
    // give nullopt.
    const NameCase cases[] = {
        {"HKEY_LOCAL_MACHINE\\Software\\Demo", "MACHINE\\Software\\Demo"},
        {"HKLM\\Software\\Demo", "MACHINE\\Software\\Demo"},
        {"hklm\\Software\\Demo\\", "MACHINE\\Software\\Demo"},
        {"HKEY_CURRENT_USER\\Software", "CURRENT_USER\\Software"},
        {"HKCU\\Software", "CURRENT_USER\\Software"},
        {"HKEY_CLASSES_ROOT\\.txt", "CLASSES_ROOT\\.txt"},
        {"HKCR\\.txt", "CLASSES_ROOT\\.txt"},
        {"HKEY_USERS\\.DEFAULT", "USERS\\.DEFAULT"},
        {"HKU\\.DEFAULT", "USERS\\.DEFAULT"},
        {"HKEY_CURRENT_CONFIG\\Software",
         "MACHINE\\SYSTEM\\CurrentControlSet\\Hardware Profiles\\Current\\Software"},
        {"HKCC\\Software",
         "MACHINE\\SYSTEM\\CurrentControlSet\\Hardware Profiles\\Current\\Software"},
        {"HKEY_PERFORMANCE_DATA\\Counters", std::nullopt},
        {"HKLMX\\Software", std::nullopt},
        {"Software\\Demo", std::nullopt},
        {"\\Software\\Demo", std::nullopt},
        {"HKLM", std::nullopt},
        {"HKLM\\", std::nullopt},
        {"", std::nullopt},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(RegistrySecurityName(c.name), c.security) << c.name;
    }
}

TEST(SetAccessControl, ABadRegistryRootOrAnEmptyNameReadsAndWritesNothing) {
    struct RefusedCase {
        const char* object;
        const char* kinds;
    };
    const RefusedCase cases[] = {
        {"HKEY_DYN_DATA\\Software", "00100"},
        {"HKLM\\", "00100"},
        {"$EMPTY$", "00100"},
        {"$EMPTY$", "10000"},
    };
    // EMPTY is set to an empty value, so "$EMPTY$" expands to an empty name, which is refused for
    // the registry kind and for the file kind alike. Each refusal is one log line, made before any
    // read.
    for (const RefusedCase& c : cases) {
        RunFixture f;
        ASSERT_TRUE(f.Run("Set Variable | EMPTY |\n" +
                          AccessStatement().On(c.object).Action("010").Kinds(c.kinds).Listing()))
            << c.object;
        EXPECT_TRUE(f.server.reads.empty()) << c.object;
        EXPECT_TRUE(f.server.writes.empty()) << c.object;
        EXPECT_EQ(f.server.log.size(), 1u) << c.object;
    }
}

TEST(SetAccessControl, HoldsBothGuardsAndTranslatesObjectAndAccount) {
    RunFixture f;
    f.translation_files.files = {
        {runnertest::kSupport + "translations.Map", "x\nx\n"},
        {runnertest::kSupport + "translations.German", "HKLM\\\\Software\\\\$WHAT$\nKonto\n"},
        {runnertest::kSupport + "Demo.mtx", "{A1}\nx\n"},
    };
    f.server.lists[Object(Kind::kRegistryKey, "MACHINE\\Software\\Demo")] = kNoList;
    f.server.accounts = {{"Konto", "S-1-5-21-9-9-9-500"}};
    // The translation turns the object into "HKLM\Software\$WHAT$", which expands to Demo, and
    // turns the account into "Konto". The lookup therefore sees only the translated name, and the
    // write reaches MACHINE\Software\Demo rather than Other.
    ASSERT_TRUE(f.Run(
        "@title Demo\n"
        "Set 64 Bit Mode | FALSE | FALSE | TRUE\n"
        "Set Variable | WHAT | Demo\n"
        "Set Variable | LANGUAGE | German\n"
        "[id {A1}] " +
        AccessStatement().On("HKLM\\Software\\Other").Accounts("0001").Named("Account").Listing()));
    EXPECT_EQ(ScriptErrors(f), kNoErrors);
    EXPECT_EQ(f.server.looked_up, (std::vector<std::string>{"Konto"}));
    EXPECT_EQ(Written(f),
              (std::vector<AccessList>{{true, {Allowed("S-1-5-21-9-9-9-500", 0x1200A9, kOiCi)}}}));
    ASSERT_FALSE(f.server.guards_by_call.empty());
    // Each server call records how many redirection and view guards were held at that moment.
    // Exactly one of each must be held during every call.
    for (const auto& [redirection, view] : f.server.guards_by_call) {
        EXPECT_EQ(redirection, 1);
        EXPECT_EQ(view, 1);
    }
    EXPECT_EQ(f.registry.view_modes.back(), "x64");
    EXPECT_EQ(f.platform.guard_modes.back(), "x64");
}

// ---- Create Share and Delete Share ------------------------------------------------------

struct ShareCase {
    const char* what;
    std::string statement;
    std::vector<ShareRequest> created;
};

TEST(CreateShare, SplitsFolderAndServerAndChecksTheLimits) {
    const std::string long_name(80, 'n');
    const std::string long_remark(256, 'r');
    const std::string long_path = "C:\\" + std::string(256, 'p');
    const std::string long_server = "\\\\" + std::string(255, 's');
    // The limits are 80 characters for the name, 256 for the remark, 259 for the path ("C:\" plus
    // 256) and 257 for the server ("\\" plus 255). One character more makes no request and one log
    // line. Variables are expanded after the split, so "|" inside $FOLDER$ stays part of the path.
    const ShareCase cases[] = {
        {"a folder and a server",
         "Create Share | C:\\\\Data^|SRV1 | Data | Shared data",
         {{"SRV1", "Data", "C:\\Data", "Shared data"}}},
        {"a folder alone: this computer",
         "Create Share | C:\\Docs | Docs |",
         {{"", "Docs", "C:\\Docs", ""}}},
        {"variables are expanded after the split",
         "Set Variable | FOLDER | C:\\A^|B\nCreate Share | $FOLDER$^|$SERVER$ | $NAME$ | x",
         {{"\\\\host", "Share", "C:\\A|B", "x"}}},
        {"every text at its limit",
         "Create Share | " + long_path + "^|" + long_server + " | " + long_name + " | " +
             long_remark,
         {{long_server, long_name, long_path, long_remark}}},
        {"a share name of 81 characters", "Create Share | C:\\Data | " + long_name + "n | x", {}},
        {"a remark of 257 characters", "Create Share | C:\\Data | Data | " + long_remark + "r", {}},
        {"a path of 260 characters", "Create Share | " + long_path + "p | Data | x", {}},
        {"a server name of 258 characters",
         "Create Share | C:\\Data^|" + long_server + "s | Data | x",
         {}},
    };
    for (const ShareCase& c : cases) {
        RunFixture f;
        ASSERT_TRUE(
            f.Run("Set Variable | SERVER | \\\\host\nSet Variable | NAME | Share\n" + c.statement))
            << c.what;
        EXPECT_EQ(ScriptErrors(f), kNoErrors) << c.what;
        EXPECT_EQ(f.server.created_shares, c.created) << c.what;
        // A share request that is refused for its length logs one line, while an accepted one logs
        // nothing.
        EXPECT_EQ(f.server.log.size(), c.created.empty() ? 1u : 0u) << c.what;
        // Only the redirection guard is checked for share calls. Their view value is not asserted.
        for (const auto& guards : f.server.guards_by_call) {
            EXPECT_EQ(guards.first, 1) << c.what << ": the redirection guard";
        }
    }
}

TEST(CreateShare, NameAndRemarkAreTranslated) {
    RunFixture f;
    f.translation_files.files = {
        {runnertest::kSupport + "translations.Map", "x\nx\n"},
        {runnertest::kSupport + "translations.German", "Daten\nGeteilte Daten\n"},
        {runnertest::kSupport + "Demo.mtx", "{C1}\nx\n"},
    };
    ASSERT_TRUE(
        f.Run("@title Demo\n"
              "Set Variable | LANGUAGE | German\n"
              "[id {C1}] Create Share | C:\\Data | Data | Shared data"));
    // The name and the remark are both replaced by their German lines, while the folder path stays
    // untranslated.
    EXPECT_EQ(f.server.created_shares,
              (std::vector<ShareRequest>{{"", "Daten", "C:\\Data", "Geteilte Daten"}}));
}

TEST(DeleteShare, SplitsNameAndServer) {
    RunFixture f;
    ASSERT_TRUE(
        f.Run("Set Variable | SHARE | Docs^|SRV1\n"
              "Delete Share | Docs^|SRV1\n"
              "Delete Share | Docs\n"
              "Delete Share | $SHARE$"));
    // The value of $SHARE$ splits like the literal text, giving {"SRV1", "Docs"}. A name alone
    // gets an empty server.
    EXPECT_EQ(f.server.deleted_shares, (std::vector<FakeServerAccess::DeletedShare>{
                                           {"SRV1", "Docs"}, {"", "Docs"}, {"SRV1", "Docs"}}));
}

}  // namespace
