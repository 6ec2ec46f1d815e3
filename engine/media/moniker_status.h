#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "download_progress.h"
#include "web_download_settings.h"

// The URL moniker service's progress notifications turned into the download's progress: the
// status text of a notification and its percentage. Pure; the service itself is the platform
// layer's.

// Status codes of the moniker's bind-status enumeration that the download looks at.
inline constexpr unsigned long kBindStatusRedirecting = 3;
inline constexpr unsigned long kBindStatusDownloadingData = 5;
inline constexpr unsigned long kBindStatusEndDownloadData = 6;
inline constexpr unsigned long kBindStatusSendingRequest = 11;
inline constexpr unsigned long kBindStatusCacheFileNameAvailable = 14;

// A redirection to itself is followed by the service for ever: the download stops after this
// many redirections ("Redirecting to" notifications, or, where the service follows a
// redirection silently, further "Requesting data" notifications of the same download).
inline constexpr int kMonikerRedirectLimit = 20;

// One notification turned into what the progress callback gets.
struct MonikerReport {
    int percentage = 0;
    std::string status;
};

class MonikerProgress {
  public:
    explicit MonikerProgress(const DownloadTexts& texts) : texts_(texts) {}

    // The status text is the code's text, a blank and the extra text when there is one (the
    // extra text alone when the code has no text: 0 or unknown). The percentage is progress ×
    // 100 / maximum + 1 (at most 100), or the wrapping counter when the maximum is 0. While
    // data is transferred (code 5) the text is instead the received count grouped by three
    // digits, a blank, "bytes received", and, with a known maximum, ", ", the percentage and
    // "% complete".
    MonikerReport Notify(std::uint64_t progress, std::uint64_t maximum, unsigned long code,
                         std::string_view extra);

  private:
    const DownloadTexts& texts_;
    DownloadPercentage counter_;
};
