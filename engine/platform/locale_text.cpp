/*
 * Formats the current local date and time in the user's default locale, and converts text between
 * the ANSI code page and UTF-16 by way of wchar_t strings, which is the form the Windows calls
 * take.
 */
#include "locale_text.h"

#include <windows.h>

#include <climits>
#include <stdexcept>

namespace {

template <typename Format>
std::string FormatWith(Format format, const SYSTEMTIME& moment) {
    // The fixed buffer is 256 characters. Output that does not fit makes the call return 0, and
    // the caller gets an empty text, as for any other failure.
    char text[256] = {};
    if (format(LOCALE_USER_DEFAULT, &moment, text, static_cast<int>(sizeof text)) == 0) return {};
    return text;
}

}  // namespace

LocalDateTime CurrentLocalDateTime() {
    SYSTEMTIME now{};
    // Both texts are formatted from this one reading, so the date and the time never come from two
    // different moments.
    GetLocalTime(&now);
    LocalDateTime result;
    result.date = FormatWith(
        [](LCID locale, const SYSTEMTIME* moment, char* text, int size) {
            return GetDateFormatA(locale, DATE_SHORTDATE, moment, nullptr, text, size);
        },
        now);
    result.time =
        FormatWith([](LCID locale, const SYSTEMTIME* moment, char* text,
                      int size) { return GetTimeFormatA(locale, 0, moment, nullptr, text, size); },
                   now);
    return result;
}

std::u16string AnsiToUtf16(std::string_view text) {
    if (text.empty()) return {};
    // The conversion calls take an int length, so longer input cannot be passed.
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        throw std::length_error("AnsiToUtf16: the text is longer than 2 GiB");
    }
    const int length = static_cast<int>(text.size());
    // Called first without a buffer, the function returns the number of units needed; 0 means
    // failure and gives an empty result.
    const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    if (units <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), units);
    // Each wchar_t unit is copied into a char16_t. wchar_t is 16 bits on Windows, so the units
    // stay as they are.
    return std::u16string(wide.begin(), wide.end());
}

std::string Utf16ToAnsi(std::u16string_view text) {
    if (text.empty()) return {};
    // The limit is a quarter of INT_MAX units, so even at four bytes per unit the byte count stays
    // within an int.
    if (text.size() > static_cast<std::size_t>(INT_MAX / 4)) {
        throw std::length_error("Utf16ToAnsi: the text is longer than 1 Gi units");
    }
    const std::wstring wide(text.begin(), text.end());
    const int length = static_cast<int>(wide.size());
    const int bytes =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string ansi(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), length, ansi.data(), bytes, nullptr, nullptr);
    return ansi;
}
