#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dialog_runtime.h"
#include "dialog_screen.h"
#include "wizard_dialogs.h"

// Showing prepared dialogs: ShowDialog (modal or not), handing the screen from one dialog to
// the next, and HideCurrentDialog.
//
// ShowDialog(key, modal): clears the cancel-requested flag and makes the dialogs folder the
// current directory (the previous one is put back on every exit); the key becomes the current
// dialog key. Silent: the result is 6 and nothing is shown. Otherwise the dialog is placed: it
// is centred on the screen (and its size remembered) when the next dialog is marked to be
// centred or its size differs from the remembered one, else put at the remembered place. A
// modal display sets the result to -1, hands the dialog the screen and takes window messages
// one at a time until the result leaves -1; the current dialog key is then cleared. A WM_QUIT
// taken by the wait (posted again) or a dialog without a window ends the wait with 2 (cancel),
// since nothing could end it any more. A non-modal display hands the dialog the screen and
// gives its window; the key stays current. The dialog's place is remembered.
//
// Handing the screen: the dialog's can-close flag is cleared, the target tail computed, the
// dialog shown in front with the focus and made the restore target; the dialog that was shown
// before (and the one released last) may then close and is hidden, and pending messages run. A
// modal dialog therefore stays on screen after its result until the next one takes its place.
//
// The tray: minimizing a dialog while the tray icon is visible hides the restore target too and
// sets the minimized-to-tray flag; while it is set, a dialog handed the screen only becomes the
// pending dialog (its window stays hidden). RestoreFromTray (the tray icon's click and double
// click) clears the flag, shows the pending dialog, which becomes the restore target, and brings
// the restore target back restored; without the flag it brings the restore target to the top.
class DialogDisplay {
  public:
    DialogDisplay(DialogRuntime& runtime, DialogScreen& screen);

    // Raises ScriptError for a key under which no dialog is loaded.
    DialogDisplayOutcome ShowDialog(std::string_view key, bool modal);
    void HideCurrentDialog();

    // Display Dialog tells which dialog it released, so that its window goes with the next
    // change of dialogs.
    void NoteReleased(std::string_view key) { released_key_ = std::string(key); }

    // The dialog whose window is on screen, or nullptr.
    TPoolTemplate* ShownDialog() const;
    // The window to bring back from the tray (0: none).
    std::uintptr_t RestoreTarget() const { return restore_target_; }

    // What the screen reports: the user minimized a dialog, closed one that may not close, or
    // clicked the tray icon.
    void Minimized();
    void CloseRefused();
    void RestoreFromTray();
    bool MinimizedToTray() const { return minimized_to_tray_; }
    // The dialog handed the screen while minimized to the tray, or nullptr.
    TPoolTemplate* PendingDialog() const;

    // "System Tray": the window hidden and the flag set; the window brought back restored and
    // the flag cleared (a pending dialog is shown first, as a tray click shows it).
    void HideToTray(std::uintptr_t window);
    void RestoreWindow(std::uintptr_t window);

  private:
    void Place(TPoolTemplate& dialog);
    void HandScreen(TPoolTemplate& dialog);
    void HideDialog(TPoolTemplate& dialog);
    std::int32_t WaitForResult(TPoolTemplate& dialog);
    void RememberPlace(const TPoolTemplate& dialog);
    void ShowPendingDialog();

    DialogRuntime& runtime_;
    DialogScreen& screen_;
    std::string shown_key_;     // the dialog on screen; empty: none
    std::string released_key_;  // the dialog released last
    std::uintptr_t restore_target_ = 0;
    bool minimized_to_tray_ = false;
    std::string pending_key_;  // the dialog handed the screen while minimized; empty: none
};

// The size the dialog is placed by: Width and Height, or, where the file gave none, its client
// size.
struct DialogSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};
DialogSize SizeOfDialog(const DialogControl& form);
