/*
 * Turns raw download figures into what the progress report shows and what a resumed request needs:
 * grouped byte counts, a percentage that falls back to a wrapping counter, a header looked up in a
 * raw block, the start of a Content-Range and the resume offset. The anonymous helpers give the
 * ASCII case folding and the blank trimming that the header parsers share.
 */
#include "download_progress.h"

#include <algorithm>
#include <limits>

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // A trailing CR is trimmed as well as blanks, so a value taken from a CR LF line loses its CR;
    // a leading CR stays.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

std::string GroupedDigits(std::int64_t value) {
    // The magnitude as unsigned, so that the smallest 64-bit value has one too.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                        : static_cast<std::uint64_t>(value);
    std::string reversed;
    int digits = 0;
    // Digits come out lowest first with a comma before the fourth, seventh and later ones, then
    // the text is reversed: 2500000 builds "000,005,2", which reverses to "2,500,000"; the
    // do-while gives "0" for zero.
    do {
        if (digits > 0 && digits % 3 == 0) reversed.push_back(',');
        reversed.push_back(static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
        ++digits;
    } while (magnitude != 0);
    if (value < 0) reversed.push_back('-');
    return {reversed.rbegin(), reversed.rend()};
}

int PercentageOf(std::int64_t done, std::int64_t total) {
    if (total <= 0) return 100;
    if (done <= 0) return 1;
    if (done >= total) return 100;
    // done < total, so done × 100 overflows only for totals above 2^63 / 100: divide first.
    constexpr std::int64_t kSafe = std::numeric_limits<std::int64_t>::max() / 100;
    // Example: 50 of 200 gives 5000 / 200 = 25, reported as 26; past kSafe the total is divided by
    // 100 first, giving up precision for range.
    const std::int64_t percent =
        done <= kSafe ? done * 100 / total : done / (total / 100 == 0 ? 1 : total / 100);
    return static_cast<int>(std::min<std::int64_t>(percent + 1, 100));
}

int DownloadPercentage::Next(std::int64_t done, std::int64_t total) {
    if (total > 0) return PercentageOf(done, total);
    // The counter starts at 0, so the first report without a total is 1, and 100 is followed by 1.
    counter_ = counter_ >= 100 ? 1 : counter_ + 1;
    return counter_;
}

std::string ReceivedStatus(std::int64_t received, std::optional<int> percentage,
                           std::string_view bytes_received, std::string_view complete) {
    std::string status = GroupedDigits(received);
    status += ' ';
    status += bytes_received;
    if (percentage) {
        status += ", ";
        status += std::to_string(*percentage);
        status += complete;
    }
    return status;
}

std::optional<std::int64_t> ParseLength(std::string_view text) {
    text = Trimmed(text);
    // Eighteen digits stay below 10^18, under the 64-bit maximum, so the accumulation cannot
    // overflow; leading zeros count toward the eighteen.
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<std::string> HeaderValue(std::string_view headers, std::string_view name) {
    while (!headers.empty()) {
        const std::size_t end = headers.find('\n');
        const std::string_view line = headers.substr(0, end);
        // Lines are split at LF only; a CR ending a line goes with the trimming of the value. A
        // line without a colon, such as a status line, is skipped.
        headers = end == std::string_view::npos ? std::string_view() : headers.substr(end + 1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        if (EqualIgnoringCase(Trimmed(line.substr(0, colon)), name)) {
            return std::string(Trimmed(line.substr(colon + 1)));
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> RangeStart(std::string_view content_range) {
    content_range = Trimmed(content_range);
    constexpr std::string_view kUnit = "bytes";
    if (content_range.size() <= kUnit.size() ||
        !EqualIgnoringCase(content_range.substr(0, kUnit.size()), kUnit)) {
        return std::nullopt;
    }
    // Example "bytes 100-199/1000": after the unit, " 100" and "199" are parsed with blanks
    // trimmed, giving 100; the total after the slash is not examined, so "*" passes.
    content_range.remove_prefix(kUnit.size());
    const std::size_t dash = content_range.find('-');
    const std::size_t slash = content_range.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> first = ParseLength(content_range.substr(0, dash));
    const std::optional<std::int64_t> last =
        ParseLength(content_range.substr(dash + 1, slash - dash - 1));
    if (!first || !last || *last < *first) return std::nullopt;
    return first;
}

std::int64_t ResumeOffset(std::int64_t partial_size, bool resume) {
    // Example: a partial file of 5000 bytes resumes at 2952; one of 2048 bytes or less, or no
    // resume, starts at 0.
    return resume && partial_size > kResumeOverlap ? partial_size - kResumeOverlap : 0;
}
