#include "component_space.h"

#include <limits>
#include <optional>
#include <string_view>

#include "path_parts.h"

namespace {

constexpr std::int64_t kKilobyteLimit = std::int64_t{1} << 20;  // below: bytes
constexpr std::int64_t kMegabyteLimit = std::int64_t{1} << 30;  // below: KB

// The decimal digits of a magnitude with "," between groups of three from the right.
std::string GroupedDigits(std::uint64_t magnitude) {
    const std::string digits = std::to_string(magnitude);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace

SizeUnitWords SizeUnits(const Translations& translations) {
    return {translations.Message("bytes"), translations.Message("KB"), translations.Message("MB")};
}

std::string FormattedSize(std::int64_t bytes, const SizeUnitWords& units) {
    std::int64_t number = bytes;
    const std::string* unit = &units.bytes;
    if (bytes >= kMegabyteLimit) {
        number = bytes / kKilobyteLimit;
        unit = &units.megabytes;
    } else if (bytes >= kKilobyteLimit) {
        number = bytes / 1024;
        unit = &units.kilobytes;
    }
    // The magnitude as an unsigned number: the most negative value has no positive twin.
    const std::uint64_t magnitude = number < 0
                                        ? std::uint64_t{0} - static_cast<std::uint64_t>(number)
                                        : static_cast<std::uint64_t>(number);
    return (number < 0 ? "-" : "") + GroupedDigits(magnitude) + " " + *unit;
}

std::int64_t SpaceAvailable(const VariableStore& store, RunnerPlatform& platform) {
    const std::string target = store.ReadOrEmpty("TARGETDIR");
    const std::string_view drive = DriveOf(target);
    if (drive.empty()) return -1;
    const std::optional<std::uint64_t> free =
        platform.FreeBytesAvailable(WithTrailingBackslash(drive));
    if (!free) return -1;
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(*free > kLargest ? kLargest : *free);
}

std::int64_t SpaceRemaining(const ComponentModel& model, const VariableStore& store,
                            RunnerPlatform& platform) {
    return SaturatingSubtract(SpaceAvailable(store, platform), model.SpaceRequired());
}
