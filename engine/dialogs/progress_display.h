#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "dialog_runtime.h"
#include "dialog_screen.h"

// The progress display of the current dialog (UpdateDialogProgress) and every dialog's refresh
// timer.
//
// UpdateDialogProgress(text, minimum, maximum, position) holds the progress lock throughout;
// the text "$ZOND$" stands for the stored record. Nothing in silent mode or without a current
// dialog. Otherwise, for every control of the current dialog in creation order and then the
// dialog itself:
// - labels, buttons (their navigation handler attached again), tab sheets and static texts show
//   the expansion of their text; a static text with Tag 1 then shows the progress text;
// - a progress bar with Tag 1: with PROGRESSMODE "MARQUEE" it shows a marquee (on Windows XP
//   or later; before, a counter shared by all bars moves the bar one step on every tenth call,
//   wrapping to the minimum); otherwise the marquee is removed and maximum, minimum and
//   position are set, fitted to the bar's 32-bit range (FitProgressRange);
// - a gauge with Tag 1: maximum, minimum and progress as given.
// A bar or gauge that cannot take the numbers (a minimum above the maximum) is put at its
// maximum. Then the dialog's rules are evaluated.
//
// The refresh timer: on each tick, while a long operation runs, UpdateDialogProgress("$ZOND$").

// The numbers a progress bar can show. A maximum above 2147483647 is divided by 1024 until it
// fits, the minimum and position with it; the minimum is then kept in the 32-bit range and the
// position inside minimum and maximum. `fits` is false when the minimum is above the maximum.
struct ProgressBarNumbers {
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t position = 0;
    bool fits = true;
};
ProgressBarNumbers FitProgressRange(std::int64_t minimum, std::int64_t maximum,
                                    std::int64_t position);

class ProgressDisplay {
  public:
    ProgressDisplay(DialogRuntime& runtime, DialogScreen& screen);

    void UpdateDialogProgress(std::string_view text, std::int64_t minimum, std::int64_t maximum,
                              std::int64_t position);
    // One tick of a dialog's refresh timer.
    void RefreshTimerTick(TPoolTemplate& dialog);

  private:
    void ShowExpandedText(DialogControl& control, TPoolTemplate& dialog);
    void ShowOnBar(DialogControl& bar, bool marquee, const ProgressRecord& record);
    void AdvanceCounterBar(DialogControl& bar);
    static void ShowOnGauge(DialogControl& gauge, const ProgressRecord& record);

    DialogRuntime& runtime_;
    DialogScreen& screen_;
    int counter_ = 0;  // the pre-XP marquee counter, shared by all bars
};
