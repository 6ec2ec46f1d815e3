#pragma once

#include <string>

#include "web_download_settings.h"

// The HTTP transport of the web download (`Http` of the web form), over WinINet: used while
// the URL moniker service is not available.
//
// One attempt at one address:
//  1. The partial file is the target + ".part"; nothing is written under the target's own
//     name until the whole body has arrived. Without the resume flag the partial file is
//     deleted first.
//  2. HEAD (transport errors ignored): a status of 400 or more fails the attempt; the
//     Content-Length of the answer is the total (0: unknown).
//  3. S = the partial file's size. When resuming and S > 2048, the GET asks for the range from
//     S - 2048 and the partial file is cut there; otherwise it starts at 0 and is emptied.
//  4. GET: a 206 whose Content-Range starts at the asked offset continues the partial file; a
//     200 starts it again at 0; a 206 for another offset, or any other status, fails (the
//     partial file is deleted where its data cannot be continued). Each block received is
//     written, counted and reported: percentage by the percentage rule (or a wrapping counter
//     without a total) and "N bytes received[, P% complete]". A stop from the callback ends
//     the attempt at once (the partial file stays, to be resumed).
//  5. Success needs a final status of 200 or 206, no transport error, and, when the answer
//     announced its length, exactly that many bytes (a body cut off keeps the partial file to
//     be resumed; a longer one deletes it). The partial file is then renamed to the target.
//
// Fixed request settings: user agent "Mozilla/3.0 (compatible)", the accept list "image/gif,
// image/x-xbitmap, image/jpeg, image/pjpeg, */*", HTTP/1.0, no cache, redirections followed
// (at most kRedirectLimit of them per request, so a redirection to itself ends), the proxy
// with its user name and password when a proxy server is set, time-outs of kTimeoutSeconds for
// connecting and for each read (a server that stops sending cannot hold the setup for ever).
class HttpTransport {
  public:
    static constexpr int kRedirectLimit = 20;
    static constexpr unsigned long kTimeoutSeconds = 30;

    explicit HttpTransport(DownloadTexts texts) : texts_(std::move(texts)) {}

    TransportResult Download(const std::string& address, const std::string& target,
                             const ProxySettings& proxy, bool resume,
                             const DownloadProgress& progress) const;

  private:
    DownloadTexts texts_;
};

// The partial file of an HTTP download of `target`.
std::string PartialFileName(const std::string& target);
