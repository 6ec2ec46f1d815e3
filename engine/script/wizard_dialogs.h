#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "script_image.h"
#include "variable_store.h"

// The runner's side of the wizard dialogs: between "Wizard Loop" and its "End" every
// "Display Dialog" statement shows its dialog modally, and the button the user pressed decides
// where the runner goes; outside a loop "Display Dialog" shows its dialog modally or not and
// "Hide Dialog" hides the one that is up. The dialog runtime implements WizardDialogs; tests
// drive the runner with a scripted fake.

// The button that ended a modal dialog.
struct DialogResult {
    enum class Button { kNext, kBack, kCancel, kCustom };
    Button button = Button::kNext;
    std::string custom_name;  // kCustom: the name of the clicked control

    static DialogResult Next() { return {Button::kNext, {}}; }
    static DialogResult Back() { return {Button::kBack, {}}; }
    static DialogResult Cancel() { return {Button::kCancel, {}}; }
    static DialogResult Custom(std::string name) { return {Button::kCustom, std::move(name)}; }
};

// Result codes of a dialog display: what the user pressed (or 0 for a non-modal display).
inline constexpr std::int32_t kDialogWaiting = -1;
inline constexpr std::int32_t kDialogNotModal = 0;
inline constexpr std::int32_t kDialogCancel = 2;
inline constexpr std::int32_t kDialogNext = 6;
inline constexpr std::int32_t kDialogBack = 7;
inline constexpr std::int32_t kDialogCustom = 8;

// What one display of a dialog gave.
struct DialogDisplayOutcome {
    std::int32_t code = kDialogNext;  // a modal display's result code
    std::string custom_result;        // code 8: the name of the clicked control
    std::uintptr_t window = 0;        // a non-modal display: the dialog's window (0: none shown)
};

// A balloon message over the tray icon ("MessageBalloon").
struct BalloonMessage {
    std::string title;
    std::string text;
    std::uint32_t icon_flags = 1;  // 1 information, 2 warning, 3 error
    std::uint32_t timeout_ms = 10000;
    std::string tip;  // the tray icon's tool tip (TITLE)
};

class WizardDialogs {
  public:
    virtual ~WizardDialogs() = default;
    // Outside a Wizard Loop: releases the dialog kept from an earlier display, prepares the
    // statement's dialog with window updates of the dialog window held, and shows it, modally
    // (the dialog is kept) or not. May raise a ScriptError (preparation).
    virtual DialogDisplayOutcome Display(const Statement& statement, bool modal,
                                         std::uintptr_t dialog_window) = 0;
    // Hides the non-modal dialog that is up, if any.
    virtual void Hide() = 0;
    // Shows the dialog of a "Display Dialog" statement modally (the dialog is released, prepared
    // and shown as Display Dialog does inside a Wizard Loop) and returns the button pressed. May
    // raise a ScriptError. The runner checks the display condition before and writes the result
    // variable after.
    // `dialog_window` is the runner's dialog window (whose updates the preparation holds).
    virtual DialogResult ShowModal(const Statement& statement, std::uintptr_t dialog_window) = 0;

    // The tray icon: made visible with a tool tip; hidden (nothing when it is not visible).
    virtual void ShowTrayIcon(const std::string& tip) = 0;
    virtual void HideTrayIcon() = 0;
    // The tray icon made visible with the balloon's tip, and the balloon shown over it.
    virtual void ShowBalloon(const BalloonMessage& balloon) = 0;
    // The window hidden, and the wizard minimized to the tray: a dialog handed the screen
    // meanwhile waits until the tray icon is clicked.
    virtual void HideToTray(std::uintptr_t window) = 0;
    // The window shown, brought to the top, restored and made the foreground window; the wizard
    // is no longer minimized to the tray.
    virtual void RestoreWindow(std::uintptr_t window) = 0;
};

// The display condition of a "Display Dialog" statement (parameter 4 names a variable, as NAME
// or $NAME$; parameter 6 is the condition value): true when the dialog is shown, that is when
// parameter 4 is empty or the truth of the variable's value differs from the truth of
// parameter 6. Raises ScriptError for a variable that is not defined.
bool DisplayConditionHolds(const ScriptImage& script, const Statement& statement,
                           const VariableStore& store);

// The text a result variable receives: "NEXT", "BACK", "CANCEL", or the custom name upper-cased.
std::string DialogResultText(const DialogResult& result);

// The button a modal result code stands for (2 cancel, 6 next, 7 back, 8 custom; any other code
// counts as cancel, so that a wizard never goes on after a display that was not answered).
DialogResult DialogResultOfCode(std::int32_t code, std::string custom_result);
// The text a result variable receives for a code: 0 "NOTMODAL", else as DialogResultText.
std::string DialogCodeText(std::int32_t code, const std::string& custom_result);

// When parameter 2 of the statement names a result variable (NAME or $NAME$), defines it when
// missing and assigns it `text`, both with the tag "Display Dialog Action".
void WriteDialogResult(const ScriptImage& script, const Statement& statement, VariableStore& store,
                       std::string_view text);
