// The wizard's tray over real windows: the tray icon through the real Shell_NotifyIconA (its
// calls recorded by a wrapper; under Xvfb the shell takes the icon but shows nothing), a real
// minimize through WM_SYSCOMMAND, the icon's click as the shell sends it (its callback message
// posted to the icons' window), the shell's balloon and our own balloon window.
#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "balloon_window.h"
#include "dialog_display.h"
#include "dialog_screen_windows.h"
#include "dialog_statements.h"
#include "screenshot.h"
#include "window_controls.h"

namespace dialogtest {
namespace {

using K = ControlKind;

struct NotifyCall {
    DWORD action;
    UINT flags;
    HWND window;
    std::string tip;
    std::string info;
    std::string info_title;
    UINT timeout;
    DWORD info_flags;
};

void Pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Pumps messages for about `ms` milliseconds.
void PumpFor(DWORD ms) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        Pump();
        Sleep(20);
    }
}

// A message-only window that runs a test's step when WM_APP comes in: posted between other
// messages, the step runs between them.
LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != WM_APP) return DefWindowProcA(window, message, wparam, lparam);
    (*reinterpret_cast<std::function<void()>*>(GetWindowLongPtrA(window, GWLP_USERDATA)))();
    return 0;
}

HWND MakeProbe(std::function<void()>& step) {
    WNDCLASSA probe_class{};
    probe_class.lpfnWndProc = ProbeProc;
    probe_class.hInstance = GetModuleHandleA(nullptr);
    probe_class.lpszClassName = "TrayTestProbe";
    RegisterClassA(&probe_class);
    HWND probe = CreateWindowExA(0, "TrayTestProbe", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(probe, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&step));
    return probe;
}

// A timer procedure (stdcall on 32-bit Windows, so a named function) that ends a modal wait.
VOID CALLBACK EndTheWait(HWND, UINT, UINT_PTR, DWORD) {
    PostQuitMessage(0);
}

class TrayWindows : public testing::Test {
  protected:
    TrayWindows() {
        for (const char* key : {"1", "2"}) {
            bench.Build(key, std::string("Page") + key + ".dfm",
                        {{K::kButton, "Next", {{"Tag", "1"}, {"Caption", "Next"}}}}, {},
                        std::string("Page ") + key);
            bench.runtime->PrepareDialog(key);
        }
    }

    HWND PageWindow(const char* key) { return WindowOf(bench.runtime->FindDialog(key)->Form()); }

    TrayOptions Options(bool shell_balloons) {
        return {shell_balloons, [this](DWORD action, NOTIFYICONDATAA* data) {
                    calls.push_back({action, data->uFlags, data->hWnd, data->szTip, data->szInfo,
                                     data->szInfoTitle, data->uTimeout, data->dwInfoFlags});
                    return Shell_NotifyIconA(action, data);
                }};
    }

    // The shell's click on the tray icon.
    void ClickTrayIcon() {
        PostMessageA(screen.Tray().MessageWindow(), TrayIcons::kCallbackMessage,
                     TrayIcons::kTrayIcon, WM_LBUTTONUP);
    }

    DialogBench bench{WindowControls(false)};
    std::vector<NotifyCall> calls;
    WindowsDialogScreen screen{DialogScreenEvents{nullptr, [this] { display.Minimized(); },
                                                  [this] { display.CloseRefused(); },
                                                  [this] { display.RestoreFromTray(); }},
                               Options(true)};
    DialogDisplay display{*bench.runtime, screen};
    DialogStatements statements{*bench.runtime, display, screen};
};

TEST_F(TrayWindows, MinimizedPageGoesToTheTrayAndAPageShownMeanwhileWaitsForTheClick) {
    display.ShowDialog("1", false);
    HWND first = PageWindow("1");
    HWND second = PageWindow("2");
    ASSERT_TRUE(IsWindowVisible(first));

    statements.ShowTrayIcon("Demo Setup");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].action, DWORD{NIM_ADD});
    EXPECT_EQ(calls[0].flags, UINT{NIF_MESSAGE | NIF_ICON | NIF_TIP});
    EXPECT_EQ(calls[0].tip, "Demo Setup");
    EXPECT_EQ(calls[0].window, screen.Tray().MessageWindow());
    ASSERT_TRUE(screen.TrayIconVisible()) << "the shell did not take the icon";

    // The user minimizes the page: it goes to the tray; the icon's click brings it back.
    SendMessageA(first, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump();
    EXPECT_FALSE(IsWindowVisible(first));
    EXPECT_TRUE(display.MinimizedToTray());
    ClickTrayIcon();
    Pump();
    EXPECT_TRUE(IsWindowVisible(first));
    EXPECT_FALSE(IsIconic(first));
    EXPECT_FALSE(display.MinimizedToTray());

    // System Tray's first flag: the dialog window hidden, the wizard in the tray. A modal page
    // then waits hidden until the icon's click shows it; its Next ends the wait. The posted
    // messages come in the order they were posted.
    statements.HideToTray(reinterpret_cast<std::uintptr_t>(first));
    EXPECT_FALSE(IsWindowVisible(first));
    int visible_while_pending = -1;
    std::function<void()> step = [&] {
        if (visible_while_pending < 0) {
            visible_while_pending = IsWindowVisible(second) ? 1 : 0;
        } else {
            bench.Control(*bench.runtime->FindDialog("2"), "Next").Raise(ControlEvent::kClick);
        }
    };
    HWND probe = MakeProbe(step);
    PostMessageA(probe, WM_APP, 0, 0);
    ClickTrayIcon();
    PostMessageA(probe, WM_APP, 0, 0);
    // A wait that nothing ends would hang the test: a timer ends it with WM_QUIT (cancel).
    const UINT_PTR guard = SetTimer(nullptr, 0, 10000, EndTheWait);
    const DialogDisplayOutcome outcome = display.ShowDialog("2", true);
    KillTimer(nullptr, guard);
    MSG quit;
    PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    DestroyWindow(probe);
    EXPECT_EQ(visible_while_pending, 0);
    EXPECT_EQ(outcome.code, kDialogNext);
    EXPECT_TRUE(IsWindowVisible(second));
    EXPECT_FALSE(IsWindowVisible(first));
    EXPECT_EQ(display.RestoreTarget(), reinterpret_cast<std::uintptr_t>(second));
    EXPECT_EQ(display.PendingDialog(), nullptr);

    statements.HideTrayIcon();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].action, DWORD{NIM_DELETE});
    EXPECT_FALSE(screen.TrayIconVisible());
    statements.HideTrayIcon();  // not visible: nothing
    EXPECT_EQ(calls.size(), 2u);
}

TEST(TrayShellBalloon, ModifiesTheIconWithItsInfo) {
    std::vector<NotifyCall> calls;
    TrayIcons icons(
        nullptr, {true, [&](DWORD action, NOTIFYICONDATAA* data) {
                      calls.push_back({action, data->uFlags, data->hWnd, data->szTip, data->szInfo,
                                       data->szInfoTitle, data->uTimeout, data->dwInfoFlags});
                      return Shell_NotifyIconA(action, data);
                  }});
    icons.ShowBalloon({"Almost done", "Files copied.", 2, 30000, "Demo Setup"});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].action, DWORD{NIM_ADD});
    EXPECT_EQ(calls[0].tip, "Demo Setup");
    EXPECT_EQ(calls[1].action, DWORD{NIM_MODIFY});
    EXPECT_EQ(calls[1].flags, UINT{NIF_INFO});
    EXPECT_EQ(calls[1].info, "Files copied.");
    EXPECT_EQ(calls[1].info_title, "Almost done");
    EXPECT_EQ(calls[1].timeout, 30000u);
    EXPECT_EQ(calls[1].info_flags, DWORD{2});
    EXPECT_EQ(icons.BalloonWindow(), nullptr);

    // Texts longer than the fields are cut, never overrun.
    icons.ShowBalloon(
        {std::string(200, 'T'), std::string(600, 'x'), 1, 10000, std::string(300, 'p')});
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[2].action, DWORD{NIM_MODIFY});
    EXPECT_EQ(calls[2].tip, std::string(127, 'p'));
    EXPECT_EQ(calls[3].info, std::string(255, 'x'));
    EXPECT_EQ(calls[3].info_title, std::string(63, 'T'));
}

TEST(TrayBalloonWindow, ShowsAboveTheNotificationAreaAndClosesOnClickOrTimeOut) {
    std::vector<DWORD> actions;
    TrayIcons icons(nullptr, {false, [&](DWORD action, NOTIFYICONDATAA* data) {
                                  actions.push_back(action);
                                  return Shell_NotifyIconA(action, data);
                              }});
    icons.ShowBalloon(
        {"Setup is complete", "Demo 2.0 was installed on this computer.", 1, 10000, "Demo Setup"});
    EXPECT_EQ(actions, std::vector<DWORD>{NIM_ADD});  // the icon, but no shell balloon
    HWND balloon = icons.BalloonWindow();
    ASSERT_NE(balloon, nullptr);
    EXPECT_TRUE(IsWindowVisible(balloon));
    EXPECT_NE(GetWindowLongPtrA(balloon, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT place{};
    GetWindowRect(balloon, &place);
    EXPECT_GT(place.left, (work.left + work.right) / 2);
    EXPECT_GT(place.top, (work.top + work.bottom) / 2);
    EXPECT_LE(place.right, work.right);
    EXPECT_LE(place.bottom, work.bottom);
    PumpFor(300);
    EXPECT_TRUE(qortest::SaveScreenshot("tray_balloon_window"));

    SendMessageA(balloon, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_FALSE(IsWindow(balloon));
    EXPECT_EQ(icons.BalloonWindow(), nullptr);

    // A short time-out (the command never gives less than 10 s) closes it by itself; the next
    // balloon replaces the one that is up.
    icons.ShowBalloon({"First", "One", 3, 60000, "Demo Setup"});
    HWND first = icons.BalloonWindow();
    icons.ShowBalloon({"Second", "Two", 0, 200, "Demo Setup"});
    EXPECT_FALSE(IsWindow(first));
    HWND second = icons.BalloonWindow();
    ASSERT_NE(second, nullptr);
    PumpFor(600);
    EXPECT_FALSE(IsWindow(second));
}

TEST(TrayShellBalloons, WindowsTwoThousandAndMeAndLater) {
    struct Case {
        unsigned long major, minor;
        bool shell;
    };
    const Case cases[] = {{4, 0, false}, {4, 10, false}, {4, 89, false}, {4, 90, true},
                          {5, 0, true},  {6, 1, true},   {3, 95, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(ShellShowsBalloons(c.major, c.minor), c.shell) << c.major << "." << c.minor;
    }
}

}  // namespace
}  // namespace dialogtest
