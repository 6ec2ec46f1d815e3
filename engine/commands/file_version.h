#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// File versions as Get File Version and Check File Version see them: four numbers, major, minor,
// release and build.
using FileVersion = std::array<std::uint32_t, 4>;

// The four numbers as unsigned decimals joined by ".": "2.1.0.5".
std::string VersionText(const FileVersion& version);

// A version written in a script: for each of the four numbers in turn, an empty remainder gives
// 0; a remainder containing "." gives the integer before the first "." (the "." is used up); a
// remainder without "." gives its integer value, or 0 when it is none, and is used up. Integers
// are integer texts (integer_text.h), taken as unsigned 32-bit numbers ("-1" is 4294967295).
// A number followed by "." that is not an integer ("x.1", "2..1") is a ScriptError with the
// conversion message.
FileVersion ParseVersionText(std::string_view text);

// The same reading without the error: nothing where ParseVersionText raises.
std::optional<FileVersion> TryParseVersionText(std::string_view text);

// Whether `a` is strictly newer than `b`: major, then minor, release and build decide, the first
// difference first.
bool IsNewerVersion(const FileVersion& a, const FileVersion& b);
