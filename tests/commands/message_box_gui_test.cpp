// "MessageBox" with real message boxes under Xvfb: the runner runs a listing on the main thread
// over the Windows platform; a second thread finds the box by its caption, looks at its icon,
// buttons and owner, saves a screenshot and presses a button, as a user would.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "runner_fixture.h"
#include "runner_platform_windows.h"
#include "screenshot.h"

namespace {

// The real message boxes; the package "exists" so that the run starts.
class BoxPlatform : public WindowsRunnerPlatform {
  public:
    using WindowsRunnerPlatform::WindowsRunnerPlatform;
    bool FileExists(const std::string& path) override {
        return path == runnertest::kPackage || WindowsRunnerPlatform::FileExists(path);
    }
};

// What the driver saw of the box before it pressed the button.
struct SeenBox {
    bool found = false;
    std::string text;
    HICON icon = nullptr;
    std::vector<int> buttons;  // the identifiers of its visible buttons, IDOK to IDNO
    HWND owner = nullptr;
    bool screenshot_saved = false;
};

HWND WaitForBox(const char* caption, DWORD thread) {
    for (int attempt = 0; attempt < 500; ++attempt) {
        HWND box = FindWindowA("#32770", caption);
        if (box && IsWindowVisible(box) && GetWindowThreadProcessId(box, nullptr) == thread) {
            return box;
        }
        Sleep(20);
    }
    return nullptr;
}

BOOL CALLBACK NoteIcon(HWND child, LPARAM icon) {
    char class_name[32] = {};
    GetClassNameA(child, class_name, sizeof class_name);
    if (std::string(class_name) == "Static" &&
        (GetWindowLongPtrA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        *reinterpret_cast<HICON*>(icon) =
            reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
    }
    return TRUE;
}

// Another process's (or thread's) message box text can read empty just after it appears.
std::string BoxText(HWND box) {
    char text[1024] = {};
    for (int attempt = 0; attempt < 50 && text[0] == '\0'; ++attempt) {
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        if (text[0] == '\0') Sleep(20);
    }
    return text;
}

SeenBox LookAndPress(const char* caption, DWORD thread, int press, const std::string& shot) {
    SeenBox seen;
    HWND box = WaitForBox(caption, thread);
    if (!box) return seen;
    seen.found = true;
    seen.text = BoxText(box);
    EnumChildWindows(box, &NoteIcon, reinterpret_cast<LPARAM>(&seen.icon));
    for (int id = IDOK; id <= IDNO; ++id) {
        HWND button = GetDlgItem(box, id);
        if (button && (GetWindowLongPtrA(button, GWL_STYLE) & WS_VISIBLE)) {
            seen.buttons.push_back(id);
        }
    }
    seen.owner = GetWindow(box, GW_OWNER);
    if (!shot.empty()) {
        RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Sleep(300);
        seen.screenshot_saved = qortest::SaveScreenshot(shot);
    }
    SendMessageA(GetDlgItem(box, press), BM_CLICK, 0, 0);
    while (IsWindow(box)) Sleep(20);
    return seen;
}

// Runs the listing with the driver answering the box of this caption.
SeenBox RunWithBox(runnertest::RunFixture& fixture, const std::string& listing, const char* caption,
                   int press, const std::string& shot) {
    BoxPlatform platform(fixture.progress);
    fixture.runner_platform = &platform;
    SeenBox seen;
    const DWORD main_thread = GetCurrentThreadId();
    std::thread driver([&] { seen = LookAndPress(caption, main_thread, press, shot); });
    const bool ran = fixture.Run(listing);
    driver.join();
    EXPECT_TRUE(ran);
    return seen;
}

TEST(MessageBoxWindows, IconsAndButtonsOfTheCodesAndTheWordOfTheButtonPressed) {
    struct Case {
        const char* caption;
        const char* icon_code;
        const char* buttons_code;
        LPCSTR icon;  // the system icon shown
        std::vector<int> buttons;
        int press;
        const char* word;
        const char* shot;
    };
    const Case cases[] = {
        {"Warning box",
         "2",
         "2",
         IDI_WARNING,
         {IDOK, IDCANCEL},
         IDCANCEL,
         "CANCEL",
         "message_box_warning_ok_cancel"},
        {"Question box",
         "1",
         "4",
         IDI_QUESTION,
         {IDYES, IDNO},
         IDYES,
         "YES",
         "message_box_question_yes_no"},
        {"Error box",
         "3",
         "0",
         IDI_ERROR,
         {IDABORT, IDRETRY, IDIGNORE},
         IDRETRY,
         "RETRY",
         "message_box_error_abort_retry_ignore"},
        {"Information box", "0", "5", IDI_INFORMATION, {IDCANCEL, IDYES, IDNO}, IDNO, "NO", ""},
        {"Retry box", "0", "3", IDI_INFORMATION, {IDCANCEL, IDRETRY}, IDRETRY, "RETRY", ""},
    };
    for (const Case& c : cases) {
        runnertest::RunFixture fixture;
        const SeenBox seen =
            RunWithBox(fixture,
                       std::string("Set Variable | WHAT | buttons\nMessageBox | ") + c.caption +
                           " | Line one$NEWLINE$Line two with $WHAT$ | " + c.icon_code + " | " +
                           c.buttons_code + " | RES\nSet Variable | AFTER | 1",
                       c.caption, c.press, c.shot);
        ASSERT_TRUE(seen.found) << c.caption;
        EXPECT_EQ(seen.text, "Line one\r\nLine two with buttons") << c.caption;
        EXPECT_EQ(seen.icon, LoadIconA(nullptr, c.icon)) << c.caption;
        EXPECT_EQ(seen.buttons, c.buttons) << c.caption;
        EXPECT_EQ(seen.owner, nullptr) << c.caption;  // no dialog window
        if (*c.shot) {
            EXPECT_TRUE(seen.screenshot_saved) << c.caption;
        }
        EXPECT_EQ(fixture.Value("RES"), c.word) << c.caption;
        EXPECT_EQ(fixture.Value("AFTER"), "1") << c.caption;
    }
}

// The dialog window owns the box while it is a window; once it is destroyed, the box is shown
// without owner instead of failing.
TEST(MessageBoxWindows, OwnedByTheDialogWindowAndOwnerlessWhenItIsGone) {
    HWND window = CreateWindowExA(0, "STATIC", "Dialog window", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  10, 10, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    {
        runnertest::RunFixture fixture;
        fixture.session.dialog_window = reinterpret_cast<std::uintptr_t>(window);
        const SeenBox seen = RunWithBox(fixture, "MessageBox | Owned box | Text | 1 | 4 | RES",
                                        "Owned box", IDNO, "message_box_owned");
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.owner, window);
        EXPECT_EQ(fixture.Value("RES"), "NO");
    }
    DestroyWindow(window);
    ASSERT_FALSE(IsWindow(window));
    {
        runnertest::RunFixture fixture;
        fixture.session.dialog_window = reinterpret_cast<std::uintptr_t>(window);
        const SeenBox seen = RunWithBox(fixture, "MessageBox | Orphan box | Text | 2 | 2 | RES",
                                        "Orphan box", IDOK, "message_box_former_owner");
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.owner, nullptr);
        EXPECT_EQ(fixture.Value("RES"), "OK");
    }
}

// An install action whose media cannot be made present (a media step that fails, media layout
// 2): its text in a stop box with only OK, captioned with the message caption and owned by the
// dialog window; the run ends when the box is answered.
TEST(MessageBoxWindows, MissingMediaShowsAStopBoxOwnedByTheDialogWindowAndEndsTheRun) {
    HWND window = CreateWindowExA(0, "STATIC", "Dialog window", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  10, 10, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    runnertest::RunFixture fixture;
    fixture.session.dialog_window = reinterpret_cast<std::uintptr_t>(window);
    fixture.steps.media_failure = "The media block DISK1\\ cannot be found";
    const SeenBox seen =
        RunWithBox(fixture,
                   "@title Media Probe\n@media-layout 2\n"
                   "[header 51A0F001] [media DISK1\\] Install Files | *.* | a | C:\\App\\\n"
                   "Set Variable | AFTER | ran\n",
                   "Media Probe - Corvelle Wizard", IDOK, "install_files_media_missing");
    DestroyWindow(window);
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.text, "The media block DISK1\\ cannot be found");
    EXPECT_EQ(seen.icon, LoadIconA(nullptr, IDI_HAND));
    EXPECT_EQ(seen.buttons, std::vector<int>{IDOK});
    EXPECT_EQ(seen.owner, window);
    EXPECT_TRUE(seen.screenshot_saved);
    EXPECT_EQ(fixture.Value("AFTER"), std::nullopt) << "the run ended";
}

}  // namespace
