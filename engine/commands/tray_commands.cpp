/*
 * Handles the two tray statements by showing a balloon or changing the tray icon and dialog
 * window. Both take the tray tip from the TITLE variable. A silent run shows no balloon or icon,
 * while window hiding and restoring still happen.
 */
#include "tray_commands.h"

#include <algorithm>
#include <string>

#include "command_parameters.h"
#include "integer_text.h"

namespace {

constexpr std::int32_t kDefaultTimeout = 10;
constexpr std::int32_t kShortestTimeout = 10;
constexpr std::int32_t kLongestTimeout = 30;

std::string TrayTip(const RunContext& run) {
    return run.store.ReadOrEmpty("TITLE");
}

BranchOutcome MessageBalloonStatement(RunContext& run, const Statement& statement) {
    BalloonMessage balloon;
    balloon.title = ShownParameter(run, statement, 1);
    balloon.text = ShownParameter(run, statement, 2);
    balloon.icon_flags = BalloonIconFlags(IntegerOrScriptError(Parameter(run, statement, 3)));
    balloon.timeout_ms = BalloonTimeoutSeconds(Parameter(run, statement, 4)) * 1000;
    // Parameters are read before the silent check, so a code that is no integer is a script error
    // in a silent run too.
    if (run.progress.IsSilent()) return BranchOutcome::kContinue;
    balloon.tip = TrayTip(run);
    run.dialogs.ShowBalloon(balloon);
    return BranchOutcome::kContinue;
}

BranchOutcome SystemTrayStatement(RunContext& run, const Statement& statement) {
    const auto on = [&](int number) { return Parameter(run, statement, number) == "TRUE"; };
    const bool silent = run.progress.IsSilent();
    if (on(1)) {
        if (!silent) run.dialogs.ShowTrayIcon(TrayTip(run));
        // The window is hidden even in a silent run; only the icon is skipped.
        run.dialogs.HideToTray(run.session.dialog_window);
    }
    if (on(2) && !silent) run.dialogs.ShowTrayIcon(TrayTip(run));
    if (on(3)) run.dialogs.RestoreWindow(run.session.dialog_window);
    if (on(4)) {
        run.dialogs.HideTrayIcon();
        run.dialogs.RestoreWindow(run.session.dialog_window);
    }
    return BranchOutcome::kContinue;
}

}  // namespace

std::uint32_t BalloonIconFlags(std::int32_t code) {
    // Codes 0, 1 and 2 become 1, 2 and 3; anything else gives 0.
    return code >= 0 && code <= 2 ? static_cast<std::uint32_t>(code) + 1 : 0;
}

std::uint32_t BalloonTimeoutSeconds(std::string_view text) {
    const std::int32_t seconds = ParseIntegerText(text).value_or(kDefaultTimeout);
    // Text that is no integer gives 10 seconds, and the value is clamped to 10..30: "5" gives 10,
    // "45" gives 30.
    return static_cast<std::uint32_t>(std::clamp(seconds, kShortestTimeout, kLongestTimeout));
}

std::vector<NamedBranch> TrayCommandBranches() {
    return {{"MessageBalloon", MessageBalloonStatement}, {"System Tray", SystemTrayStatement}};
}
