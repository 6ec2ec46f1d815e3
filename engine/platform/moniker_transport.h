#pragma once

#include <windows.h>

#include <objbase.h>
#include <urlmon.h>

#include <string>

#include "web_download_settings.h"

// The URL moniker transport of the web download (`Light` of the web form): urlmon.dll's
// URLDownloadToCacheFileA, which downloads into the system's download cache and names the
// cached file.
//
// The library is loaded from the system folder when the transport is made, on the worker
// thread; Available() is false when it or one of its two download functions
// ("URLDownloadToFileA", "URLDownloadToCacheFileA") is missing.
//
// One attempt: COM initialised on the calling thread and the thread's error mode set to fail
// critical errors silently, both undone afterwards. Without the resume flag the cache file of
// the last download is deleted first. The bind-status callback turns each progress
// notification into the progress callback's percentage and status (moniker_status.h), records
// the cache file the service names (status 14), stops after kMonikerRedirectLimit
// redirections (Wine announces none: it only requests again, so requests count too), and
// answers E_ABORT when the user cancelled. It also answers the service's
// HTTP negotiation, where it learns the status code and the announced length.
//
// Success needs S_OK, no stop, a status below 400 and, when a length was announced, a cached
// file of exactly that length. Only then is the cached file (as the call names it after
// returning) copied to the target, whose folder is made; nothing is written under the
// target's name before. E_OUTOFMEMORY raises an error with the system's text; an exception
// inside a notification makes it answer E_ABORT and is raised again after the call, so that
// no exception crosses the service's frames.
class MonikerTransport {
  public:
    // `library` is the path of urlmon.dll; empty: the one of the system folder.
    explicit MonikerTransport(DownloadTexts texts, std::string library = {});
    ~MonikerTransport();
    MonikerTransport(const MonikerTransport&) = delete;
    MonikerTransport& operator=(const MonikerTransport&) = delete;

    bool Available() const { return download_to_cache_ != nullptr; }

    // `cache_file` is the run's cache file: read (deleted without `resume`) and updated.
    TransportResult Download(const std::string& address, const std::string& target, bool resume,
                             std::string& cache_file, const DownloadProgress& progress) const;

  private:
    using DownloadToCacheFile = HRESULT(WINAPI*)(LPUNKNOWN, LPCSTR, LPSTR, DWORD, DWORD,
                                                 IBindStatusCallback*);
    DownloadTexts texts_;
    HMODULE library_ = nullptr;
    DownloadToCacheFile download_to_cache_ = nullptr;
};
