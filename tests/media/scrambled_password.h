#pragma once
// The stored form of a media block's password, as the setup compiler writes it: each byte as
// two hexadecimal digits, low digit first, then every character combined by exclusive-or with
// its position.

#include <cstdio>
#include <string>

namespace qortest {

inline std::string ScrambledPassword(const std::string& password) {
    std::string text;
    for (const char c : password) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
        text += digits[1];
        text += digits[0];
    }
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(text[i] ^ i);
    return text;
}

}  // namespace qortest
