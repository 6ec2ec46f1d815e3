/*
 * Runs a web media download on a TGrabMedia worker through RunLongOperation and offers retries
 * after failed runs. DownloadMedia trims the addresses, runs the worker, copies its moniker flag
 * and cache file into the caller's settings and raises errors as exceptions; DownloadWithRetry
 * repeats it while the user agrees.
 */
#include "web_download.h"

#include <stdexcept>

namespace {

// Strips spaces, tabs, CR and LF from both ends: "\t a b \n" gives "a b", and an all-blank line
// gives "", which DownloadMedia drops.
std::string WithoutBlanks(std::string text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

// One text per status code from 0 to kDownloadStatusLastCode inclusive, so each code is also its
// index in moniker_status.
DownloadTexts ReadDownloadTexts(const Translations& messages) {
    DownloadTexts texts;
    texts.bytes_received = messages.Message("bytes received");
    texts.complete = messages.Message("% complete");
    for (int code = 0; code <= kDownloadStatusLastCode; ++code) {
        texts.moniker_status.push_back(messages.DownloadStatusText(code));
    }
    return texts;
}

DownloadEnd DownloadMedia(ProgressState& progress, const Translations& messages,
                          WebDownloadSettings& settings, const MediaDownload& download) {
    std::vector<std::string> addresses;
    for (const std::string& address : download.addresses) {
        if (std::string trimmed = WithoutBlanks(address); !trimmed.empty()) {
            addresses.push_back(std::move(trimmed));
        }
    }
    TGrabMedia worker(progress, std::move(addresses), download.target, settings,
                      ReadDownloadTexts(messages), download.moniker_library);
    std::string error;
    // A failure of the long operation itself leaves as an exception carrying its error text.
    if (!RunLongOperation(progress, worker, reinterpret_cast<HWND>(download.owner),
                          StoreWorkerStatus(download.progress_prefix), &error)) {
        throw std::runtime_error("web download: " + error);
    }
    // Copied before the failure check, so a failed run still sets the flag that DownloadWithRetry
    // uses to pick its question.
    settings.moniker_available = worker.Settings().moniker_available;
    settings.cache_file = worker.Settings().cache_file;
    if (!worker.Failure().empty()) throw std::runtime_error(worker.Failure());
    return worker.End();
}

std::string DownloadWithRetry(ProgressState& progress, const Translations& messages,
                              WebDownloadSettings& settings, const MediaDownload& download,
                              DownloadRetryQuestions& questions) {
    for (;;) {
        const DownloadEnd end = DownloadMedia(progress, messages, settings, download);
        if (end == DownloadEnd::kSuccess) return {};
        // A cancelled or silent run asks nothing and ends with the failure message.
        if (end == DownloadEnd::kCancelled || progress.IsSilent()) break;
        const bool again = settings.moniker_available ? questions.AskResume(settings.resume)
                                                      : questions.AskProxy(settings.proxy);
        if (!again) break;
    }
    return messages.Message("Unable to download installation data from the web");
}
