/*
 * Turns each moniker notification into a percentage and a status text, using the download
 * percentage counter and the shared status texts.
 */
#include "moniker_status.h"

#include <limits>

namespace {

// Clamps to the largest signed 64-bit value, so a huge unsigned count does not turn negative.
std::int64_t Signed(std::uint64_t value) {
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(value > kMax ? kMax : value);
}

}  // namespace

MonikerReport MonikerProgress::Notify(std::uint64_t progress, std::uint64_t maximum,
                                      unsigned long code, std::string_view extra) {
    MonikerReport report;
    // Computed for every code, so without a maximum the counter advances on each notification,
    // data or not.
    report.percentage = counter_.Next(Signed(progress), Signed(maximum));
    if (code == kBindStatusDownloadingData) {
        report.status = ReceivedStatus(
            Signed(progress), maximum > 0 ? std::optional(report.percentage) : std::nullopt,
            texts_.bytes_received, texts_.complete);
        return report;
    }
    const std::string code_text =
        code < texts_.moniker_status.size() ? texts_.moniker_status[code] : std::string();
    report.status = code_text;
    if (!extra.empty()) {
        if (!report.status.empty()) report.status += ' ';
        report.status += extra;
    }
    return report;
}
