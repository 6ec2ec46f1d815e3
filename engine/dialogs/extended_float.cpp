/*
 * Converts between the 10-byte extended layout and double using only integer shifts, ldexp and
 * frexp. The significand is bytes 0 to 7 and the sign with the exponent is bytes 8 and 9, both
 * little-endian.
 */
#include "extended_float.h"

#include <cmath>
#include <limits>

namespace {

constexpr int kBias = 16383;
constexpr int kMaxExponent = 0x7FFF;

}  // namespace

double ExtendedToDouble(std::span<const std::uint8_t, 10> bytes) {
    std::uint64_t significand = 0;
    // Byte 7 is the most significant, so the bytes are shifted in from 7 down to 0.
    for (int i = 7; i >= 0; --i) significand = (significand << 8) | bytes[i];
    const unsigned top = static_cast<unsigned>(bytes[8]) | (static_cast<unsigned>(bytes[9]) << 8);
    const bool negative = (top & 0x8000) != 0;
    const int exponent = static_cast<int>(top & 0x7FFF);
    double magnitude;
    if (exponent == kMaxExponent) {
        // The shift drops the explicit integer bit, so a zero fraction means infinity whichever
        // value that bit holds.
        magnitude = (significand << 1) == 0 ? std::numeric_limits<double>::infinity()
                                            : std::numeric_limits<double>::quiet_NaN();
    } else if (significand == 0) {
        magnitude = 0;
    } else {
        // Denormal extended values (exponent 0) scale like exponent 1.
        const int scale = (exponent == 0 ? 1 : exponent) - kBias - 63;
        magnitude = std::ldexp(static_cast<double>(significand), scale);
    }
    return negative ? -magnitude : magnitude;
}

std::array<std::uint8_t, 10> DoubleToExtended(double value) {
    std::uint64_t significand = 0;
    unsigned top = std::signbit(value) ? 0x8000u : 0u;
    if (std::isnan(value)) {
        top |= kMaxExponent;
        significand = 0xC000000000000000ull;
    } else if (std::isinf(value)) {
        top |= kMaxExponent;
        significand = 0x8000000000000000ull;
    } else if (value != 0) {
        int exponent = 0;
        const double fraction = std::frexp(std::fabs(value), &exponent);  // in [0.5, 1)
        // frexp gives a fraction in [0.5, 1), so the significand lies in [2^63, 2^64) with the
        // integer bit set. The exponent is stored one lower than frexp's. For example, 1.0 gives
        // 0.5 and 1, hence significand 2^63 and exponent 16383.
        significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
        top |= static_cast<unsigned>(exponent + kBias - 1);
    }
    std::array<std::uint8_t, 10> bytes{};
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(significand >> (8 * i));
    bytes[8] = static_cast<std::uint8_t>(top);
    bytes[9] = static_cast<std::uint8_t>(top >> 8);
    return bytes;
}
