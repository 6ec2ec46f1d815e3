// A setup with three wizard pages under Xvfb, driven as a user would: the pages found by their
// captions, buttons pressed with BM_CLICK, the folder browser answered (BFFM_SETSELECTIONA with
// a path written into the setup's memory, then OK), the cancel question answered Yes. The
// variables the run leaves are read from the recording plug-in; every page is photographed.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "screenshot.h"
#include "setup_fixture.h"
#include "wizard_listing.h"

namespace {

using setuptest::FolderOf;
using setuptest::Listing;
using setuptest::MakeSetup;
using setuptest::NewFolder;
using setuptest::SetupRecipe;

constexpr char kMessageCaption[] = "Wizard Test - Corvelle Wizard";
constexpr DWORD kWaitLimit = 20000;
constexpr DWORD kPaintTime = 300;

std::string WindowText(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The text of another process's control (GetWindowTextA does not ask another process's edit).
std::string ControlText(HWND control) {
    char text[512] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 5000, &copied);
    return text;
}

// Waits until the control shows the text (the setup takes the user's action first); the text
// it shows at the end.
std::string WaitForText(HWND control, const std::string& expected) {
    std::string shown = ControlText(control);
    for (DWORD waited = 0; waited < 5000 && shown != expected; waited += 20) {
        Sleep(20);
        shown = ControlText(control);
    }
    return shown;
}

bool HasVisibleStyle(HWND window) {
    return window && (GetWindowLongPtrA(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

struct TopSearch {
    DWORD process_id;
    std::string caption_start;
    std::string class_name;  // empty: any
    HWND found = nullptr;
};

BOOL CALLBACK MatchTop(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<TopSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->process_id || !HasVisibleStyle(window)) return TRUE;
    char class_name[64] = {};
    GetClassNameA(window, class_name, sizeof class_name);
    if (!search->class_name.empty() && search->class_name != class_name) return TRUE;
    if (WindowText(window).rfind(search->caption_start, 0) != 0) return TRUE;
    search->found = window;
    return FALSE;
}

// The visible top-level window of the setup whose caption starts with the text.
HWND WaitForWindow(const setuptest::StartedSetup& setup, const std::string& caption_start,
                   const std::string& class_name = "") {
    for (DWORD waited = 0; waited < kWaitLimit; waited += 20) {
        TopSearch search{setup.ProcessId(), caption_start, class_name};
        EnumWindows(&MatchTop, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            Sleep(kPaintTime);
            return search.found;
        }
        if (WaitForSingleObject(setup.Process(), 0) == WAIT_OBJECT_0) break;
        Sleep(20);
    }
    ADD_FAILURE() << "no window \"" << caption_start << "\"";
    return nullptr;
}

struct ChildSearch {
    std::string text;
    std::string class_name;
    HWND found = nullptr;
};

BOOL CALLBACK MatchChild(HWND child, LPARAM parameter) {
    auto* search = reinterpret_cast<ChildSearch*>(parameter);
    char class_name[64] = {};
    GetClassNameA(child, class_name, sizeof class_name);
    if (!search->class_name.empty() && search->class_name != class_name) return TRUE;
    if (!search->text.empty() && WindowText(child) != search->text) return TRUE;
    search->found = child;
    return FALSE;
}

// A control of the page by its text (or the first of a class when the text is empty).
HWND Child(HWND page, const std::string& text, const std::string& class_name = "") {
    ChildSearch search{text, class_name};
    EnumChildWindows(page, &MatchChild, reinterpret_cast<LPARAM>(&search));
    EXPECT_NE(search.found, nullptr) << "no control \"" << text << "\" " << class_name;
    return search.found;
}

// Presses a button without waiting for what its click does (a question may stay up).
void Press(HWND button) {
    ASSERT_NE(button, nullptr);
    PostMessageA(button, BM_CLICK, 0, 0);
}

// Waits until the page is no longer shown.
void WaitHidden(HWND page) {
    for (DWORD waited = 0; waited < kWaitLimit && HasVisibleStyle(page); waited += 20) Sleep(20);
}

void Shot(const std::string& name) {
    EXPECT_TRUE(qortest::SaveScreenshot(name));
}

// Chooses a folder in the setup's folder browser: the path is written into the setup's memory,
// selected with BFFM_SETSELECTIONA, and OK is pressed.
void ChooseFolder(const setuptest::StartedSetup& setup, const std::string& path) {
    HWND browser = WaitForWindow(setup, "Browse for Folder", "#32770");
    ASSERT_NE(browser, nullptr);
    Shot("wizard_folder_browser");
    void* remote = VirtualAllocEx(setup.Process(), nullptr, path.size() + 1,
                                  MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    ASSERT_NE(remote, nullptr);
    ASSERT_TRUE(
        WriteProcessMemory(setup.Process(), remote, path.c_str(), path.size() + 1, nullptr));
    SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(remote));
    Sleep(kPaintTime);
    PostMessageA(browser, WM_COMMAND, IDOK, 0);
    WaitHidden(browser);
    VirtualFreeEx(setup.Process(), remote, 0, MEM_RELEASE);
}

// Answers the cancel question with Yes, after checking its caption and text.
void AnswerCancelYes(const setuptest::StartedSetup& setup) {
    HWND box = WaitForWindow(setup, kMessageCaption, "#32770");
    ASSERT_NE(box, nullptr);
    std::string text;
    for (int attempt = 0; attempt < 100 && text.empty(); ++attempt) {
        char buffer[512] = {};
        GetDlgItemTextA(box, 0xFFFF, buffer, sizeof buffer);
        text = buffer;
        if (text.empty()) Sleep(20);
    }
    EXPECT_EQ(text, "Are you sure you want to cancel?");
    EXPECT_NE(GetDlgItem(box, IDYES), nullptr);
    EXPECT_NE(GetDlgItem(box, IDNO), nullptr);
    Shot("wizard_cancel_question");
    Press(GetDlgItem(box, IDYES));
}

TEST(WizardGui, NextBackNextNextCancelYes) {
    const std::string record = NewFolder("gui-out") + "record.txt";
    SetupRecipe recipe = Listing(WizardListing(record));
    recipe.resources = WizardFixture("wizard.7z");
    const std::string program = MakeSetup("gui", recipe);

    setuptest::StartedSetup setup;
    ASSERT_TRUE(setup.Start(program, "", FolderOf(program) + "temp\\"));

    HWND welcome = WaitForWindow(setup, "Welcome");
    ASSERT_NE(welcome, nullptr);
    EXPECT_NE(GetWindowLongPtrA(welcome, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
    Shot("wizard_welcome");
    Press(Child(welcome, "&Next >"));

    HWND folder = WaitForWindow(setup, "Destination Folder");
    ASSERT_NE(folder, nullptr);
    EXPECT_FALSE(HasVisibleStyle(welcome));
    HWND target = Child(folder, "", "Edit");
    EXPECT_EQ(ControlText(target), "C:\\Program Files\\Maker\\App");
    Press(Child(folder, "&Browse..."));
    ChooseFolder(setup, "C:\\users");
    EXPECT_EQ(WaitForText(target, "C:\\users\\Maker\\App"), "C:\\users\\Maker\\App");
    RedrawWindow(folder, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    Sleep(kPaintTime);
    Shot("wizard_folder");
    Press(Child(folder, "< &Back"));

    welcome = WaitForWindow(setup, "Welcome");
    ASSERT_NE(welcome, nullptr);
    Press(Child(welcome, "&Next >"));
    folder = WaitForWindow(setup, "Destination Folder");
    ASSERT_NE(folder, nullptr);
    Press(Child(folder, "&Next >"));

    HWND ready = WaitForWindow(setup, "Ready to Install");
    ASSERT_NE(ready, nullptr);
    Shot("wizard_ready");
    Press(Child(ready, "Cancel"));
    AnswerCancelYes(setup);

    ASSERT_EQ(setup.Finish(kWaitLimit), 0);
    const std::map<std::string, std::string> values = setuptest::ReadRecord(record);
    EXPECT_EQ(values.at("WIZARD"), "CANCEL");
    EXPECT_EQ(values.at("FOLDER_RESULT"), "NEXT");
    EXPECT_EQ(values.at("TARGETDIR"), "C:\\users\\Maker\\App");
    EXPECT_EQ(values.at("SHOWN"), "NOTMODAL");
    EXPECT_NE(values.at("SHOWN_WINDOW"), "0");
    EXPECT_EQ(values.at("WINDOWHANDLE"), "0");
}

// The hidden window of the setup that takes its tray icon's messages, once the icon is shown.
HWND WaitForTrayWindow(const setuptest::StartedSetup& setup) {
    for (DWORD waited = 0; waited < kWaitLimit; waited += 20) {
        HWND window = nullptr;
        while ((window = FindWindowExA(nullptr, window, "TImageListPool", nullptr)) != nullptr) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == setup.ProcessId()) return window;
        }
        if (WaitForSingleObject(setup.Process(), 0) == WAIT_OBJECT_0) break;
        Sleep(20);
    }
    ADD_FAILURE() << "no tray icon window";
    return nullptr;
}

// A visible top-level window of the setup whose caption starts with the text, now.
bool ShownNow(const setuptest::StartedSetup& setup, const std::string& caption_start) {
    TopSearch search{setup.ProcessId(), caption_start, ""};
    EnumWindows(&MatchTop, reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr;
}

// System Tray hides the progress page into the tray; the modal page shown next waits hidden
// until the user clicks the tray icon (the shell's click: the icon's callback message).
TEST(WizardGui, PageShownWhileInTheTrayWaitsForTheIconsClick) {
    const std::string record = NewFolder("gui-tray-out") + "record.txt";
    SetupRecipe recipe = Listing(
        "@title Wizard Test\n"
        "Display Dialog | Ready | SHOWN | FALSE |  |  | \n"
        "System Tray | TRUE | FALSE | FALSE | FALSE\n"
        "MessageBalloon | Almost done | Files copied. | 0 | 5\n"
        "Display Dialog | Welcome | WIZARD | TRUE |  |  | \n" +
        setuptest::RecordStatement(record));
    recipe.resources = WizardFixture("wizard.7z");
    const std::string program = MakeSetup("gui-tray", recipe);

    setuptest::StartedSetup setup;
    ASSERT_TRUE(setup.Start(program, "", FolderOf(program) + "temp\\"));
    HWND tray = WaitForTrayWindow(setup);
    ASSERT_NE(tray, nullptr);
    Sleep(kPaintTime);
    EXPECT_FALSE(ShownNow(setup, "Ready"));
    EXPECT_FALSE(ShownNow(setup, "Welcome"));

    PostMessageA(tray, WM_APP + 0x51, 1, WM_LBUTTONUP);
    HWND welcome = WaitForWindow(setup, "Welcome");
    ASSERT_NE(welcome, nullptr);
    EXPECT_FALSE(ShownNow(setup, "Ready"));
    Press(Child(welcome, "&Next >"));

    ASSERT_EQ(setup.Finish(kWaitLimit), 0);
    const std::map<std::string, std::string> values = setuptest::ReadRecord(record);
    EXPECT_EQ(values.at("WIZARD"), "NEXT");
    EXPECT_EQ(values.at("SHOWN"), "NOTMODAL");
}

}  // namespace
