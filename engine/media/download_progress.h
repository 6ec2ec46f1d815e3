#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The progress of a web download, as both transports report it: the percentage and the status
// texts, the headers that decide the total and a resumed range. Pure: the engine messages come
// in as texts.

// A byte count grouped by three digits with "," ("2,500,000"; "-1,234" for a negative one).
std::string GroupedDigits(std::int64_t value);

// The percentage of a download: done × 100 / total + 1, computed in 64 bits and limited to
// 100, while the total is known (above 0). Without a total the percentage is a counter that
// advances by one at every report and wraps after 100 (1, 2, ..., 100, 1, ...).
class DownloadPercentage {
  public:
    int Next(std::int64_t done, std::int64_t total);

  private:
    int counter_ = 0;
};

// done × 100 / total + 1, at most 100; 100 for a total of 0 or less. Never overflows.
int PercentageOf(std::int64_t done, std::int64_t total);

// "2,500,000 bytes received" and, when the total is known, ", 51% complete": the received
// count, a blank, `bytes_received` and, with a percentage, ", ", the percentage and `complete`
// ("% complete").
std::string ReceivedStatus(std::int64_t received, std::optional<int> percentage,
                           std::string_view bytes_received, std::string_view complete);

// A decimal length from a header value: leading and trailing blanks skipped, digits only, at
// most 18 of them (so that it fits in 64 bits). Nothing otherwise ("abc", "-5", "", "1e9").
std::optional<std::int64_t> ParseLength(std::string_view text);

// The value of the first header line of a raw header block (lines separated by CR LF or LF)
// whose name is `name` (compared ignoring ASCII letter case), or nothing.
std::optional<std::string> HeaderValue(std::string_view headers, std::string_view name);

// A Content-Range value "bytes FIRST-LAST/TOTAL" (TOTAL may be "*"): its first byte, or
// nothing when the value is malformed.
std::optional<std::int64_t> RangeStart(std::string_view content_range);

// The offset a download starts at: the size of the partial file less the 2048 bytes fetched
// again, when resuming and the partial file is larger than 2048 bytes; otherwise 0.
inline constexpr std::int64_t kResumeOverlap = 2048;
std::int64_t ResumeOffset(std::int64_t partial_size, bool resume);
