/*
 * Carries out the dialog statements by forwarding to three collaborators: the runtime prepares and
 * releases dialogs, the display shows and hides them, and the screen holds window updates and owns
 * the tray icon. Every display goes through Prepare. The only state kept between calls is kept_,
 * the key of the dialog kept by the last modal display, which the next Prepare releases.
 */
#include "dialog_statements.h"

namespace {

// Holds updates of a window for its lifetime: LockWindowUpdate locks one window of the whole
// desktop at a time, so the lock must not outlive a preparation that raises.
class UpdateLock {
  public:
    // Updates are held from construction to destruction, so they are released however the scope is
    // left; copying is deleted so no second object can unlock the same lock.
    UpdateLock(DialogScreen& screen, std::uintptr_t window) : screen_(screen) {
        screen_.LockUpdates(window);
    }
    ~UpdateLock() { screen_.UnlockUpdates(); }
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;

  private:
    DialogScreen& screen_;
};

}  // namespace

DialogStatements::DialogStatements(DialogRuntime& runtime, DialogDisplay& display,
                                   DialogScreen& screen)
    : runtime_(runtime), display_(display), screen_(screen) {}

void DialogStatements::Prepare(const std::string& key, std::uintptr_t dialog_window) {
    if (kept_) {
        runtime_.ReleaseDialog(*kept_);
        display_.NoteReleased(*kept_);
        kept_.reset();
    }
    const UpdateLock lock(screen_, dialog_window);
    runtime_.PrepareDialog(key);
}

DialogResult DialogStatements::ShowModal(const Statement& statement,
                                         std::uintptr_t dialog_window) {
    // Statement 7 gets the key "7"; that one key is prepared, shown and then kept.
    const std::string key = std::to_string(statement.Index);
    Prepare(key, dialog_window);
    const DialogDisplayOutcome outcome = display_.ShowDialog(key, true);
    kept_ = key;
    return DialogResultOfCode(outcome.code, outcome.custom_result);
}

DialogDisplayOutcome DialogStatements::Display(const Statement& statement, bool modal,
                                               std::uintptr_t dialog_window) {
    const std::string key = std::to_string(statement.Index);
    Prepare(key, dialog_window);
    DialogDisplayOutcome outcome = display_.ShowDialog(key, modal);
    // A non-modal display leaves kept_ empty after Prepare, so the next Prepare has nothing to
    // release.
    if (modal) kept_ = key;
    return outcome;
}

void DialogStatements::Hide() {
    display_.HideCurrentDialog();
}

void DialogStatements::ShowTrayIcon(const std::string& tip) {
    screen_.ShowTrayIcon(tip);
}

void DialogStatements::HideTrayIcon() {
    if (screen_.TrayIconVisible()) screen_.HideTrayIcon();
}

void DialogStatements::ShowBalloon(const BalloonMessage& balloon) {
    screen_.ShowBalloon(balloon);
}

void DialogStatements::HideToTray(std::uintptr_t window) {
    display_.HideToTray(window);
}

void DialogStatements::RestoreWindow(std::uintptr_t window) {
    display_.RestoreWindow(window);
}
