#pragma once

#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <functional>
#include <string>

#include "wizard_dialogs.h"

// Shell_NotifyIconA, or a test's wrapper around it that records the calls.
using NotifyIconCall = std::function<BOOL(DWORD, NOTIFYICONDATAA*)>;

struct TrayOptions {
    // The shell shows balloons over notification-area icons (Windows 2000, ME and later).
    bool shell_balloons = true;
    NotifyIconCall notify = Shell_NotifyIconA;
};

// Windows 2000, ME and later: a major version above 4, or 4 with a minor version of 90 or more.
bool ShellShowsBalloons(unsigned long major, unsigned long minor);

// The notification-area icons of the wizard's picture form: the tray icon (Tray), whose click
// and double click raise `clicked`, and the balloon window of the second icon (TrayEx), used
// where the shell shows no balloons: a small window above the notification area with the
// balloon's icon, title and text, which closes after the time-out, when clicked, or with its
// close button. The icons' messages go to a hidden window of the class "TImageListPool". The
// icon shows the program's own icon (the system's application icon when it has none). The icon
// counts as visible only when the shell took it.
class TrayIcons {
  public:
    // The message the shell sends the hidden window: wParam the icon's number (1 Tray),
    // lParam the mouse message.
    static constexpr UINT kCallbackMessage = WM_APP + 0x51;
    static constexpr UINT kTrayIcon = 1;

    TrayIcons(std::function<void()> clicked, TrayOptions options);
    ~TrayIcons();
    TrayIcons(const TrayIcons&) = delete;
    TrayIcons& operator=(const TrayIcons&) = delete;

    void Show(const std::string& tip);
    void Hide();
    bool Visible() const { return visible_; }
    void ShowBalloon(const BalloonMessage& balloon);

    // The hidden window that receives the icons' messages (made on first use), and the balloon
    // window of TrayEx while one is up.
    HWND MessageWindow();
    HWND BalloonWindow() const;

  private:
    static LRESULT CALLBACK MessageProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    NOTIFYICONDATAA IconData(UINT flags);
    void ShowOwnBalloon(const BalloonMessage& balloon);

    std::function<void()> clicked_;
    TrayOptions options_;
    HWND window_ = nullptr;
    HICON icon_ = nullptr;
    bool own_icon_ = false;  // icon_ was extracted from the program and is destroyed with it
    bool visible_ = false;
};
