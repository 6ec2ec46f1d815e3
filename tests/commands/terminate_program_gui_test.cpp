// Terminate Program with the Windows ProgramAccess on a desktop of the test's own: a window of
// another process (test_window.cpp, beside this test) that counts the messages it gets and never
// closes, and a window of this process with the same class and a matching title, which the
// command must pass over.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_access_windows.h"
#include "program_run_support.h"
#include "runner_fixture.h"

namespace {

using runnertest::RunFixture;
using runnertest::ScriptErrors;

const std::vector<std::string> kNoErrors;
constexpr char kClass[] = "QorTestWindow";

int g_own_closes = 0;

LRESULT CALLBACK OwnWindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CLOSE) {
        ++g_own_closes;
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

void PumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

class TerminateProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        count_file_ = programtest::WorkFolder() + "counts.txt";
        DeleteFileA(count_file_.c_str());
        std::string command = "\"" + programtest::ThisFolder() + "test_window.exe\" \"" +
                              count_file_ + "\" \"Qor Probe Window\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &process_))
            << GetLastError();
        // In a new prefix the first start of a program can take over ten seconds (measured with
        // the 32-bit build); a warm prefix shows the window in well under one.
        for (int tries = 0; tries < 1200 && !FindWindowA(kClass, "Qor Probe Window"); ++tries) {
            Sleep(50);
        }
        ASSERT_TRUE(FindWindowA(kClass, "Qor Probe Window"));

        WNDCLASSA window_class{};
        window_class.lpfnWndProc = OwnWindowProcedure;
        window_class.hInstance = GetModuleHandleA(nullptr);
        window_class.lpszClassName = kClass;
        RegisterClassA(&window_class);
        own_ = CreateWindowA(kClass, "Qor Probe Window of the setup", WS_OVERLAPPEDWINDOW, 0, 0,
                             200, 100, nullptr, nullptr, window_class.hInstance, nullptr);
        ASSERT_TRUE(own_);
        g_own_closes = 0;
    }

    void TearDown() override {
        if (own_) DestroyWindow(own_);
        if (process_.hProcess) {
            TerminateProcess(process_.hProcess, 0);
            WaitForSingleObject(process_.hProcess, 5000);
            // Wine removes an ended process's window a little later; a window still listed
            // would take a pass of the next test.
            for (int tries = 0; tries < 200 && FindWindowA(kClass, "Qor Probe Window"); ++tries) {
                Sleep(50);
            }
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
    }

    void Run(const std::string& statement) {
        RunFixture fixture;
        WindowsProgramAccess programs;
        fixture.program_access = &programs;
        ASSERT_TRUE(fixture.Run(statement));
        EXPECT_EQ(ScriptErrors(fixture), kNoErrors);
    }

    // The other process's counts: once they read `expected` (within ten seconds, as a loaded
    // machine may hold the window's process back for a while), and again a moment later, so
    // that messages beyond the expected ones are seen too.
    std::string CountsAfter(const std::string& expected) {
        for (int tries = 0; tries < 200; ++tries) {
            if (programtest::ReadText(count_file_) == expected) break;
            Sleep(50);
        }
        Sleep(300);
        return programtest::ReadText(count_file_);
    }

    std::string count_file_;
    PROCESS_INFORMATION process_{};
    HWND own_ = nullptr;
};

TEST_F(TerminateProgram, BothTextsEmptyCloseNothing) {
    Run("Terminate Program |  | ");
    EXPECT_EQ(CountsAfter("cancel=0 close=0"), "cancel=0 close=0");
    PumpMessages();
    EXPECT_EQ(g_own_closes, 0);
}

TEST_F(TerminateProgram, AWindowThatStaysGetsOneCloseInEachOfTenPasses) {
    Run("Terminate Program |  | QorTest");
    EXPECT_EQ(CountsAfter("cancel=10 close=10"), "cancel=10 close=10");
    PumpMessages();
    EXPECT_EQ(g_own_closes, 0);
}

TEST_F(TerminateProgram, TheEnginesOwnWindowStaysWhenTheTitleMatchesIt) {
    Run("Terminate Program | of the setup | ");
    EXPECT_EQ(CountsAfter("cancel=0 close=0"), "cancel=0 close=0");
    PumpMessages();
    EXPECT_EQ(g_own_closes, 0);
    EXPECT_TRUE(IsWindow(own_));
}

TEST_F(TerminateProgram, TitleTestsAreCaseSensitive) {
    Run("Terminate Program | qor probe | QorTestWindow");
    EXPECT_EQ(CountsAfter("cancel=0 close=0"), "cancel=0 close=0");
    Run("Terminate Program | Qor Probe | QorTestWindow");
    EXPECT_EQ(CountsAfter("cancel=10 close=10"), "cancel=10 close=10");
}

}  // namespace
