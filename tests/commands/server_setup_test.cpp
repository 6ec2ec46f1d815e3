// A setup program run under Wine grants Everyone read access on a registry key that the test
// made below HKEY_LOCAL_MACHINE\Software\QorServerSetup\<process id> with an empty access list;
// the checker program beside the test, started by the setup, prints the key's list, and a second
// statement resets it. The test reads the list the setup left.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "access_list_text.h"
#include "access_statement.h"
#include "setup_fixture.h"

namespace {

const std::string kParentKey = "Software\\QorServerSetup";
const std::string kTestKey = kParentKey + "\\" + std::to_string(GetCurrentProcessId());
const std::string kSecurityName = "MACHINE\\" + kTestKey;

std::string Checker() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return setuptest::FolderOf(path) + "access_list_checker.exe";
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives the key a list: empty, or Administrators with full access.
void SetKeyList(bool administrators) {
    std::vector<DWORD> storage(64);
    auto* acl = reinterpret_cast<PACL>(storage.data());
    ASSERT_TRUE(
        InitializeAcl(acl, static_cast<DWORD>(storage.size() * sizeof(DWORD)), ACL_REVISION));
    if (administrators) {
        PSID sid = nullptr;
        ASSERT_TRUE(ConvertStringSidToSidA("S-1-5-32-544", &sid));
        EXPECT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, KEY_ALL_ACCESS, sid));
        LocalFree(sid);
    }
    std::string name = kSecurityName;
    ASSERT_EQ(SetNamedSecurityInfoA(name.data(), SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, acl, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
}

TEST(ServerSetup, GrantsEveryoneReadThenResetsTheList) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kTestKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    SetKeyList(false);

    const std::string out = setuptest::NewFolder("server-out");
    const std::string checked = out + "granted.txt";
    const std::string program = setuptest::MakeSetup(
        "server",
        setuptest::Listing(AccessStatementLine("HKLM\\" + kTestKey, "1000", "", "10100", "00100") +
                           "Run Program | " + Checker() + " | TRUE | \"" + kSecurityName + "\" \"" +
                           checked + "\" | TRUE | CHECKER\n" +
                           AccessStatementLine("HKLM\\" + kTestKey, "1000", "", "00010", "00100")));
    const std::optional<int> exit_code =
        setuptest::RunSetup(program, "/s", setuptest::FolderOf(program) + "temp\\");
    const std::string left = AccessListText(kSecurityName, SE_REGISTRY_KEY);
    SetKeyList(true);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kTestKey.c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kParentKey.c_str());  // when no other test uses it

    ASSERT_EQ(exit_code, 0);
    EXPECT_EQ(ReadText(checked), "S-1-1-0 0x1200A9 OI|CI\n");
    EXPECT_EQ(left, "empty");
}

}  // namespace
