// The share and access-control commands with the Windows ServerAccess, run by the real runner
// (the fixture's other operations stay fakes). Registry keys of the Wine prefix are changed for
// real below HKEY_LOCAL_MACHINE\Software\QorServerAccess\<process id>, which each test makes and
// removes, and read back exactly through GetNamedSecurityInfoA; a folder is checked loosely, as
// Wine keeps file access lists only as mode bits. Shares, services and printers go through
// doubles of the share and security functions (Wine's netapi32 is a stub, and its security
// functions store nothing for those kinds), which record exactly what they were given.
#include <windows.h>

#include <aclapi.h>
#include <lm.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "access_list_text.h"
#include "access_statement.h"
#include "registry_access_windows.h"
#include "registry_view.h"
#include "runner_fixture.h"
#include "server_access_windows.h"
#include "wow64.h"

namespace {

using runnertest::RunFixture;
using runnertest::ScriptErrors;

const std::vector<std::string> kNoErrors;
const std::string kParentKey = "Software\\QorServerAccess";
// The process id keeps concurrent runs on one prefix from sharing a key. kParentKey is deleted in
// TearDown, but RegDeleteKeyA only removes a key without subkeys, so it stays while another
// process still has its own key below it.
const std::string kTestKey = kParentKey + "\\" + std::to_string(GetCurrentProcessId());
// Named-security functions name HKEY_LOCAL_MACHINE keys with the "MACHINE\" prefix, so this is the
// form that WriteList and AccessListText take.
const std::string kSecurityName = "MACHINE\\" + kTestKey;

// Bundles the fixture with the server it points at. fixture.server_access holds the address of
// this object's own server, so a copied or moved ServerRun would still point at the original's
// server.
struct ServerRun {
    RunFixture fixture;
    WindowsServerAccess server;

    ServerRun() { fixture.server_access = &server; }
    // Hands the share and security doubles to the server, so that runs record calls instead of
    // reaching netapi32 or the system's security functions.
    ServerRun(ShareCalls shares, SecurityCalls security)
        : server(std::move(shares), std::move(security)) {
        fixture.server_access = &server;
    }

    // A failed run yields the single text "<no run>", so a comparison with kNoErrors fails instead
    // of passing on an empty error list.
    std::vector<std::string> Run(const std::string& listing) {
        if (!fixture.Run(listing)) return {"<no run>"};
        return ScriptErrors(fixture);
    }
};

// Gives an object a list of allowed entries (SID text, mask, flags): the result of
// SetNamedSecurityInfoA.
struct StartEntry {
    const char* sid;
    DWORD mask;
    BYTE flags;
};
// Entries go into the list in the given order, and the Win32 code of SetNamedSecurityInfoA is
// returned. Failures while building the list are only test expectations, so the write is still
// attempted with whatever entries were added.
DWORD WriteList(const std::string& name, SE_OBJECT_TYPE type,
                const std::vector<StartEntry>& entries) {
    // 1024 DWORDs give a 4096-byte, DWORD-aligned buffer for the ACL header and its entries.
    std::vector<DWORD> storage(1024);
    auto* acl = reinterpret_cast<PACL>(storage.data());
    EXPECT_TRUE(
        InitializeAcl(acl, static_cast<DWORD>(storage.size() * sizeof(DWORD)), ACL_REVISION));
    for (const StartEntry& entry : entries) {
        PSID sid = nullptr;
        EXPECT_TRUE(ConvertStringSidToSidA(entry.sid, &sid)) << entry.sid;
        EXPECT_TRUE(AddAccessAllowedAceEx(acl, ACL_REVISION, entry.flags, entry.mask, sid));
        // ConvertStringSidToSidA allocates the SID with LocalAlloc, so LocalFree releases it once
        // AddAccessAllowedAceEx has copied it into the list.
        LocalFree(sid);
    }
    // SetNamedSecurityInfoA takes a non-const name, hence the writable copy.
    std::string writable = name;
    return SetNamedSecurityInfoA(writable.data(), type, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                 acl, nullptr);
}

// Administrators keep full access whatever a case leaves, so the key can be removed.
const std::vector<StartEntry> kStartList = {{"S-1-5-32-544", 0xF003F, CONTAINER_INHERIT_ACE},
                                            {"S-1-1-0", 0x20019, 0}};

class TestKey : public ::testing::Test {
  protected:
    // Wine checks the access list of a key: after an empty list, the key opens again only once
    // its owner has given it a list.
    void SetUp() override {
        // This runs before the key exists on the first call, where it fails and the result is
        // ignored. Later calls, made per case from the test loop, put back a list that a reset or
        // remove case may have left empty or absent.
        WriteList(kSecurityName, SE_REGISTRY_KEY, kStartList);  // fails while there is no key
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kTestKey.c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        // Every case starts from the two entries of kStartList, with the old Everyone entry as the
        // one a grant replaces.
        ASSERT_EQ(WriteList(kSecurityName, SE_REGISTRY_KEY, kStartList),
                  static_cast<DWORD>(ERROR_SUCCESS));
    }
    void TearDown() override {
        // The list is written back first so the key can still be opened for deletion after a case
        // that emptied it.
        WriteList(kSecurityName, SE_REGISTRY_KEY, kStartList);
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, kTestKey.c_str());
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, kParentKey.c_str());  // when no other test uses it
    }
};

// The first entry of kStartList in AccessListText's form "SID mask flags". An entry without flags
// prints "-", as in "S-1-1-0 0x20019 -".
const std::string kAdministrators = "S-1-5-32-544 0xF003F CI\n";

TEST_F(TestKey, GrantsResetsAndRemovesTheListOfARegistryKey) {
    struct KeyCase {
        const char* what;
        std::string statement;
        std::string list;
    };
    const std::string key = "HKEY_LOCAL_MACHINE\\" + kTestKey;
    const std::string short_key = "HKLM\\" + kTestKey;
    // The fourth argument joins levels (read, full) and actions (grant, reset, remove), and the
    // fifth lists kinds (file, share, registry key, service, printer). For example, "10100" with
    // kinds "00100" grants read on a registry key. The expected text "empty" marks a present list
    // with no entries, and "none" marks no list at all.
    const KeyCase cases[] = {
        {"Everyone, read: the old Everyone entry replaced",
         AccessStatementLine(key, "1000", "", "10100", "00100"),
         kAdministrators + "S-1-1-0 0x1200A9 OI|CI\n"},
        {"Everyone and Authenticated Users, read and full",
         AccessStatementLine(short_key, "1010", "", "11100", "00100"),
         kAdministrators + "S-1-1-0 0x1F01FF OI|CI\nS-1-5-11 0x1F01FF OI|CI\n"},
        {"the named account Administrators, full",
         AccessStatementLine(short_key, "0001", "Administrators", "01100", "00100"),
         "S-1-1-0 0x20019 -\nS-1-5-32-544 0x1F01FF OI|CI\n"},
        {"the named account nosuchuser, read: unchanged",
         AccessStatementLine(short_key, "0001", "nosuchuser", "10100", "00100"),
         kAdministrators + "S-1-1-0 0x20019 -\n"},
        {"reset: an empty list", AccessStatementLine(short_key, "1000", "", "00010", "00100"),
         "empty"},
        {"remove: no list", AccessStatementLine(short_key, "1000", "", "00001", "00100"), "none"},
        {"grant and reset: the grant", AccessStatementLine(short_key, "1000", "", "10110", "00100"),
         kAdministrators + "S-1-1-0 0x1200A9 OI|CI\n"},
        {"file and registry key: the registry key",
         AccessStatementLine(short_key, "1000", "", "10100", "10100"),
         kAdministrators + "S-1-1-0 0x1200A9 OI|CI\n"},
        {"no kind: unchanged", AccessStatementLine(short_key, "1000", "", "10100", "00000"),
         kAdministrators + "S-1-1-0 0x20019 -\n"},
    };
    // TEST_F calls SetUp only once per test, so each case calls it again. The key then already
    // exists, RegCreateKeyExA just opens it, and the start list is written anew.
    for (const KeyCase& c : cases) {
        SetUp();
        ServerRun run;
        EXPECT_EQ(run.Run(c.statement), kNoErrors) << c.what;
        EXPECT_EQ(AccessListText(kSecurityName, SE_REGISTRY_KEY), c.list) << c.what;
    }
}

TEST_F(TestKey, TheProcessUserIsTheTokenUser) {
    ServerRun run;
    const std::optional<std::string> user = run.server.ProcessUser();
    ASSERT_TRUE(user.has_value());
    // rfind from position 0 matches only at the start, so this checks that the SID begins with
    // "S-1-5-21-".
    EXPECT_EQ(user->rfind("S-1-5-21-", 0), 0u) << *user;
    // Accounts "0100" selects the process user, and levels "01" grant full access, so a third
    // entry for that SID is appended after the two start entries.
    EXPECT_EQ(run.Run(AccessStatementLine("HKLM\\" + kTestKey, "0100", "", "01100", "00100")),
              kNoErrors);
    EXPECT_EQ(AccessListText(kSecurityName, SE_REGISTRY_KEY),
              kAdministrators + "S-1-1-0 0x20019 -\n" + *user + " 0x1F01FF OI|CI\n");
}

// An unknown name and an empty name both yield nullopt rather than an error.
TEST(ServerAccessAccounts, AreLookedUpByName) {
    WindowsServerAccess server;
    EXPECT_EQ(server.LookUpAccount("Administrators"), "S-1-5-32-544");
    EXPECT_EQ(server.LookUpAccount("Everyone"), "S-1-1-0");
    EXPECT_EQ(server.LookUpAccount("nosuchuser"), std::nullopt);
    EXPECT_EQ(server.LookUpAccount(""), std::nullopt);
}

// Wine keeps a folder's list only as mode bits, so this accepts any allowed Everyone entry whose
// mask contains every bit of 0x1200A9, whatever else it holds.
TEST(SetAccessControlOnAFolder, GrantsEveryoneRead) {
    char temp[MAX_PATH + 1] = {};
    ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
    const std::string folder =
        std::string(temp) + "QorServerAccess" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    ServerRun run;
    EXPECT_EQ(run.Run(AccessStatementLine(folder, "1000", "", "10100", "10000")), kNoErrors);
    const std::optional<AccessList> list =
        run.server.ReadAccessList(folder, SecurityObjectKind::kFile);
    // The folder is removed before the assertion, so a missing list does not leave it behind in
    // the temp directory.
    RemoveDirectoryA(folder.c_str());
    ASSERT_TRUE(list.has_value());
    bool everyone_reads = false;
    for (const AccessEntry& entry : list->entries) {
        // The |= keeps the result true once any entry has matched.
        everyone_reads |= entry.type == kAccessAllowedType && entry.sid == "S-1-1-0" &&
                          (entry.mask & 0x1200A9) == 0x1200A9;
    }
    EXPECT_TRUE(everyone_reads) << AccessListText(folder, SE_FILE_OBJECT);
}

// ---- Doubles of the share and security functions -----------------------------------------

std::string Narrow(LPCWSTR text) {
    if (!text) return "<null>";
    std::string narrow;
    for (; *text; ++text) {
        narrow += *text < 0x80 ? static_cast<char>(*text) : '?';
        if (*text >= 0x80) narrow += "U+" + std::to_string(static_cast<unsigned>(*text));
    }
    return narrow;
}

// Each call to a double appends one line to calls. The lambdas capture this, so the record must
// outlive every server that uses its Calls.
struct ShareRecord {
    std::vector<std::string> calls;

    ShareCalls Calls() {
        return {
            [this](LPWSTR server, DWORD level, LPBYTE buffer, LPDWORD) -> DWORD {
                // The add double reads the buffer as SHARE_INFO_2 and records the level, so a
                // different level shows up in the line. The error-index argument is ignored.
                const auto* info = reinterpret_cast<const SHARE_INFO_2*>(buffer);
                calls.push_back(
                    "add " + Narrow(server) + " level " + std::to_string(level) + " name " +
                    Narrow(info->shi2_netname) + " type " + std::to_string(info->shi2_type) +
                    " remark " + Narrow(info->shi2_remark) + " permissions " +
                    std::to_string(info->shi2_permissions) + " uses " +
                    std::to_string(static_cast<long>(info->shi2_max_uses)) + " path " +
                    Narrow(info->shi2_path) + " password [" + Narrow(info->shi2_passwd) + "]");
                return NERR_Success;
            },
            [this](LPWSTR server, LPWSTR name, DWORD reserved) -> DWORD {
                calls.push_back("delete " + Narrow(server) + " " + Narrow(name) + " " +
                                std::to_string(reserved));
                return NERR_Success;
            },
        };
    }
};

TEST(ShareCommands, GiveTheShareFunctionsTheirExactFields) {
    ShareRecord record;
    ServerRun run(record.Calls(), SystemSecurityCalls());
    // "C:\Data^|SRV1" splits into path and server. The add receives "SRV1" with no leading
    // backslashes, while the delete gets "\\SRV1" as written. A share without a server gets a null
    // server pointer, and the byte 0xE9 in the listing reaches the doubles as U+233.
    EXPECT_EQ(run.Run("Create Share | C:\\Data^|SRV1 | Data | Shared\n"
                      "Create Share | C:\\Docs | Docs |\n"
                      "Create Share | C:\\Caf\xE9 | Caf\xE9 | x\n"
                      "Delete Share | Docs^|\\\\SRV1\n"
                      "Delete Share | Docs\n"),
              kNoErrors);
    EXPECT_EQ(record.calls,
              (std::vector<std::string>{
                  "add SRV1 level 2 name Data type 0 remark Shared permissions 255 uses -1 path "
                  "C:\\Data password []",
                  "add <null> level 2 name Docs type 0 remark  permissions 255 uses -1 path "
                  "C:\\Docs password []",
                  "add <null> level 2 name Caf?U+233 type 0 remark x permissions 255 uses -1 path "
                  "C:\\Caf?U+233 password []",
                  "delete \\\\SRV1 Docs 0",
                  "delete <null> Docs 0",
              }));
}

// Nothing is recorded here: the check is only that the stubs' failures leave no script error.
TEST(ShareCommands, WineAnswersTheRealShareFunctionsWithoutAShare) {
    // The stubs of Wine's netapi32: a failure that the statement only logs.
    ServerRun run;
    EXPECT_EQ(run.Run("Create Share | C:\\windows | QorShare |\nDelete Share | QorShare\n"),
              kNoErrors);
}

// The read double records the type and name, reports no DACL and returns a zero-filled descriptor
// from LocalAlloc. The write double keeps AccessListOfAcl of whatever list it is given.
struct SecurityRecord {
    std::vector<std::pair<SE_OBJECT_TYPE, std::string>> reads;
    struct Write {
        SE_OBJECT_TYPE type;
        std::string name;
        std::optional<AccessList> list;
    };
    std::vector<Write> writes;

    SecurityCalls Calls() {
        return {
            [this](const std::string& name, SE_OBJECT_TYPE type, PACL* dacl,
                   PSECURITY_DESCRIPTOR* descriptor) -> DWORD {
                reads.emplace_back(type, name);
                *dacl = nullptr;  // the faked kinds have no list
                *descriptor = LocalAlloc(LPTR, SECURITY_DESCRIPTOR_MIN_LENGTH);
                return ERROR_SUCCESS;
            },
            [this](const std::string& name, SE_OBJECT_TYPE type, PACL dacl) -> DWORD {
                writes.push_back({type, name, AccessListOfAcl(dacl)});
                return ERROR_SUCCESS;
            },
        };
    }
};

// Every entry must be an allowed entry for Everyone, so only its mask and flags are left to
// compare.
std::vector<std::pair<std::uint32_t, std::uint8_t>> MasksAndFlags(const AccessList& list) {
    std::vector<std::pair<std::uint32_t, std::uint8_t>> entries;
    for (const AccessEntry& entry : list.entries) {
        EXPECT_EQ(entry.sid, "S-1-1-0");
        EXPECT_EQ(entry.type, kAccessAllowedType);
        entries.emplace_back(entry.mask, entry.flags);
    }
    return entries;
}

TEST(SecurityWrites, PrinterServiceAndShareListsAsWritten) {
    SecurityRecord record;
    ServerRun run(ShareCalls{}, record.Calls());
    EXPECT_EQ(run.Run(AccessStatementLine("Office", "1000", "", "10100", "00001") +
                      AccessStatementLine("Office", "1000", "", "01100", "00001") +
                      AccessStatementLine("Spooler", "1000", "", "00010", "00010") +
                      AccessStatementLine("Docs", "1000", "", "01100", "01000")),
              kNoErrors);
    // The count is seven: one write each for printer read, printer full and share full, plus four
    // for the service reset.
    ASSERT_EQ(record.writes.size(), 7u);
    EXPECT_EQ(record.writes[0].type, SE_PRINTER);
    EXPECT_EQ(record.writes[0].name, "Office");
    EXPECT_EQ(MasksAndFlags(*record.writes[0].list),
              (std::vector<std::pair<std::uint32_t, std::uint8_t>>{{0x20008, 0}}));
    EXPECT_EQ(MasksAndFlags(*record.writes[1].list),
              (std::vector<std::pair<std::uint32_t, std::uint8_t>>{
                  {0xF000C, 0}, {0xF0010, OBJECT_INHERIT_ACE | INHERIT_ONLY_ACE}}));
    // For the service, whose read reports no list, the reset writes an empty list, then no list,
    // then empty twice.
    const std::vector<std::string> reset = {"empty", "none", "empty", "empty"};
    for (std::size_t index = 0; index < reset.size(); ++index) {
        const SecurityRecord::Write& write = record.writes[2 + index];
        EXPECT_EQ(write.type, SE_SERVICE);
        EXPECT_EQ(write.name, "Spooler");
        ASSERT_TRUE(write.list.has_value());
        EXPECT_EQ(!write.list->present          ? "none"
                  : write.list->entries.empty() ? "empty"
                                                : "full",
                  reset[index])
            << index;
    }
    EXPECT_EQ(record.writes[6].type, SE_LMSHARE);
    EXPECT_EQ(MasksAndFlags(*record.writes[6].list),
              (std::vector<std::pair<std::uint32_t, std::uint8_t>>{
                  {0x1F01FF, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE}}));
}

// Checks that the object type of a registry write follows the view the script selected. With WOW64
// answered true and 64-bit mode set, the type is kRegistryWow64Key64. Otherwise it is
// SE_REGISTRY_KEY, and the name stays "CURRENT_USER\…" in every case.
TEST(SecurityWrites, RegistryKeysAreNamedInTheViewOfTheGuard) {
    struct ViewCase {
        bool wow64;
        const char* mode;  // Set 64 Bit Mode's parameters
        SE_OBJECT_TYPE type;
    };
    const ViewCase cases[] = {
        {false, "FALSE | FALSE | TRUE", SE_REGISTRY_KEY},
        {true, "FALSE | FALSE | TRUE", kRegistryWow64Key64},
        {true, "TRUE | FALSE | FALSE", SE_REGISTRY_KEY},  // a 32-bit process: its own view
    };
    for (const ViewCase& c : cases) {
        // Unary plus turns each capture-less lambda into a plain function pointer, so both
        // branches of the conditional share one type.
        InjectWow64Answer(c.wow64 ? +[] { return true; } : +[] { return false; });
        SecurityRecord record;
        ServerRun run(ShareCalls{}, record.Calls());
        WindowsRegistryAccess registry;
        run.fixture.registry_access = &registry;
        EXPECT_EQ(
            run.Run(std::string("Set 64 Bit Mode | ") + c.mode + "\n" +
                    AccessStatementLine("HKCU\\Software\\Demo", "1000", "", "10100", "00100")),
            kNoErrors);
        // Resets the injected answer before any ASSERT can end the case, so later cases and tests
        // use the real check.
        InjectWow64Answer(nullptr);
        ASSERT_EQ(record.writes.size(), 1u) << c.mode;
        EXPECT_EQ(record.reads.front().first, c.type) << c.mode;
        EXPECT_EQ(record.writes[0].type, c.type) << c.mode;
        EXPECT_EQ(record.writes[0].name, "CURRENT_USER\\Software\\Demo");
    }
    // The flag rests where a guard of the real answer leaves it.
    RegistryViewGuard rest("Win32");
}

}  // namespace
