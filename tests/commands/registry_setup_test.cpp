// A setup program run under Wine reads, checks and deletes registry values and keys that the test
// made below HKEY_CURRENT_USER\Software\QorRegistrySetup\<process id>, and reads the environment
// it was started with; afterwards the key holds exactly the keys and values expected.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "setup_fixture.h"

namespace {

// The process id in the path keeps the keys of test processes that run at the same time apart;
// every path below is built on this key under HKEY_CURRENT_USER.
const std::string kTestKey =
    "Software\\QorRegistrySetup\\" + std::to_string(GetCurrentProcessId());

// RegCreateKeyExA creates every missing key on the path, so one call can make Tree\Sub1\Sub2. The
// bytes are stored exactly as given, so a REG_SZ holds its terminating NUL only when `bytes`
// contains it. A failed create returns from this helper only, not from the test.
void SetValue(const std::string& path, const std::string& name, DWORD type,
              const std::string& bytes) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS)
        << path;
    EXPECT_EQ(RegSetValueExA(key, name.c_str(), 0, type,
                             reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// The names of the subkeys (`values` false) or values of a key, in the order enumerated.
std::vector<std::string> Names(const std::string& path, bool values) {
    std::vector<std::string> names;
    HKEY key = nullptr;
    // A key that cannot be opened gives the single entry "<no key>", so it never compares equal to
    // an expected list, not even an empty one.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return {"<no key>"};
    }
    char name[256];
    for (DWORD index = 0;; ++index) {
        // The length is both the buffer size going in and the name length without its NUL coming
        // out, so it must be reset before each call; the name is then copied with exactly that
        // length.
        DWORD length = sizeof name;
        const LONG result =
            values ? RegEnumValueA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr)
                   : RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        // After the last item the call returns ERROR_NO_MORE_ITEMS, which ends the loop.
        if (result != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    RegCloseKey(key);
    return names;
}

// RegDeleteKeyA removes only a key without subkeys, so the list runs from the deepest keys up and
// ends with "", the test key itself. Failures are ignored because the setup program has already
// removed some of these keys.
void DeleteTestTree() {
    for (const char* path : {"\\Tree\\Sub1\\Sub2", "\\Tree\\Sub1", "\\Tree\\Sub3", "\\Tree",
                             "\\TreeTwin", "\\Keep", "\\Other", ""}) {
        RegDeleteKeyA(HKEY_CURRENT_USER, (kTestKey + path).c_str());
    }
    // This fails while the key still has a subkey, so the keys of other test processes survive.
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\QorRegistrySetup");  // when no other is left
}

TEST(RegistrySetup, ReadsChecksAndDeletesWhatTheTestMade) {
    // Written as REG_DWORD; the record is expected to hold "-1", so the program reads the 32 bits
    // as a signed value.
    const std::uint32_t all_bits = 0xFFFFFFFF;
    // Six bytes, so A is stored with its NUL while B below is stored without one; A must still
    // read back as "alpha".
    SetValue(kTestKey + "\\Keep", "A", REG_SZ, std::string("alpha\0", 6));
    SetValue(kTestKey + "\\Keep", "B", REG_SZ, "beta");
    SetValue(kTestKey + "\\Keep", "N", REG_DWORD,
             std::string(reinterpret_cast<const char*>(&all_bits), sizeof all_bits));
    SetValue(kTestKey + "\\Tree\\Sub1\\Sub2", "V", REG_SZ, "x");
    SetValue(kTestKey + "\\Tree\\Sub3", "V", REG_SZ, "x");
    SetValue(kTestKey + "\\TreeTwin", "V", REG_SZ, "x");
    SetValue(kTestKey + "\\Other", "V", REG_SZ, "x");
    // The setup program inherits this process's environment; the variable is removed again right
    // after the run.
    ASSERT_TRUE(SetEnvironmentVariableA("QOR_SETUP_MARK", "marked"));

    const std::string key = "\\" + kTestKey;
    const std::string record = setuptest::NewFolder("registry-out") + "record.txt";
    // Expected outcome: the check of N has two backslashes before Keep and still finds the value.
    // The FALSE delete removes only value B from Keep. The TRUE delete removes Tree with Sub1\Sub2
    // and Sub3, but not TreeTwin, which shares its prefix. The delete with root number 7 leaves
    // Other in place.
    const std::string program = setuptest::MakeSetup(
        "registry",
        setuptest::Listing("Read Registry | A | 1 | " + key + "\\Keep | A\n"
                           "Check Registry | N | 1 | " + key + "\\\\Keep | N\n"
                           "Check Registry | MISSING | 1 | " + key + "\\Keep | None\n"
                           "Check Registry | NOKEY | 1 | " + key + "\\None | A\n"
                           "Read Registry | READNOKEY | 1 | " + key + "\\None | A\n"
                           "Delete Registry | 1 | " + key + "\\Keep | B | FALSE\n"
                           "Delete Registry | 1 | " + key + "\\Tree | | TRUE\n"
                           "Delete Registry | 7 | " + key + "\\Other | | TRUE\n"
                           "Check Registry | B | 1 | " + key + "\\Keep | B\n"
                           "Get Environment | QOR_SETUP_MARK | $MARK$\n"
                           "Get Environment | QOR_UNDEFINED_MARK | UNDEFINED\n" +
                           setuptest::RecordStatement(record)));
    const std::string temp = setuptest::FolderOf(program) + "temp\\";
    const std::optional<int> exit_code = setuptest::RunSetup(program, "/s", temp);
    SetEnvironmentVariableA("QOR_SETUP_MARK", nullptr);
    // The registry is read and cleaned up before the first assertion, because a failing ASSERT_EQ
    // would return from the test and skip the cleanup.
    const std::vector<std::string> keys = Names(kTestKey, false);
    const std::vector<std::string> kept_values = Names(kTestKey + "\\Keep", true);
    DeleteTestTree();

    ASSERT_EQ(exit_code, 0);
    // The comparison depends on order; the keys are expected in alphabetical order.
    EXPECT_EQ(keys, (std::vector<std::string>{"Keep", "Other", "TreeTwin"}));
    EXPECT_EQ(kept_values, (std::vector<std::string>{"A", "N"}));
    std::map<std::string, std::string> values = setuptest::ReadRecord(record);
    EXPECT_EQ(values["A"], "alpha");
    EXPECT_EQ(values["N"], "-1");
    // A missing value gives NO$VALUE and a missing key gives NO$KEY when checked, while a Read of
    // a missing key gives an empty text. B was deleted before its check, so it too gives NO$VALUE.
    EXPECT_EQ(values["MISSING"], "NO$VALUE");
    EXPECT_EQ(values["NOKEY"], "NO$KEY");
    EXPECT_EQ(values["READNOKEY"], "");
    EXPECT_EQ(values["B"], "NO$VALUE");
    EXPECT_EQ(values["MARK"], "marked");
    // An undefined environment variable comes back as its name between percent signs.
    EXPECT_EQ(values["UNDEFINED"], "%QOR_UNDEFINED_MARK%");
}

}  // namespace
