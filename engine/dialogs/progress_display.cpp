/*
 * Shows the progress of a long operation on the current dialog. Text goes to static texts and
 * numbers go to progress bars and gauges whose Tag is 1, while the shown texts of labels, buttons,
 * tab sheets and static texts are expanded through the variable store. FitProgressRange scales a
 * bar's 64-bit range down to 32 bits. In marquee mode, a bar either runs the platform marquee or,
 * where there is none, is stepped by a counter.
 */
#include "progress_display.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <string>

#include "control_preparation.h"

namespace {

constexpr std::int64_t kBarLimit = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kBarFloor = std::numeric_limits<std::int32_t>::min();
constexpr int kCounterCycle = 10;
constexpr std::int64_t kDefaultBarStep = 10;

}  // namespace

ProgressBarNumbers FitProgressRange(std::int64_t minimum, std::int64_t maximum,
                                    std::int64_t position) {
    // Division by 1024 repeats until the maximum fits, so 10737418240 becomes 10485760, with the
    // minimum and position scaled the same way. Truncation moves negative values toward zero.
    while (maximum > kBarLimit) {
        minimum /= 1024;
        maximum /= 1024;
        position /= 1024;
    }
    ProgressBarNumbers numbers;
    // Only the maximum needs a floor here, since the loop already capped it above. fits is false
    // when the minimum exceeds the maximum, for example 5 and 3, and the position then keeps its
    // default.
    numbers.maximum = static_cast<std::int32_t>(std::max(maximum, kBarFloor));
    numbers.minimum = static_cast<std::int32_t>(std::clamp(minimum, kBarFloor, kBarLimit));
    numbers.fits = numbers.minimum <= numbers.maximum;
    if (numbers.fits) {
        numbers.position = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(position, numbers.minimum, numbers.maximum));
    }
    return numbers;
}

ProgressDisplay::ProgressDisplay(DialogRuntime& runtime, DialogScreen& screen)
    : runtime_(runtime), screen_(screen) {}

void ProgressDisplay::UpdateDialogProgress(std::string_view text, std::int64_t minimum,
                                           std::int64_t maximum, std::int64_t position) {
    DialogServices& services = runtime_.Services();
    // The lock is a recursive mutex, so the same thread may lock it again while holding it. It
    // stays held through the rules evaluation at the end.
    const std::lock_guard<std::recursive_mutex> lock(services.progress.Lock());
    if (services.progress.IsSilent()) return;
    TPoolTemplate* dialog = runtime_.FindDialog(runtime_.CurrentDialogKey());
    if (runtime_.CurrentDialogKey().empty() || dialog == nullptr) return;

    // kKeepProgress reuses the stored record and ignores the three numbers passed in.
    const ProgressRecord record = text == kKeepProgress
                                      ? services.progress.ReadProgress()
                                      : ProgressRecord{std::string(text), minimum, maximum,
                                                       position};
    const bool marquee = services.store.IsDefined("PROGRESSMODE") &&
                         services.store.Read("PROGRESSMODE") == "MARQUEE";
    auto update = [&](DialogControl& control) {
        ShowExpandedText(control, *dialog);
        // Text expansion runs for every control, but only Tag 1 controls show the progress.
        if (control.Tag() != 1) return;
        if (control.Is(ControlKind::kStaticText)) control.SetText(record.text);
        if (control.Is(ControlKind::kProgressBar)) ShowOnBar(control, marquee, record);
        if (control.Is(ControlKind::kGauge)) ShowOnGauge(control, record);
    };
    for (const std::unique_ptr<DialogControl>& control : dialog->Components()) {
        if (!IsFormDesigner(*control)) update(*control);
    }
    // The form is not in Components(), so it is handled after them.
    update(dialog->Form());
    runtime_.EvaluateDialogRules(*dialog);
}

void ProgressDisplay::ShowExpandedText(DialogControl& control, TPoolTemplate& dialog) {
    const bool clickable = control.Is(ControlKind::kLabel) || control.Is(ControlKind::kButton) ||
                           control.Is(ControlKind::kRzBmpButton);
    if (!clickable && !control.Is(ControlKind::kTabSheet) &&
        !control.Is(ControlKind::kStaticText)) {
        return;
    }
    control.SetText(runtime_.Services().store.Expand(control.Text()));
    if (clickable) AttachNavigationHandlers(dialog, control);
}

void ProgressDisplay::ShowOnBar(DialogControl& bar, bool marquee, const ProgressRecord& record) {
    if (marquee) {
        if (!screen_.MarqueeAvailable()) {
            AdvanceCounterBar(bar);
        } else if (!screen_.HasMarquee(bar)) {
            screen_.SetMarquee(bar, true);
        }
        return;
    }
    if (screen_.MarqueeAvailable() && screen_.HasMarquee(bar)) screen_.SetMarquee(bar, false);
    const ProgressBarNumbers numbers =
        FitProgressRange(record.minimum, record.maximum, record.position);
    // A range that cannot fit shows the bar full at its current Max.
    if (!numbers.fits) {
        bar.SetInteger("Position", bar.Integer("Max"));
        return;
    }
    bar.SetInteger("Max", numbers.maximum);
    bar.SetInteger("Min", numbers.minimum);
    bar.SetInteger("Position", numbers.position);
}

void ProgressDisplay::AdvanceCounterBar(DialogControl& bar) {
    // The bar moves only on every tenth call.
    counter_ = (counter_ + 1) % kCounterCycle;
    if (counter_ != 0) return;
    // A zero Step uses 10, and past Max the position wraps to Min: Position 95, Step 10 and Max
    // 100 give 105, so the bar goes to Min.
    const std::int64_t step = bar.Integer("Step") != 0 ? bar.Integer("Step") : kDefaultBarStep;
    std::int64_t next = bar.Integer("Position") + step;
    if (next > bar.Integer("Max")) next = bar.Integer("Min");
    bar.SetInteger("Position", next);
}

void ProgressDisplay::ShowOnGauge(DialogControl& gauge, const ProgressRecord& record) {
    // Gauges take the numbers unscaled. A reversed range or one beyond 32 bits shows the gauge
    // full.
    if (record.minimum > record.maximum || record.maximum > kBarLimit ||
        record.minimum < kBarFloor) {
        gauge.SetInteger("Progress", gauge.Integer("MaxValue"));
        return;
    }
    gauge.SetInteger("MaxValue", record.maximum);
    gauge.SetInteger("MinValue", record.minimum);
    gauge.SetInteger("Progress", std::clamp(record.position, record.minimum, record.maximum));
}

void ProgressDisplay::RefreshTimerTick(TPoolTemplate& dialog) {
    // The timer stays disabled while the update runs and is enabled again afterwards. Outside a
    // long operation, a tick changes nothing.
    dialog.refresh_timer.enabled = false;
    if (runtime_.Services().progress.IsLongOperation()) {
        UpdateDialogProgress(kKeepProgress, 0, 0, 0);
    }
    dialog.refresh_timer.enabled = true;
}
