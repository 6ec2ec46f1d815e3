#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "grab_media.h"
#include "progress.h"
#include "translations.h"
#include "web_download_settings.h"

// The download of a web media block's archive, as the media acquisition calls it.
//
// DownloadMedia runs one download (every address in turn) on a TGrabMedia worker in the
// long-operation pattern: the main thread shows `progress_prefix` followed by the worker's
// status, with its percentage as the position, and hands it the user's cancel; the worker
// wakes `owner` (the restore target) with WM_NULL. Afterwards the run's settings take the
// worker's moniker flag and cache file. An error raised inside the download (the moniker's
// out-of-memory failure) is raised again here.
//
// DownloadWithRetry asks after each failed download (not after a cancel) whether to try again:
// while the moniker is available with `TqorProxyEx` (OK: the resume flag becomes the choice of
// `Resume`), otherwise with `TqorProxy` (Yes: the proxy settings become the edits); in silent
// mode it asks nothing. It returns empty on success, else the failure: the engine message
// "Unable to download installation data from the web".

struct MediaDownload {
    std::vector<std::string> addresses;  // tried in order; blank lines are skipped
    std::string target;                  // the archive path
    std::string progress_prefix;         // "Downloading Web Media: " + media folder + CR
    std::uintptr_t owner = 0;            // the restore target: woken, and owns the dialogs
    std::string moniker_library;         // urlmon.dll's path; empty: the system folder's
};

DownloadEnd DownloadMedia(ProgressState& progress, const Translations& messages,
                          WebDownloadSettings& settings, const MediaDownload& download);

// The questions after a failed download; the dialog runtime gives the two dialogs.
class DownloadRetryQuestions {
  public:
    virtual ~DownloadRetryQuestions() = default;
    // TqorProxyEx, its `Resume` choice set from `resume`: true after OK, with `resume` the
    // choice; false after Cancel.
    virtual bool AskResume(bool& resume) = 0;
    // TqorProxy, its edits filled from `proxy`: true after Yes, with `proxy` the edits; false
    // after No.
    virtual bool AskProxy(ProxySettings& proxy) = 0;
};

std::string DownloadWithRetry(ProgressState& progress, const Translations& messages,
                              WebDownloadSettings& settings, const MediaDownload& download,
                              DownloadRetryQuestions& questions);

// The engine messages of the transports' status texts, read on the main thread.
DownloadTexts ReadDownloadTexts(const Translations& messages);
