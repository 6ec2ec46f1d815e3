/*
 * Checks text for the strict braced GUID shape and takes a product code's resume value name from
 * its first eight hexadecimal digits.
 */
#include "braced_guid.h"

#include <array>
#include <cstddef>

namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

bool IsBracedGuid(std::string_view text) {
    // The dashes sit at indexes 9, 14, 19 and 24 of the 38 characters; in "{12345678-...", for
    // example, the first dash is at index 9.
    constexpr std::array<std::size_t, 4> kDashes = {9, 14, 19, 24};
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
    for (std::size_t i = 1; i < 37; ++i) {
        const bool dash = i == kDashes[0] || i == kDashes[1] || i == kDashes[2] || i == kDashes[3];
        if (dash ? text[i] != '-' : !IsHexDigit(text[i])) return false;
    }
    return true;
}

std::optional<std::string> ResumeValueName(std::string_view product_code) {
    if (!IsBracedGuid(product_code)) return std::nullopt;
    return std::string(product_code.substr(1, 8));
}
