#pragma once

#include <string>
#include <string_view>

// UTF-8 and UTF-16 conversions of the texts stored in dialog files. Malformed input (a bad
// byte, an overlong or truncated sequence, an unpaired surrogate) becomes U+FFFD for each
// offending unit; the conversions never fail.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
