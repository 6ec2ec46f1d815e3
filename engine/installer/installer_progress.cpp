/*
 * Turns the installer's action and progress message texts into the action text, total, position
 * and step that InstallerProgress holds. Progress parses a message into four fields with
 * ReadProgressFields and acts on the first; ActionData advances the position by the step that an
 * earlier action-information message set. All sums saturate, so a long session pins at the 64-bit
 * limits instead of wrapping.
 */
#include "installer_progress.h"

#include <limits>
#include <optional>

#include "integer_text.h"

namespace {

// Fields are 32-bit values, so their magnitude always fits.
std::int64_t Magnitude(std::int64_t value) {
    return value < 0 ? -value : value;
}

// Sums that stop at the ends of the 64-bit range instead of wrapping, however many messages
// a session sends.
std::int64_t SaturatingAdd(std::int64_t left, std::int64_t right) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    if (right > 0 && left > kMax - right) return kMax;
    if (right < 0 && left < kMin - right) return kMin;
    return left + right;
}

}  // namespace

std::array<std::int64_t, 4> ReadProgressFields(std::string_view text) {
    std::array<std::int64_t, 4> fields{};
    std::size_t at = 0;
    for (std::int64_t& field : fields) {
        // Each search starts where the previous value ended: "1: 0 2: 500 3: 1 4: 1" gives {0,
        // 500, 1, 1}; fewer labels leave the remaining fields 0.
        const std::size_t colon = text.find(": ", at);
        if (colon == std::string_view::npos) break;
        const std::size_t start = colon + 2;
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        const std::optional<std::int32_t> value = ParseIntegerText(text.substr(start, end - start));
        // One unreadable value discards even the fields already read, and the all-zero result then
        // acts as a reset.
        if (!value) return {};
        field = *value;
        at = end;
    }
    return fields;
}

void InstallerProgress::ActionStart(std::string_view message) {
    const std::size_t dot = message.find('.');
    if (dot == std::string_view::npos) {
        action_text_ = message;
        return;
    }
    const std::size_t start = dot + 2;
    // The start skips the dot and the character after it; a dot at or just before the end leaves
    // an empty action text.
    action_text_ = start < message.size() ? message.substr(start) : std::string_view();
}

void InstallerProgress::ActionData(std::string_view message) {
    action_text_ = message;
    position_ = SaturatingAdd(position_, step_);
}

void InstallerProgress::Progress(std::string_view message) {
    if (message.empty()) return;
    const std::array<std::int64_t, 4> field = ReadProgressFields(message);
    switch (field[0]) {
        case 0:
            if (field[1] != 0) total_ = Magnitude(field[1]);
            position_ = 0;
            // A third field other than 0 or 1 keeps the previous direction; the step below is kept
            // the same way.
            if (field[2] == 0) direction_ = 1;
            if (field[2] == 1) direction_ = -1;
            break;
        case 1:
            if (field[2] == 0) step_ = 0;
            if (field[2] == 1) step_ = field[1];
            break;
        case 2:
            // Direction is +1 or -1, so after a reset with field 3 = 1 a report of 50 moves the
            // position back by 50.
            position_ = SaturatingAdd(position_, direction_ * field[1]);
            break;
        case 3:
            total_ = SaturatingAdd(total_, Magnitude(field[1]));
            break;
        default:
            break;
    }
}
