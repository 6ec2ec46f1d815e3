#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dialog_display.h"
#include "wizard_dialogs.h"

// The dialog runtime's side of "Display Dialog" and "Hide Dialog" (the runner's WizardDialogs).
// A display: the dialog's key is the statement's index in decimal; the dialog kept from the
// last modal display is released; the dialog is prepared while updates of the dialog window
// are held (LockWindowUpdate, released on every exit, also when the preparation raises), then
// shown. A modal display (and every display in a Wizard Loop) keeps its dialog. The tray icon
// and its balloons are the screen's; hiding to and restoring from the tray the display's.
class DialogStatements : public WizardDialogs {
  public:
    DialogStatements(DialogRuntime& runtime, DialogDisplay& display, DialogScreen& screen);

    DialogResult ShowModal(const Statement& statement, std::uintptr_t dialog_window) override;
    DialogDisplayOutcome Display(const Statement& statement, bool modal,
                                 std::uintptr_t dialog_window) override;
    void Hide() override;
    void ShowTrayIcon(const std::string& tip) override;
    void HideTrayIcon() override;
    void ShowBalloon(const BalloonMessage& balloon) override;
    void HideToTray(std::uintptr_t window) override;
    void RestoreWindow(std::uintptr_t window) override;

    const std::optional<std::string>& KeptDialog() const { return kept_; }

  private:
    void Prepare(const std::string& key, std::uintptr_t dialog_window);

    DialogRuntime& runtime_;
    DialogDisplay& display_;
    DialogScreen& screen_;
    std::optional<std::string> kept_;
};
