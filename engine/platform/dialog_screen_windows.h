#pragma once

#include <windows.h>

#include <commctrl.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <functional>
#include <map>

#include "dialog_screen.h"
#include "tray_icons_windows.h"

// The screen of the wizard on Windows, over the windows that the control factory put behind
// the dialogs' models.
//
// A dialog's window is adopted when it is first shown: it gets the extended style
// WS_EX_APPWINDOW (a task-bar button of its own), its refresh timer (1000 ms, calling
// `refresh_tick`, through a subclass), and a close rule: a close request is honoured only while
// the dialog's can-close flag is set (the window is hidden, never destroyed, since the dialog
// stays loaded); a refused one brings the restore target back to the front. A component tree's
// click (NM_CLICK, which the tree sends its parent) is raised as the tree's mouse-up event.
//
// The modal wait takes one message with GetMessageA; WM_QUIT is posted again and ends the wait,
// so does a dialog whose window is gone. The folder browser initialises OLE for its call
// (SHBrowseForFolderA with BIF_NEWDIALOGSTYLE needs it) and frees the item list it returns.
// What the screen reports to the wizard.
struct DialogScreenEvents {
    std::function<void(TPoolTemplate&)> refresh_tick;  // a dialog's refresh timer
    std::function<void()> minimized;                   // the user minimized a dialog
    std::function<void()> close_refused;               // a close the dialog may not take
    std::function<void()> tray_clicked;                // the tray icon's click or double click
};

class WindowsDialogScreen : public DialogScreen {
  public:
    WindowsDialogScreen(DialogScreenEvents events, TrayOptions tray);
    ~WindowsDialogScreen() override;
    WindowsDialogScreen(const WindowsDialogScreen&) = delete;
    WindowsDialogScreen& operator=(const WindowsDialogScreen&) = delete;

    ScreenSize Size() override;
    void Show(TPoolTemplate& dialog) override;
    void Hide(TPoolTemplate& dialog) override;
    MessageWait WaitForMessage(const TPoolTemplate& dialog) override;
    void LockUpdates(std::uintptr_t window) override;
    void UnlockUpdates() override;
    bool AskYesNo(const TPoolTemplate& owner, const std::string& text,
                  const std::string& caption) override;
    std::optional<std::string> BrowseForFolder(const TPoolTemplate& owner) override;
    bool MarqueeAvailable() override;
    bool HasMarquee(const DialogControl& bar) override;
    void SetMarquee(DialogControl& bar, bool on) override;
    void ShowComponentImages(DialogControl& tree) override;
    bool ReleasedOverNodeIcon(const DialogControl& tree, std::size_t node) override;
    std::optional<std::size_t> TrackComponentMenu(const TImageListPool& pool,
                                                  const TPoolTemplate& owner) override;
    void ShowTrayIcon(const std::string& tip) override;
    void HideTrayIcon() override;
    bool TrayIconVisible() override;
    void ShowBalloon(const BalloonMessage& balloon) override;
    void HideWindow(std::uintptr_t window) override;
    void BringBack(std::uintptr_t window, bool restore) override;

    TrayIcons& Tray() { return tray_; }

    // The links of an HTML viewer (html_link_calls.cpp): a program is started with
    // CreateProcessA, its full path as the application name and the quoted path, a blank and
    // the parameter text as the command line (SW_SHOW); sounds and shell links go through the
    // calls below.
    void PlaySoundFile(const std::string& path) override;
    bool StartProgram(const std::string& path, const std::string& parameters) override;
    void OpenLink(const std::string& link) override;
    // SetTimer on the dialog's window with the page timer's interval (adopting the window when
    // it is not yet), or KillTimer.
    void PageTimerChanged(TPoolTemplate& dialog) override;
    void Diagnostic(const std::string& line) override;

    // sndPlaySoundA (SND_ASYNC) and ShellExecuteA (no verb, SW_SHOWNORMAL); tests put recorders
    // in their place (Wine has no audio, and its shell would start the host's browser).
    std::function<BOOL(LPCSTR, UINT)> play_sound = sndPlaySoundA;
    std::function<HINSTANCE(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT)> shell_execute =
        ShellExecuteA;

  private:
    static LRESULT CALLBACK DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                       UINT_PTR id, DWORD_PTR data);
    static LRESULT CALLBACK TreeParentProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                           UINT_PTR id, DWORD_PTR data);
    void Adopt(HWND window, TPoolTemplate& dialog);
    HIMAGELIST Pictures();

    DialogScreenEvents events_;
    TrayIcons tray_;
    std::map<HWND, TPoolTemplate*> adopted_;  // subclassed dialog windows
    struct ComponentTree {
        DialogControl* tree;
        HWND parent;
    };
    std::map<HWND, ComponentTree> trees_;  // component trees by window
    bool locked_ = false;
    HIMAGELIST pictures_ = nullptr;
};

// The dialog's window, or nullptr while it has none.
HWND DialogWindow(const TPoolTemplate& dialog);
