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

  private:
    void Place(TPoolTemplate& dialog);
    void HandScreen(TPoolTemplate& dialog);
    void HideDialog(TPoolTemplate& dialog);
    std::int32_t WaitForResult(TPoolTemplate& dialog);
    void RememberPlace(const TPoolTemplate& dialog);

    DialogRuntime& runtime_;
    DialogScreen& screen_;
    std::string shown_key_;     // the dialog on screen; empty: none
    std::string released_key_;  // the dialog released last
    std::uintptr_t restore_target_ = 0;
};

// The size the dialog is placed by: Width and Height, or, where the file gave none, its client
// size.
struct DialogSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};
DialogSize SizeOfDialog(const DialogControl& form);
