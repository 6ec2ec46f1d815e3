#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Letter case of ASCII letters only, the same on every system code page: names in dialog files
// (classes, properties, identifiers), variable names, and the texts that the code page's own
// case mapping would map no differently.

constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
constexpr char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

inline void AsciiUpperInPlace(char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) text[i] = AsciiUpper(text[i]);
}

inline std::string AsciiUpperCopy(std::string_view text) {
    std::string upper(text);
    AsciiUpperInPlace(upper.data(), upper.size());
    return upper;
}

// Whether every byte is ASCII: a code page maps the case of such a text as ASCII does.
constexpr bool IsAsciiText(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// Hash and equality of texts ignoring ASCII letter case, for look-ups that need no upper-cased
// copy of the text looked up.
struct AsciiCaseHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        std::uint64_t hash = 14695981039346656037ull;  // FNV-1a over the upper-cased bytes
        for (const char c : text) {
            hash = (hash ^ static_cast<unsigned char>(AsciiUpper(c))) * 1099511628211ull;
        }
        return static_cast<std::size_t>(hash);
    }
};

struct AsciiCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        return EqualsIgnoringAsciiCase(a, b);
    }
};
