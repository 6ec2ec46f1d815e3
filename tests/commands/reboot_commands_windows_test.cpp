// "Reboot and Resume" and "Reboot Computer" over the Windows platform: the resume entry is
// written into the Wine prefix's real registry and read back; only the restart is replaced by a
// recording double, since the real one would end every program of the prefix. Every value the
// tests may write is deleted again when a test ends, failed or not: Wine would start it at its
// next start.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runner_fixture.h"
#include "runner_platform_windows.h"

namespace {

constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kValueName[] = "7E57C0DE";
constexpr char kProduct[] = "@product-code {7E57C0DE-2900-4000-8000-000000000029}\n";

// The Windows platform with the restart recorded instead of made; the package "exists".
class NoRestartPlatform : public WindowsRunnerPlatform {
  public:
    using WindowsRunnerPlatform::WindowsRunnerPlatform;
    int restarts = 0;
    void RestartComputer() override { ++restarts; }
    bool FileExists(const std::string& path) override {
        return path == runnertest::kPackage || WindowsRunnerPlatform::FileExists(path);
    }
};

std::optional<std::string> ReadRunValue(HKEY root, const char* name) {
    char data[16384] = {};
    DWORD size = sizeof data - 1;
    DWORD type = 0;
    if (RegGetValueA(root, kRunKey, name, RRF_RT_ANY, &type, data, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    if (type != REG_SZ) return "<type " + std::to_string(type) + ">";
    return std::string(data);
}

bool RunKeyExists(HKEY root) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, kRunKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// The names of the values of a Run key (empty when the key is missing).
std::vector<std::string> RunValueNames(HKEY root) {
    std::vector<std::string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, kRunKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
    for (DWORD index = 0;; ++index) {
        char name[256] = {};
        DWORD length = sizeof name;
        if (RegEnumValueA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        names.emplace_back(name, length);
    }
    RegCloseKey(key);
    return names;
}

class RebootCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        RemoveTestValues();
        user_key_existed_ = RunKeyExists(HKEY_CURRENT_USER);
        // The user's Run key is removed when it holds nothing else, so that its creation is
        // seen; it is made again in TearDown when it was there.
        if (RunValueNames(HKEY_CURRENT_USER).empty()) RegDeleteKeyA(HKEY_CURRENT_USER, kRunKey);
        before_machine_ = RunValueNames(HKEY_LOCAL_MACHINE);
        before_user_ = RunValueNames(HKEY_CURRENT_USER);
    }
    void TearDown() override {
        RemoveTestValues();
        if (user_key_existed_) {
            HKEY key = nullptr;
            if (RegCreateKeyExA(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                nullptr) == ERROR_SUCCESS) {
                RegCloseKey(key);
            }
        } else if (RunValueNames(HKEY_CURRENT_USER).empty()) {
            RegDeleteKeyA(HKEY_CURRENT_USER, kRunKey);
        }
    }

    static void RemoveTestValues() {
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            HKEY key = nullptr;
            if (RegOpenKeyExA(root, kRunKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) continue;
            RegDeleteValueA(key, kValueName);
            RegCloseKey(key);
        }
    }

    // Runs the listing with ALLUSERS and CMDLINE as given and the resume program.
    void Run(const std::string& listing, const char* all_users, const std::string& command_line) {
        runnertest::RunFixture fixture;
        fixture.facts.all_users = all_users;
        fixture.facts.command_line = command_line;
        fixture.session.resume_program = "C:\\Setup Files\\Product Setup.exe";
        fixture.runner_platform = &platform_;
        ASSERT_TRUE(fixture.Run(listing));
        after_value_ = fixture.Value("AFTER");
    }

    ProgressState flags_;
    NoRestartPlatform platform_{flags_};
    bool user_key_existed_ = false;
    std::vector<std::string> before_machine_;
    std::vector<std::string> before_user_;
    std::optional<std::string> after_value_;
};

TEST_F(RebootCommands, AllUsersWritesTheMachineRunValueThenRestartsOnce) {
    Run(std::string(kProduct) + "Reboot and Resume\nSet Variable | AFTER | 1", "TRUE",
        "/s NAME=\"A B\"");
    EXPECT_EQ(ReadRunValue(HKEY_LOCAL_MACHINE, kValueName),
              "\"C:\\Setup Files\\Product Setup.exe\" /s NAME=\"A B\"");
    EXPECT_EQ(ReadRunValue(HKEY_CURRENT_USER, kValueName), std::nullopt);
    EXPECT_EQ(platform_.restarts, 1);
    EXPECT_EQ(after_value_, std::nullopt);
}

// SetUp has removed the user's Run key unless it holds values of its own.
TEST_F(RebootCommands, PerUserCreatesTheUserRunKeyWhenMissing) {
    Run(std::string(kProduct) + "Reboot and Resume\nSet Variable | AFTER | 1", "FALSE", "");
    EXPECT_EQ(ReadRunValue(HKEY_CURRENT_USER, kValueName),
              "\"C:\\Setup Files\\Product Setup.exe\"");
    EXPECT_EQ(ReadRunValue(HKEY_LOCAL_MACHINE, kValueName), std::nullopt);
    EXPECT_EQ(platform_.restarts, 1);
    EXPECT_EQ(after_value_, std::nullopt);
}

// A product code that is no braced GUID gives no value name: nothing is written in either
// hive, and the restart comes all the same. So does Reboot Computer, which writes nothing.
TEST_F(RebootCommands, NothingWrittenWithoutAGuidOrForRebootComputer) {
    const std::string long_line(10000, '"');
    const std::string listings[] = {
        "@product-code 7E57C0DE-2900-4000-8000-000000000029\nReboot and Resume\n",
        "@product-code {7E57C0DE}\nReboot and Resume\n",
        std::string(kProduct) + "Reboot Computer\n",
    };
    for (const std::string& listing : listings) {
        const int restarts = platform_.restarts;
        Run(listing + "Set Variable | AFTER | 1", "TRUE", long_line);
        EXPECT_EQ(platform_.restarts, restarts + 1) << listing;
        EXPECT_EQ(after_value_, std::nullopt) << listing;
        EXPECT_EQ(RunValueNames(HKEY_LOCAL_MACHINE), before_machine_) << listing;
        EXPECT_EQ(RunValueNames(HKEY_CURRENT_USER), before_user_) << listing;
    }
}

TEST_F(RebootCommands, LongCommandLineWithQuotesIsWrittenWhole) {
    std::string command_line;
    while (command_line.size() < 10000) command_line += "\"quoted arg\" NAME=\"a b\" ";
    Run(std::string(kProduct) + "Reboot and Resume", "FALSE", command_line);
    EXPECT_EQ(ReadRunValue(HKEY_CURRENT_USER, kValueName),
              "\"C:\\Setup Files\\Product Setup.exe\" " + command_line);
    EXPECT_EQ(platform_.restarts, 1);
}

}  // namespace
