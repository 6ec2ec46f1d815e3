#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The named constants that dialog files use for colours and cursors, both ways. Names are
// matched ignoring ASCII letter case.
//
// Colours are 32-bit values: 0x00BBGGRR for a plain colour; 0xFF000000 + n for the system
// colour with index n (COLOR_BTNFACE = 15: clBtnFace); clNone 0x1FFFFFFF, clDefault 0x20000000.
// Cursors are small signed numbers: crDefault 0, crNone -1, crArrow -2, ...

std::optional<std::int32_t> ColorConstant(std::string_view name);
// The name of a colour value, or nothing when no constant has that value (the first name
// listed wins: clSilver, not clLtGray).
std::optional<std::string_view> ColorConstantName(std::int32_t value);

std::optional<std::int32_t> CursorConstant(std::string_view name);
std::optional<std::string_view> CursorConstantName(std::int32_t value);
