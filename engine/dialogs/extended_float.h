#pragma once

#include <array>
#include <cstdint>
#include <span>

// The 80-bit extended float of dialog files (sign, 15-bit exponent biased by 16383, 64-bit
// significand with an explicit integer bit; 10 bytes little-endian), converted in pure code so
// that every build reads it alike.

// To the nearest double (ties to even): infinities and NaN are kept, values beyond the double
// range become infinities, values below it zero (or the nearest subnormal).
double ExtendedToDouble(std::span<const std::uint8_t, 10> bytes);

// The extended form of a double; exact, since every double is an extended value.
std::array<std::uint8_t, 10> DoubleToExtended(double value);
