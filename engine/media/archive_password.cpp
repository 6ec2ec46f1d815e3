/*
 * Looks up a block's stored archive password and unscrambles it. BlockPassword finds the block's
 * entry, falls back to the entry named "offline", and hands the stored text to
 * DecodeArchivePassword, which yields the password or an empty string when the text cannot be
 * read.
 */
#include "archive_password.h"

#include <cstddef>
#include <optional>

#include "ascii_case.h"

namespace {

std::optional<int> HexDigit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char lower = AsciiLower(static_cast<char>(c));
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return std::nullopt;
}

// The stored password of the first pair named `name`, or nothing.
const std::string* ScrambledNamed(const std::vector<ArchivePassword>& passwords,
                                  std::string_view name) {
    for (const ArchivePassword& pair : passwords) {
        if (EqualsIgnoringAsciiCase(pair.Block, name)) return &pair.Scrambled;
    }
    return nullptr;
}

}  // namespace

std::string DecodeArchivePassword(std::string_view scrambled) {
    // Each output byte takes two input characters, so an odd length cannot be read.
    if (scrambled.size() % 2 != 0) return {};
    std::string password;
    password.reserve(scrambled.size() / 2);
    for (std::size_t i = 0; i < scrambled.size(); i += 2) {
        // The position is combined as a byte: it wraps every 256 characters.
        const auto first = static_cast<unsigned char>(scrambled[i] ^ static_cast<char>(i));
        const auto second = static_cast<unsigned char>(scrambled[i + 1] ^ static_cast<char>(i + 1));
        // The first character of each pair gives the low hexadecimal digit and the second the high
        // one; letters may be in either case.
        const std::optional<int> low = HexDigit(first);
        const std::optional<int> high = HexDigit(second);
        // A single bad digit empties the whole result rather than cutting it short.
        if (!low || !high) return {};
        password.push_back(static_cast<char>(*high * 16 + *low));
    }
    return password;
}

std::string BlockPassword(const std::vector<ArchivePassword>& passwords, std::string_view block) {
    const std::string* scrambled = ScrambledNamed(passwords, block);
    // An entry that exists but is empty also falls back to "offline"; with neither present, the
    // result is empty.
    if (scrambled == nullptr || scrambled->empty())
        scrambled = ScrambledNamed(passwords, "offline");
    return scrambled == nullptr ? std::string() : DecodeArchivePassword(*scrambled);
}
