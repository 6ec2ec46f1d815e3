#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "wizard_dialogs.h"

class DialogControl;
class TPoolTemplate;
class TImageListPool;

// What the wizard needs of the screen beyond the controls' models: the windows of whole
// dialogs (shown, hidden, placed in front), the modal wait, the window-update lock, the cancel
// question, the folder browser, the progress bar's marquee style and the component pop-up
// menu. The platform layer gives the Windows calls over the windows behind the models
// (dialog_screen_windows.h); tests give a recording fake.

struct ScreenSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// How one wait of a modal display ended.
enum class MessageWait {
    kDispatched,  // a window message was taken and dispatched
    kQuit,        // WM_QUIT was taken; it has been posted again for the loop that owns it
    kWindowGone,  // the dialog has no window (any more): nothing can end the wait
};

class DialogScreen {
  public:
    virtual ~DialogScreen() = default;

    // The screen, in the units of the dialogs' positions and sizes.
    virtual ScreenSize Size() = 0;

    // The dialog's window shown where its model says, brought to the front and given the input
    // focus; its window menu is reset with the Close item greyed.
    virtual void Show(TPoolTemplate& dialog) = 0;
    virtual void Hide(TPoolTemplate& dialog) = 0;

    // Waits for one window message and dispatches it (a modal display's wait).
    virtual MessageWait WaitForMessage(const TPoolTemplate& dialog) = 0;

    // LockWindowUpdate with the window, and with none.
    virtual void LockUpdates(std::uintptr_t window) = 0;
    virtual void UnlockUpdates() = 0;

    // A question with Yes and No, No the default, the question icon, owned by the dialog;
    // true for Yes.
    virtual bool AskYesNo(const TPoolTemplate& owner, const std::string& text,
                          const std::string& caption) = 0;
    // The folder browser without a title for file-system folders (new dialog style), owned by
    // the dialog: the path chosen (it may be empty), or nothing when the user cancelled.
    virtual std::optional<std::string> BrowseForFolder(const TPoolTemplate& owner) = 0;

    // Windows XP or later: progress bars have the marquee style.
    virtual bool MarqueeAvailable() = 0;
    virtual bool HasMarquee(const DialogControl& bar) = 0;
    // Adds the marquee style and starts it (every 100 ms), or removes it.
    virtual void SetMarquee(DialogControl& bar, bool on) = 0;

    // A component tree (Tag 1) shows the pictures of TImageListPool as its images and state
    // images.
    virtual void ShowComponentImages(DialogControl& tree) = 0;
    // Whether the last mouse button release over the tree was over the icon of the node.
    virtual bool ReleasedOverNodeIcon(const DialogControl& tree, std::size_t node) = 0;
    // Opens the component pop-up menu at the cursor and waits for the choice: the index of the
    // chosen item in TImageListPool::Items(), or nothing.
    virtual std::optional<std::size_t> TrackComponentMenu(const TImageListPool& pool,
                                                          const TPoolTemplate& owner) = 0;

    // The tray icon of TImageListPool (Tray), whose click and double click bring the wizard
    // back from the tray: made visible with a tool tip, hidden, and whether it is visible.
    virtual void ShowTrayIcon(const std::string& tip) = 0;
    virtual void HideTrayIcon() = 0;
    virtual bool TrayIconVisible() = 0;
    // The balloon over the tray icon: by the shell where it shows balloons, else by the second
    // icon (TrayEx) in a window of its own that closes after the time-out, when clicked or with
    // its close button.
    virtual void ShowBalloon(const BalloonMessage& balloon) = 0;

    // A top-level window (a dialog's, the script's dialog window) hidden; shown again, brought
    // to the top, with `restore` sent SC_RESTORE, and made the foreground window.
    virtual void HideWindow(std::uintptr_t window) = 0;
    virtual void BringBack(std::uintptr_t window, bool restore) = 0;

    // The links of an HTML viewer: a sound played asynchronously, a program started with its
    // parameter text (false when it cannot be started), a mail or web link opened by the shell.
    virtual void PlaySoundFile(const std::string& path) = 0;
    virtual bool StartProgram(const std::string& path, const std::string& parameters) = 0;
    virtual void OpenLink(const std::string& link) = 0;
    // The dialog's page timer (page_timer) was started or stopped: run it, or stop it. When it
    // elapses, the dialog's MetaTimerTimer runs.
    virtual void PageTimerChanged(TPoolTemplate& dialog) = 0;
    // A diagnostic line: something the wizard refused.
    virtual void Diagnostic(const std::string& line) = 0;
};
