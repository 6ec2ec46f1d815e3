// Run Program over the Windows platform, with the project's probe program (probe_program.cpp)
// as the program started: exit codes when waiting and not, a program path with blanks, a
// document opened through a file type this test registers, a file without association, and a
// PROGRESS value that becomes no integer while the program runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "program_run_support.h"

namespace {

using namespace programtest;

// Wine's shell finds file types only under HKEY_LOCAL_MACHINE\Software\Classes (measured: a type
// registered under HKEY_CURRENT_USER\Software\Classes alone is not found), so the test registers
// its type there; the prefix is the test's own.
const HKEY kClassesRoot = HKEY_LOCAL_MACHINE;
constexpr char kClasses[] = "Software\\Classes\\";
constexpr char kExtension[] = ".qorprobe";
constexpr char kProgId[] = "QorProbe.Document";

bool SetDefaultValue(const std::string& key, const std::string& value) {
    HKEY handle = nullptr;
    if (RegCreateKeyExA(kClassesRoot, (kClasses + key).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                        &handle, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const LONG result =
        RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
    RegCloseKey(handle);
    return result == ERROR_SUCCESS;
}

class RunProgramWindows : public ::testing::Test {
  protected:
    void TearDown() override {
        RegDeleteTreeA(kClassesRoot, (std::string(kClasses) + kExtension).c_str());
        RegDeleteTreeA(kClassesRoot, (std::string(kClasses) + kProgId).c_str());
    }

    // Runs the listing over the Windows platform; the value of RES afterwards.
    std::optional<std::string> Run(const std::string& listing) {
        fixture_.runner_platform = &platform_;
        EXPECT_TRUE(fixture_.Run("Set Variable | PROBE | " + Probe() + "\n" + listing));
        return fixture_.Value("RES");
    }

    runnertest::RunFixture fixture_;
    ProgramPlatform platform_{fixture_.progress};
};

TEST_F(RunProgramWindows, WaitedForTheExitCodeOtherwiseStillActive) {
    const std::string mark = WorkFolder() + "waited.mark";
    DeleteFileA(mark.c_str());
    EXPECT_EQ(
        Run("Run Program | $PROBE$ | TRUE | sleep 300 touch \"" + mark + "\" exit 7 | TRUE | RES"),
        "7");
    EXPECT_TRUE(Exists(mark));
    EXPECT_EQ(platform_.errors, std::vector<std::string>{});
}

TEST_F(RunProgramWindows, NotWaitedForAProgramThatKeepsRunningGives259) {
    const DWORD started = GetTickCount();
    EXPECT_EQ(Run("Run Program | $PROBE$ | TRUE | sleep 3000 exit 5 | FALSE | RES"), "259");
    EXPECT_LT(GetTickCount() - started, 2500u);
}

TEST_F(RunProgramWindows, ProgramPathWithBlanksAndQuotedParameters) {
    const std::string folder = WorkFolder() + "with blanks\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string program = folder + "probe program.exe";
    ASSERT_TRUE(CopyFileA(Probe().c_str(), program.c_str(), FALSE));
    const std::string record = folder + "record.txt";
    DeleteFileA(record.c_str());
    EXPECT_EQ(
        Run("Run Program | " + program + " | TRUE | record \"" + record + "\" exit 3 | TRUE | RES"),
        "3");
    const std::string text = ReadText(record);
    EXPECT_NE(text.find("record \"" + record + "\" exit 3"), std::string::npos) << text;
}

TEST_F(RunProgramWindows, MissingProgramGivesMinusOne) {
    EXPECT_EQ(Run("Run Program | " + WorkFolder() + "not-there.exe | TRUE |  | TRUE | RES"), "-1");
}

TEST_F(RunProgramWindows, DocumentOpenedByItsRegisteredProgramOrMinusOneWithoutAssociation) {
    ASSERT_TRUE(SetDefaultValue(kExtension, kProgId));
    ASSERT_TRUE(SetDefaultValue(std::string(kProgId) + "\\shell\\open\\command",
                                "\"" + Probe() + "\" record \"%1.opened\" exit 42"));
    const std::string document = WorkFolder() + "letter" + kExtension;
    ASSERT_TRUE(CloseHandle(
        CreateFileA(document.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr)));
    DeleteFileA((document + ".opened").c_str());
    EXPECT_EQ(Run("Run Program | " + document + " | TRUE |  | TRUE | RES"), "42");
    EXPECT_TRUE(Exists(document + ".opened"));

    const std::string orphan = WorkFolder() + "letter.qornone";
    ASSERT_TRUE(CloseHandle(
        CreateFileA(orphan.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr)));
    runnertest::RunFixture second;
    ProgramPlatform platform(second.progress);
    second.runner_platform = &platform;
    ASSERT_TRUE(second.Run("Run Program | " + orphan + " | TRUE |  | TRUE | RES"));
    EXPECT_EQ(second.Value("RES"), "-1");
}

// The script error of PROGRESS leaves the statement only once the program has ended: the
// program's last act, the mark file, is there when the run reports the error.
TEST_F(RunProgramWindows, ProgressBecomingNoIntegerWhileWaitingIsAnErrorAfterTheProgramEnded) {
    const std::string mark = WorkFolder() + "progress.mark";
    DeleteFileA(mark.c_str());
    // The waiting loop stores the progress once per message it processes: a posted message
    // after the change makes the next pass, as a dialog's timer would.
    const DWORD main_thread = GetCurrentThreadId();
    std::thread changer([this, main_thread] {
        for (int i = 0; i < 200 && !fixture_.progress.IsLongOperation(); ++i) Sleep(10);
        Sleep(200);
        fixture_.store.Assign("PROGRESS", "x", "test");
        PostThreadMessageA(main_thread, WM_APP, 0, 0);
    });
    const std::optional<std::string> result =
        Run("Run Program | $PROBE$ | TRUE | sleep 1500 touch \"" + mark +
            "\" | TRUE | RES\n"
            "Set Variable | AFTER | 1");
    changer.join();
    EXPECT_EQ(platform_.errors,
              std::vector<std::string>{"Line 2: 'x' is not a valid integer value"});
    EXPECT_TRUE(Exists(mark));
    EXPECT_EQ(result, std::nullopt);
    EXPECT_EQ(fixture_.Value("AFTER"), std::nullopt);
    EXPECT_FALSE(fixture_.progress.IsLongOperation());
}

}  // namespace
