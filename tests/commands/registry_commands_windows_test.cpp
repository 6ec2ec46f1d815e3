// The registry and environment commands on the Wine prefix's real registry, run by the real
// runner with the Windows registry (its other operations stay the fixture's fakes). Every test
// works below a key of its own, HKEY_CURRENT_USER\Software\QorRegistryTest\<process id> (and for
// the views HKEY_LOCAL_MACHINE\Software\QorRegistryTest<process id>, which the 32-bit view finds
// in WOW6432Node), made by the test and removed at its end. The cases that could delete a whole
// root run with every predefined root redirected to a scratch key (RegOverridePredefKey), so a
// refusal that fails can only empty a scratch key.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "registry_access_windows.h"
#include "registry_view.h"
#include "runner_fixture.h"
#include "runner_platform_windows.h"
#include "wow64.h"

namespace {

using runnertest::RunFixture;
using runnertest::ScriptErrors;

// The process id keeps concurrent test processes below separate keys under HKEY_CURRENT_USER.
const std::string kTestKey = "Software\\QorRegistryTest\\" + std::to_string(GetCurrentProcessId());
// The id is appended to the key name itself, with no separator, so the 32-bit view puts the key at
// Software\WOW6432Node\QorRegistryTest<id>, as a test below checks.
const std::string kMachineKey = "Software\\QorRegistryTest" + std::to_string(GetCurrentProcessId());

// In ARootIsNeverDeleted, the root at position i is redirected to scratch[i].
const std::array<HKEY, 5> kPredefinedRoots = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER,
                                              HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG};

// The fixture's fakes, with the environment and the redirection guard of Windows.
class EnvironmentPlatform : public runnertest::FakePlatform {
  public:
    // The Windows platform gets the fixture's progress flags. Only the three overrides below use
    // it; everything else stays the fake's.
    explicit EnvironmentPlatform(const ProgressState& flags) : windows_(flags) {}

    std::unique_ptr<FileSystemScope> GuardRedirection(std::string_view mode) override {
        return windows_.GuardRedirection(mode);
    }
    std::string EnvironmentValue(const std::string& name) override {
        return windows_.EnvironmentValue(name);
    }
    std::vector<std::string> EnvironmentEntries() override {
        return windows_.EnvironmentEntries();
    }

  private:
    WindowsRunnerPlatform windows_;
};

// fixture is declared before platform because platform's initializer reads fixture.progress. The
// constructor then points the fixture at this platform and at the real registry access.
struct RegistryRun {
    RunFixture fixture;
    EnvironmentPlatform platform{fixture.progress};
    WindowsRegistryAccess registry;

    RegistryRun() {
        fixture.runner_platform = &platform;
        fixture.registry_access = &registry;
    }

    // Returns "<no run>" when the runner did not run and the script errors otherwise, so a clean
    // run compares equal to an empty vector.
    std::vector<std::string> Run(const std::string& listing) {
        if (!fixture.Run(listing)) return {"<no run>"};
        return ScriptErrors(fixture);
    }
    // "<undefined>" tells an unset variable apart from one that holds an empty text.
    std::string Value(const std::string& name) const {
        return fixture.Value(name).value_or("<undefined>");
    }
};

// Creates or opens the key with full access in the given view (0 leaves the view unflagged). The
// caller closes the returned key. A failure is reported as a test failure, and the key is then
// returned as null.
HKEY CreateKey(HKEY root, const std::string& path, REGSAM view = 0) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS)
        << path;
    return key;
}

// The bytes are stored as given, with no terminator added, so a test can write texts without a NUL
// or DWORDs of the wrong size.
void SetValue(HKEY root, const std::string& path, const std::string& name, DWORD type,
              const std::string& bytes, REGSAM view = 0) {
    const HKEY key = CreateKey(root, path, view);
    EXPECT_EQ(RegSetValueExA(key, name.c_str(), 0, type,
                             reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS)
        << name;
    RegCloseKey(key);
}

bool KeyExists(HKEY root, const std::string& path, REGSAM view = 0) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Every key below `path` as a path relative to it, depth first in name order.
void ListTree(HKEY root, const std::string& path, const std::string& prefix,
              std::vector<std::string>& found) {
    // Each level is opened relative to its parent's handle, and a key that cannot be opened just
    // adds nothing.
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    std::vector<std::string> names;
    // 256 characters hold the longest key name the registry allows, 255, plus its NUL.
    char name[256];
    for (DWORD index = 0;; ++index) {
        // The length is reset on each pass because RegEnumKeyExA overwrites it with the length of
        // the name it returned.
        DWORD length = sizeof name;
        if (RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            // Any failure, including the end of the list, stops enumerating.
            break;
        }
        names.emplace_back(name, length);
    }
    // Names are gathered before recursing, so no child is opened while this key is still being
    // enumerated.
    for (const std::string& child : names) {
        found.push_back(prefix + child);
        ListTree(key, child, prefix + child + "\\", found);
    }
    RegCloseKey(key);
}

std::vector<std::string> Tree(HKEY root, const std::string& path) {
    std::vector<std::string> found;
    ListTree(root, path, "", found);
    return found;
}

// Children are deleted before the key itself, always at enumeration index 0, because each deletion
// moves the next child down to that index. A missing key returns at once. Depth costs one
// recursion level per key level, 300 for the deep tree.
void DeleteTestTree(HKEY root, const std::string& path, REGSAM view = 0) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS | view, &key) != ERROR_SUCCESS) return;
    char name[256];
    for (;;) {
        DWORD length = sizeof name;
        if (RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        DeleteTestTree(key, name, view);
    }
    RegCloseKey(key);
    // The view flag is passed here too, so the key removed is the one opened in that view.
    RegDeleteKeyExA(root, path.c_str(), view, 0);
}

class RegistryTest : public ::testing::Test {
  protected:
    // Redirections and the injected WOW64 answer are undone first, so the deletions below reach
    // the real roots. The shared parent goes only when no other process's key is left under it,
    // and the machine key is removed in both views.
    void TearDown() override {
        for (HKEY root : kPredefinedRoots) RegOverridePredefKey(root, nullptr);
        InjectWow64Answer(nullptr);
        DeleteTestTree(HKEY_CURRENT_USER, kTestKey);
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\QorRegistryTest");  // when no other is left
        DeleteTestTree(HKEY_LOCAL_MACHINE, kMachineKey, KEY_WOW64_32KEY);
        DeleteTestTree(HKEY_LOCAL_MACHINE, kMachineKey, KEY_WOW64_64KEY);
    }
};

// The four bytes of the value in the machine's byte order, as a REG_DWORD is stored.
std::string Dword(std::uint32_t value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

struct ValueCase {
    const char* name;
    DWORD type;
    std::string bytes;
    std::string checked;
    std::string read;
};

// A REG_DWORD reads as signed decimal, so 0xFFFFFFFF gives "-1". REG_MULTI_SZ, REG_QWORD and
// REG_NONE give UNKNOWN$TYPE, and any REG_BINARY, even an empty one, gives BINARY$VALUE. A text
// ends at its first NUL or at its last byte. A DWORD of the wrong size gives READ$ERROR. The empty
// name reads the default value.
TEST_F(RegistryTest, ValuesOfEveryTypeAndOddSize) {
    const std::string long_text(70000, 't');
    const ValueCase cases[] = {
        {"dword", REG_DWORD, Dword(0xFFFFFFFF), "-1", "-1"},
        {"dword max", REG_DWORD, Dword(0x7FFFFFFF), "2147483647", "2147483647"},
        {"multi", REG_MULTI_SZ, std::string("a\0b\0\0", 5), "UNKNOWN$TYPE", ""},
        {"qword", REG_QWORD, Dword(1) + Dword(0), "UNKNOWN$TYPE", ""},
        {"none", REG_NONE, "", "UNKNOWN$TYPE", ""},
        {"binary", REG_BINARY, "\x01\x02", "BINARY$VALUE", ""},
        {"empty binary", REG_BINARY, "", "BINARY$VALUE", ""},
        {"no nul", REG_SZ, "abc", "abc", "abc"},
        {"one byte", REG_SZ, "a", "a", "a"},
        {"zero bytes", REG_SZ, "", "", ""},
        {"with nul", REG_SZ, std::string("abc\0", 4), "abc", "abc"},
        {"inner nul", REG_SZ, std::string("ab\0cd\0", 6), "ab", "ab"},
        {"long", REG_SZ, long_text, long_text, long_text},
        {"expand", REG_EXPAND_SZ, std::string("%TEMP%\\x\0", 9), "%TEMP%\\x", "%TEMP%\\x"},
        {"expand no nul", REG_EXPAND_SZ, "%TEMP%", "%TEMP%", "%TEMP%"},
        {"short dword", REG_DWORD, "\x01\x02", "READ$ERROR", ""},
        {"empty dword", REG_DWORD, "", "READ$ERROR", ""},
        {"long dword", REG_DWORD, Dword(7) + Dword(8), "READ$ERROR", ""},
        {"", REG_SZ, std::string("default\0", 8), "default", "default"},
    };
    // All values are written under one key first, then each case is read in a run of its own.
    for (const ValueCase& c : cases) {
        SetValue(HKEY_CURRENT_USER, kTestKey, c.name, c.type, c.bytes);
    }
    for (const ValueCase& c : cases) {
        RegistryRun run;
        // The leading backslash is dropped by path normalisation.
        const std::string where = " | 1 | \\" + kTestKey + " | " + c.name;
        EXPECT_EQ(run.Run("Check Registry | CHECKED" + where + "\nRead Registry | READ" + where),
                  std::vector<std::string>{});
        // Compared as flags: a failing 70,000-byte text would flood the output.
        EXPECT_TRUE(run.Value("CHECKED") == c.checked)
            << c.name << ": " << run.Value("CHECKED").substr(0, 80);
        EXPECT_TRUE(run.Value("READ") == c.read) << c.name << ": " << run.Value("READ").substr(0, 80);
    }
}

TEST_F(RegistryTest, MissingValuesKeysAndDoubledBackslashes) {
    SetValue(HKEY_CURRENT_USER, kTestKey + "\\Sub", "Value", REG_SZ, "found");
    // A backslash is inserted before each existing one, so Software\QorRegistryTest\123 becomes
    // Software\\QorRegistryTest\\123. Searching again from at + 2 skips the pair just made.
    std::string doubled = kTestKey;
    for (std::size_t at = doubled.find('\\'); at != std::string::npos;
         at = doubled.find('\\', at + 2)) {
        doubled.insert(at, "\\");
    }
    RegistryRun run;
    EXPECT_EQ(run.Run("Check Registry | NOVALUE | 1 | " + kTestKey + "\\Sub | None\n"
                      "Read Registry | READNOVALUE | 1 | " + kTestKey + "\\Sub | None\n"
                      "Check Registry | NOKEY | 1 | " + kTestKey + "\\None | Value\n"
                      "Read Registry | READNOKEY | 1 | " + kTestKey + "\\None | Value\n"
                      "Check Registry | NOROOT | 7 | " + kTestKey + "\\Sub | Value\n"
                      "Read Registry | DOUBLED | 1 | \\" + doubled + "\\\\Sub | Value\n"
                      "Read Registry | TRAILING | 1 | " + kTestKey + "\\Sub\\ | Value"),
              std::vector<std::string>{});
    EXPECT_EQ(run.Value("NOVALUE"), "NO$VALUE");
    EXPECT_EQ(run.Value("READNOVALUE"), "");
    EXPECT_EQ(run.Value("NOKEY"), "NO$KEY");
    EXPECT_EQ(run.Value("READNOKEY"), "");
    // Index 7 is outside the known roots, so it reads as a missing key.
    EXPECT_EQ(run.Value("NOROOT"), "NO$KEY");
    EXPECT_EQ(run.Value("DOUBLED"), "found");
    EXPECT_EQ(run.Value("TRAILING"), "found");
}

// Only the value Gone goes, along with the whole Tree (nested, 40 children wide) and the 300-level
// Deep chain. Missing keys and values raise no script error. Beside and TreeTwin, whose name
// begins with "Tree", must stay.
TEST_F(RegistryTest, DeletesValuesAndWholeTreesAndNothingElse) {
    SetValue(HKEY_CURRENT_USER, kTestKey + "\\Values", "Gone", REG_SZ, "x");
    SetValue(HKEY_CURRENT_USER, kTestKey + "\\Values", "Kept", REG_SZ, "y");
    SetValue(HKEY_CURRENT_USER, kTestKey + "\\Tree\\A\\B", "V", REG_SZ, "x");
    SetValue(HKEY_CURRENT_USER, kTestKey + "\\Tree\\C", "V", REG_SZ, "x");
    for (int i = 0; i < 40; ++i) {
        SetValue(HKEY_CURRENT_USER, kTestKey + "\\Tree\\Wide\\k" + std::to_string(i), "V", REG_SZ,
                 "x");
    }
    SetValue(HKEY_CURRENT_USER, kTestKey + "\\Beside", "V", REG_SZ, "x");
    SetValue(HKEY_CURRENT_USER, kTestKey + "\\TreeTwin", "V", REG_SZ, "x");
    // 300 levels below one key, made one level at a time.
    HKEY level = CreateKey(HKEY_CURRENT_USER, kTestKey + "\\Deep");
    for (int i = 0; i < 300; ++i) {
        const HKEY next = CreateKey(level, "d");
        RegCloseKey(level);
        level = next;
    }
    RegCloseKey(level);
    RegistryRun run;
    EXPECT_EQ(run.Run("Delete Registry | 1 | " + kTestKey + "\\Values | Gone | FALSE\n"
                      "Delete Registry | 1 | " + kTestKey + "\\\\Tree | | TRUE\n"
                      "Delete Registry | 1 | \\" + kTestKey + "\\Deep\\ | | TRUE\n"
                      "Delete Registry | 1 | " + kTestKey + "\\Missing | | TRUE\n"
                      "Delete Registry | 1 | " + kTestKey + "\\Missing | Value | FALSE\n"
                      "Delete Registry | 1 | " + kTestKey + "\\Values | Missing | FALSE"),
              std::vector<std::string>{});
    // Only these three direct children remain; the deleted trees leave nothing behind.
    EXPECT_EQ(Tree(HKEY_CURRENT_USER, kTestKey),
              (std::vector<std::string>{"Beside", "TreeTwin", "Values"}));
    // A second run reads the values back, to show Gone is missing and Kept is unchanged.
    RegistryRun check;
    check.Run("Check Registry | GONE | 1 | " + kTestKey + "\\Values | Gone\n"
              "Check Registry | KEPT | 1 | " + kTestKey + "\\Values | Kept");
    EXPECT_EQ(check.Value("GONE"), "NO$VALUE");
    EXPECT_EQ(check.Value("KEPT"), "y");
}

// Every predefined root points at a scratch key with a child: an empty key path ("", "\", "\\\",
// a variable that is empty) or an index outside 0 to 4 must leave every child where it is, with
// and without WOW64. Wine ignores the redirection of HKEY_CLASSES_ROOT when a view flag is
// given (it opens the real root), so under WOW64 index 0 is left out; every index of a round is
// first seen to reach its scratch key.
TEST_F(RegistryTest, ARootIsNeverDeleted) {
    // Each scratch key root<i> holds a child with value V = "x". The handles stay open because
    // RegOverridePredefKey needs them, and they are closed at the end.
    std::array<HKEY, 5> scratch{};
    for (std::size_t i = 0; i < scratch.size(); ++i) {
        const std::string path = kTestKey + "\\root" + std::to_string(i);
        SetValue(HKEY_CURRENT_USER, path + "\\child", "V", REG_SZ, "x");
        scratch[i] = CreateKey(HKEY_CURRENT_USER, path);
    }
    for (std::size_t i = 0; i < scratch.size(); ++i) {
        ASSERT_EQ(RegOverridePredefKey(kPredefinedRoots[i], scratch[i]), ERROR_SUCCESS) << i;
    }
    // A first_index of 1 leaves index 0 out of the WOW64 rounds.
    struct Round {
        bool wow64;
        const char* mode;  // Set 64 Bit Mode's parameters
        int first_index;
    };
    const Round rounds[] = {
        {false, "TRUE | FALSE | FALSE", 0},
        {true, "FALSE | FALSE | TRUE", 1},
        {true, "TRUE | FALSE | FALSE", 1},
    };
    const char* const empty_paths[] = {"", "\\", "\\\\\\", "$EMPTY$", "$EMPTY$\\"};
    for (const Round& round : rounds) {
        // The unary + turns each captureless lambda into a plain function pointer, so both
        // branches of the conditional have one type.
        InjectWow64Answer(round.wow64 ? +[] { return true; } : +[] { return false; });
        const std::string mode = std::string("Set 64 Bit Mode | ") + round.mode + "\n";
        // The control run reads child\V through each index before anything is deleted.
        RegistryRun control;
        std::string controls = mode;
        std::string deletions = mode + "Set Variable | EMPTY |\n";
        for (int index = round.first_index; index < 5; ++index) {
            const std::string root = std::to_string(index);
            controls += "Check Registry | C" + root + " | " + root + " | child | V\n";
            for (const char* path : empty_paths) {
                // Every index of the round gets all five spellings of an empty key path as a
                // whole-key deletion.
                deletions += "Delete Registry | " + root + " | " + path + " | | TRUE\n";
            }
        }
        // Out-of-range roots follow: 7 and 5 as whole keys, -1 as a value deletion.
        deletions += "Delete Registry | 7 | child | | TRUE\n"
                     "Delete Registry | 5 | | | TRUE\n"
                     "Delete Registry | -1 | child | V | FALSE\n";
        // These are ASSERTs, so an index that does not land on its scratch key stops the test
        // before the deletion run could reach a real root.
        ASSERT_EQ(control.Run(controls), std::vector<std::string>{});
        for (int index = round.first_index; index < 5; ++index) {
            ASSERT_EQ(control.Value("C" + std::to_string(index)), "x")
                << "index " << index << " does not reach its scratch key; mode " << round.mode;
        }
        RegistryRun run;
        EXPECT_EQ(run.Run(deletions), std::vector<std::string>{}) << round.mode;
        // The child of every scratch key is checked, including scratch 0 in the rounds that skip
        // index 0.
        for (std::size_t i = 0; i < scratch.size(); ++i) {
            ASSERT_TRUE(KeyExists(scratch[i], "child")) << "root " << i << ", mode " << round.mode;
        }
    }
    // Overrides are removed before the handles are closed, so the checks below go through the real
    // HKEY_CURRENT_USER.
    for (HKEY root : kPredefinedRoots) RegOverridePredefKey(root, nullptr);
    InjectWow64Answer(nullptr);
    for (std::size_t i = 0; i < scratch.size(); ++i) {
        RegCloseKey(scratch[i]);
        EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kTestKey + "\\root" + std::to_string(i) + "\\child"))
            << "root " << i;
        EXPECT_EQ(Tree(HKEY_CURRENT_USER, kTestKey + "\\root" + std::to_string(i)),
                  std::vector<std::string>{"child"});
    }
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software")) << "the real root is back";
}

// In Win32 mode the value is found in the 32-bit view. In x64 mode the 64-bit view's key exists
// but has no View value. In 64-bit mode a whole-key deletion under WOW64 removes only a leaf, so
// Parent stays and the 64-bit Leaf goes. The root "x" then ends the run with an error.
TEST_F(RegistryTest, WithWow64InjectedTheViewFollowsThePlatform) {
    InjectWow64Answer([] { return true; });
    SetValue(HKEY_LOCAL_MACHINE, kMachineKey, "View", REG_SZ, "32-bit", KEY_WOW64_32KEY);
    SetValue(HKEY_LOCAL_MACHINE, kMachineKey + "\\Parent\\Child", "V", REG_SZ, "x",
             KEY_WOW64_64KEY);
    SetValue(HKEY_LOCAL_MACHINE, kMachineKey + "\\Leaf", "V", REG_SZ, "x", KEY_WOW64_64KEY);
    SetValue(HKEY_LOCAL_MACHINE, kMachineKey + "\\Leaf", "V", REG_SZ, "x", KEY_WOW64_32KEY);
    RegistryRun run;
    const std::vector<std::string> errors =
        run.Run("Check Registry | WIN32 | 2 | " + kMachineKey + " | View\n"
                "Set 64 Bit Mode | FALSE | FALSE | TRUE\n"
                "Check Registry | X64 | 2 | " + kMachineKey + " | View\n"
                "Delete Registry | 2 | " + kMachineKey + "\\Parent | | TRUE\n"
                "Delete Registry | 2 | " + kMachineKey + "\\Leaf | | TRUE\n"
                "Check Registry | R | x | " + kMachineKey + " | View");
    ASSERT_EQ(errors.size(), 1u) << "the index x ends the run";
    EXPECT_EQ(run.Value("WIN32"), "32-bit") << "found in the 32-bit view";
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE,
                          "Software\\WOW6432Node\\QorRegistryTest" +
                              std::to_string(GetCurrentProcessId()),
                          KEY_WOW64_64KEY))
        << "the 32-bit view lands in WOW6432Node";
    EXPECT_EQ(run.Value("X64"), "NO$VALUE") << "the 64-bit view's key has no such value";
    // With the guard released on the error path and WOW64 answered true, the flag rests at the
    // 32-bit view.
    EXPECT_EQ(RegistryViewFlag(), static_cast<REGSAM>(KEY_WOW64_32KEY))
        << "the flag rests at the 32-bit view after the script error";
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kMachineKey + "\\Parent\\Child", KEY_WOW64_64KEY))
        << "a key with subkeys stays for x64";
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kMachineKey + "\\Leaf", KEY_WOW64_64KEY))
        << "a leaf goes, in the 64-bit view";
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kMachineKey + "\\Leaf", KEY_WOW64_32KEY))
        << "its 32-bit twin stays";
}

// Win32 under WOW64 deletes the whole 32-bit tree, subkeys included, and leaves the 64-bit view's
// Tree\A untouched.
TEST_F(RegistryTest, WithWow64InjectedAWin32TreeIsDeletedInThe32BitView) {
    InjectWow64Answer([] { return true; });
    SetValue(HKEY_LOCAL_MACHINE, kMachineKey + "\\Tree\\A\\B", "V", REG_SZ, "x", KEY_WOW64_32KEY);
    SetValue(HKEY_LOCAL_MACHINE, kMachineKey + "\\Tree\\A", "V", REG_SZ, "x", KEY_WOW64_64KEY);
    RegistryRun run;
    EXPECT_EQ(run.Run("Delete Registry | 2 | " + kMachineKey + "\\Tree | | TRUE"),
              std::vector<std::string>{});
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kMachineKey + "\\Tree", KEY_WOW64_32KEY));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kMachineKey + "\\Tree\\A", KEY_WOW64_64KEY))
        << "the 64-bit view's tree stays";
}

// Without WOW64 the flag is 0 in any mode. With WOW64 it is KEY_WOW64_64KEY only while an ia64
// guard lives, and KEY_WOW64_32KEY otherwise. After the answer turns false again, the flag reads
// 0, so it follows the answer of the moment.
TEST_F(RegistryTest, TheViewFlagFollowsWow64AndThePlatform) {
    InjectWow64Answer([] { return false; });
    {
        RegistryViewGuard guard("x64");
        EXPECT_EQ(RegistryViewFlag(), 0u);
    }
    EXPECT_EQ(RegistryViewFlag(), 0u);
    InjectWow64Answer([] { return true; });
    {
        RegistryViewGuard guard("ia64");
        EXPECT_EQ(RegistryViewFlag(), static_cast<REGSAM>(KEY_WOW64_64KEY));
    }
    EXPECT_EQ(RegistryViewFlag(), static_cast<REGSAM>(KEY_WOW64_32KEY));
    {
        RegistryViewGuard guard("Win32");
        EXPECT_EQ(RegistryViewFlag(), static_cast<REGSAM>(KEY_WOW64_32KEY));
    }
    InjectWow64Answer([] { return false; });
    { RegistryViewGuard guard("Win32"); }
    EXPECT_EQ(RegistryViewFlag(), 0u);
}

TEST_F(RegistryTest, GetEnvironmentReadsTheProcessEnvironment) {
    // 32768 bytes hold the longest value an environment variable can have.
    char temp[32768] = {};
    ASSERT_GT(GetEnvironmentVariableA("TEMP", temp, sizeof temp), 0u);
    const std::string long_value(30000, 'e');
    // The 30,000-character variable is removed once the run is done, before the results are
    // compared.
    ASSERT_TRUE(SetEnvironmentVariableA("QOR_LONG_VALUE", long_value.c_str()));
    RegistryRun run;
    EXPECT_EQ(run.Run("Get Environment | TEMP | $T$\n"
                      "Get Environment | XYZ | undefined\n"
                      "Get Environment | QOR_LONG_VALUE | LONG\n"
                      "Get Environment | | ALL"),
              std::vector<std::string>{});
    SetEnvironmentVariableA("QOR_LONG_VALUE", nullptr);
    EXPECT_EQ(run.Value("T"), temp);
    EXPECT_EQ(run.Value("UNDEFINED"), "%XYZ%");
    EXPECT_TRUE(run.Value("LONG") == long_value) << run.Value("LONG").size();
    // Wrapping the whole list in separators lets each entry be searched as a complete entry,
    // whether it comes first, last or in between.
    const std::string all = "$NEWLINE$" + run.Value("ALL") + "$NEWLINE$";
    EXPECT_NE(all.find("$NEWLINE$TEMP=" + std::string(temp) + "$NEWLINE$"), std::string::npos);
    EXPECT_NE(all.find("$NEWLINE$QOR_LONG_VALUE=" + long_value + "$NEWLINE$"), std::string::npos);
    // The entries are joined with no separator after the last one.
    EXPECT_FALSE(run.Value("ALL").ends_with("$NEWLINE$"));
}

}  // namespace
