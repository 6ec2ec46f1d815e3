#pragma once

#include <string>
#include <vector>

#include "http_transport.h"
#include "long_operation.h"
#include "moniker_transport.h"
#include "web_download_settings.h"

// TqorWebForm: the two transports of the web download, `Http` (WinINet) and `Light` (the URL
// moniker service). It has no window: it is made and freed on the worker thread, so that a
// silent run, whose main thread only waits for the worker, cannot be kept waiting for it.
struct TqorWebForm {
    TqorWebForm(const DownloadTexts& texts, const std::string& moniker_library)
        : Http(texts), Light(texts, moniker_library) {}

    HttpTransport Http;
    MonikerTransport Light;
};

// How a download ended.
enum class DownloadEnd { kSuccess, kFailure, kCancelled };

// TGrabMedia: the worker of DownloadMedia. On its thread: the target's folder is created, the
// web form made, and each address tried in order until one attempt succeeds. An attempt uses
// the moniker while it is available (a missing urlmon.dll or function marks it unavailable for
// the run, and the HTTP transport makes the attempt instead), otherwise the HTTP transport with
// the proxy settings. A stop from the progress callback (the user cancelled) ends the download
// at once. Each failed address is a diagnostic line with the reason.
class TGrabMedia : public LongOperationWorker {
  public:
    // `settings` is a copy of the run's: the worker updates the moniker flag and the cache
    // file; the starter takes them back after the operation.
    TGrabMedia(ProgressState& progress, std::vector<std::string> addresses, std::string target,
               WebDownloadSettings settings, DownloadTexts texts,
               std::string moniker_library = {});

    // After the operation.
    DownloadEnd End() const { return end_; }
    const WebDownloadSettings& Settings() const { return settings_; }

  protected:
    void Run() override;

  private:
    static constexpr ULONGLONG kWakeInterval = 50;  // milliseconds

    TransportResult Attempt(TqorWebForm& form, const std::string& address);

    const std::vector<std::string> addresses_;
    const std::string target_;
    WebDownloadSettings settings_;
    const DownloadTexts texts_;
    const std::string moniker_library_;
    DownloadEnd end_ = DownloadEnd::kFailure;
};
