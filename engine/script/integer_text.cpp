#include "integer_text.h"

namespace {

int DigitValue(char c, int base) {
    int value = base;  // not a digit
    if (c >= '0' && c <= '9') value = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') value = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') value = c - 'A' + 10;
    return value < base ? value : -1;
}

// The value of an integer text whose magnitude is at most `largest_magnitude` when negative and
// one less when positive (the two's complement range of the type).
std::optional<std::int64_t> ParseWithin(std::string_view text, std::uint64_t largest_magnitude) {
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string_view::npos) return {};
    text.remove_prefix(at);
    const bool negative = text.front() == '-';
    if (text.front() == '-' || text.front() == '+') text.remove_prefix(1);

    int base = 10;
    if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
        base = 16;
        text.remove_prefix(1);
    } else if (text.starts_with("0x")) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return {};

    // The magnitude stops growing once it is out of range, so it cannot overflow.
    const auto unsigned_base = static_cast<std::uint64_t>(base);
    std::uint64_t magnitude = 0;
    bool out_of_range = false;
    for (const char c : text) {
        const int digit = DigitValue(c, base);
        if (digit < 0) return {};
        if (out_of_range) continue;
        const auto digit_value = static_cast<std::uint64_t>(digit);
        if (magnitude > (largest_magnitude - digit_value) / unsigned_base) {
            out_of_range = true;
        } else {
            magnitude = magnitude * unsigned_base + digit_value;
        }
    }
    if (out_of_range || magnitude > (negative ? largest_magnitude : largest_magnitude - 1)) {
        return {};
    }
    if (negative) {
        // -magnitude computed without overflow, also for the most negative value.
        return magnitude == 0 ? 0 : -static_cast<std::int64_t>(magnitude - 1) - 1;
    }
    return static_cast<std::int64_t>(magnitude);
}

}  // namespace

std::optional<std::int32_t> ParseIntegerText(std::string_view text) {
    const std::optional<std::int64_t> value = ParseWithin(text, std::uint64_t{1} << 31);
    if (!value) return {};
    return static_cast<std::int32_t>(*value);
}

std::optional<std::int64_t> ParseInteger64Text(std::string_view text) {
    return ParseWithin(text, std::uint64_t{1} << 63);
}
