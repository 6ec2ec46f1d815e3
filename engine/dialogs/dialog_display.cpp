/*
 * Shows and hides wizard dialogs on a DialogScreen. It keeps by key which dialog is shown, which
 * one waits to be shown while the wizard sits in the tray, and which window a restore brings back.
 * ShowDialog finds the dialog and sets the current key, then places it from the runtime's last
 * placement. After that it either runs a modal wait or hands the screen over, and in both cases it
 * stores the final position. The new dialog is shown before the previous one is hidden. The tray
 * calls switch minimized_to_tray_ on and off and show the pending dialog when the wizard comes
 * back.
 */
#include "dialog_display.h"

#include "script_error.h"

// A zero outer size falls back to the client size: Width 0 with ClientWidth 400 gives 400.
DialogSize SizeOfDialog(const DialogControl& form) {
    const auto pick = [&](std::string_view outer, std::string_view client) {
        const std::int64_t value = form.Integer(outer);
        return static_cast<std::int32_t>(value != 0 ? value : form.Integer(client));
    };
    return {pick("Width", "ClientWidth"), pick("Height", "ClientHeight")};
}

DialogDisplay::DialogDisplay(DialogRuntime& runtime, DialogScreen& screen)
    : runtime_(runtime), screen_(screen) {}

TPoolTemplate* DialogDisplay::ShownDialog() const {
    return shown_key_.empty() ? nullptr : runtime_.FindDialog(shown_key_);
}

// The cancel request is reset for every dialog shown. A key that is not loaded throws. The current
// key is stored in upper case, and in silent mode it stays set, although nothing is placed or
// shown.
DialogDisplayOutcome DialogDisplay::ShowDialog(std::string_view key, bool modal) {
    DialogServices& services = runtime_.Services();
    services.progress.SetCancelRequested(false);
    const CurrentDirectoryScope directory(services.files, runtime_.DialogsFolder());
    TPoolTemplate* dialog = runtime_.FindDialog(key);
    if (dialog == nullptr) throw ScriptError("Dialog not loaded: " + std::string(key));
    runtime_.SetCurrentDialogKey(services.platform.UpperCase(key));

    DialogDisplayOutcome outcome;
    if (services.progress.IsSilent()) return outcome;  // next, nothing shown

    Place(*dialog);
    // A modal dialog clears the current key once its result is known. A non-modal one keeps the
    // key and returns its window handle.
    if (modal) {
        outcome.code = WaitForResult(*dialog);
        if (outcome.code == kDialogCustom) outcome.custom_result = dialog->custom_result;
        runtime_.SetCurrentDialogKey(std::string());
    } else {
        HandScreen(*dialog);
        outcome.code = kDialogNotModal;
        outcome.window = dialog->Form().WindowHandle();
    }
    RememberPlace(*dialog);
    return outcome;
}

// A size that differs from the last one forces centring. For example, a 500 by 400 dialog on a
// 1920 by 1080 screen gets Left 710 and Top 340. The last size is updated only when the dialog is
// centred, and the centre request is used up by every placement.
void DialogDisplay::Place(TPoolTemplate& dialog) {
    DialogRuntime::Placement& last = runtime_.LastPlacement();
    DialogControl& form = dialog.Form();
    const DialogSize size = SizeOfDialog(form);
    if (size.width != last.width || size.height != last.height) runtime_.SetCentreNextDialog(true);
    if (runtime_.CentreNextDialog()) {
        const ScreenSize screen = screen_.Size();
        form.SetInteger("Left", (static_cast<std::int64_t>(screen.width) - size.width) / 2);
        form.SetInteger("Top", (static_cast<std::int64_t>(screen.height) - size.height) / 2);
        last.width = size.width;
        last.height = size.height;
    } else {
        form.SetInteger("Left", last.left);
        form.SetInteger("Top", last.top);
    }
    runtime_.SetCentreNextDialog(false);
}

void DialogDisplay::RememberPlace(const TPoolTemplate& dialog) {
    DialogRuntime::Placement& last = runtime_.LastPlacement();
    last.left = static_cast<std::int32_t>(dialog.Form().Integer("Left"));
    last.top = static_cast<std::int32_t>(dialog.Form().Integer("Top"));
}

// The result is set to waiting before the dialog is shown, so a handler that stores a result ends
// the loop. Any wait that does not dispatch a message ends it as Cancel.
std::int32_t DialogDisplay::WaitForResult(TPoolTemplate& dialog) {
    dialog.result = kDialogWaiting;
    HandScreen(dialog);
    while (dialog.result == kDialogWaiting) {
        if (screen_.WaitForMessage(dialog) != MessageWait::kDispatched) {
            dialog.result = kDialogCancel;
        }
    }
    return dialog.result;
}

// While minimized to the tray, the dialog is not shown but is noted as pending for the next
// restore. The previous dialog, and the released one, are hidden only after the new one is shown.
// Pending messages are processed only when something was hidden.
void DialogDisplay::HandScreen(TPoolTemplate& dialog) {
    dialog.can_close = false;
    runtime_.ComputeTargetTail();
    if (minimized_to_tray_) {
        pending_key_ = runtime_.CurrentDialogKey();
    } else {
        dialog.Form().SetInteger("Visible", 1);
        screen_.Show(dialog);
        restore_target_ = dialog.Form().WindowHandle();
    }

    TPoolTemplate* previous = ShownDialog();
    TPoolTemplate* released = released_key_.empty() ? nullptr : runtime_.FindDialog(released_key_);
    if (previous != nullptr && previous != &dialog) {
        HideDialog(*previous);
        if (released != nullptr && released != &dialog) HideDialog(*released);
        runtime_.Services().platform.ProcessPendingMessages();
    }
    shown_key_ = runtime_.CurrentDialogKey();
}

// A hidden dialog may close again, unlike a shown one, which HandScreen marks as not closable.
void DialogDisplay::HideDialog(TPoolTemplate& dialog) {
    dialog.can_close = true;
    dialog.Form().SetInteger("Visible", 0);
    screen_.Hide(dialog);
}

// With no current dialog this does nothing. Otherwise the dialog is hidden, the restore target and
// the current key are cleared, and the position is kept for the next placement.
void DialogDisplay::HideCurrentDialog() {
    const std::string key = runtime_.CurrentDialogKey();
    TPoolTemplate* dialog = key.empty() ? nullptr : runtime_.FindDialog(key);
    if (dialog == nullptr) return;
    HideDialog(*dialog);
    restore_target_ = 0;
    if (pending_key_ == key) pending_key_.clear();  // a hidden dialog is not shown by a tray click
    TPoolTemplate* released = released_key_.empty() ? nullptr : runtime_.FindDialog(released_key_);
    if (released != nullptr && released != dialog) HideDialog(*released);
    runtime_.Services().platform.ProcessPendingMessages();
    if (shown_key_ == key) shown_key_.clear();
    runtime_.SetCurrentDialogKey(std::string());
    RememberPlace(*dialog);
}

TPoolTemplate* DialogDisplay::PendingDialog() const {
    return pending_key_.empty() ? nullptr : runtime_.FindDialog(pending_key_);
}

void DialogDisplay::Minimized() {
    if (!screen_.TrayIconVisible()) return;
    if (restore_target_ != 0) screen_.HideWindow(restore_target_);
    minimized_to_tray_ = true;
}

// The pending key is cleared before the dialog is shown, so a second restore does not show the
// same dialog again.
void DialogDisplay::ShowPendingDialog() {
    TPoolTemplate* pending = PendingDialog();
    pending_key_.clear();
    if (pending == nullptr) return;
    pending->Form().SetInteger("Visible", 1);
    screen_.Show(*pending);
    runtime_.Services().platform.ProcessPendingMessages();
    restore_target_ = pending->Form().WindowHandle();
}

// The flag is read before it is reset, so BringBack learns whether the wizard came back from the
// tray.
void DialogDisplay::RestoreFromTray() {
    if (restore_target_ == 0 && PendingDialog() == nullptr) return;
    const bool restore = minimized_to_tray_;
    if (minimized_to_tray_) {
        minimized_to_tray_ = false;
        ShowPendingDialog();
    }
    if (restore_target_ != 0) screen_.BringBack(restore_target_, restore);
}

// Without a tray icon there is no pending dialog to show, so only the last shown window is brought
// back.
void DialogDisplay::CloseRefused() {
    if (screen_.TrayIconVisible()) {
        RestoreFromTray();
    } else if (restore_target_ != 0) {
        screen_.BringBack(restore_target_, true);
    }
}

void DialogDisplay::HideToTray(std::uintptr_t window) {
    if (window != 0) screen_.HideWindow(window);
    minimized_to_tray_ = true;
}

void DialogDisplay::RestoreWindow(std::uintptr_t window) {
    minimized_to_tray_ = false;
    ShowPendingDialog();
    if (window != 0) screen_.BringBack(window, true);
}
