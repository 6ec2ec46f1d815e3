/*
 * Downloads one HTTP or HTTPS address into a target over WinINet, writing to a partial file beside
 * the target and renaming it only when the body is whole. Download opens a session with the proxy
 * and time-outs, sends a HEAD through Send for a status and a total, opens and cuts the partial
 * file at the resume offset, then sends a GET with a Range header when that offset is above 0.
 * Send calls SendOnce once per redirection hop; SendOnce splits the address, connects, sends and
 * reads the status and raw headers. JudgeRange decides whether the GET's answer continues,
 * restarts or refuses the partial file. The read loop writes each block, checks it against the
 * announced end and reports progress until the body ends or the callback stops it.
 */
#include "http_transport.h"

#include <windows.h>

#include <wininet.h>

#include <memory>
#include <optional>
#include <vector>

#include "diagnostics.h"
#include "download_progress.h"
#include "handles.h"
#include "read_block_size.h"

namespace {

struct CloseInternetHandle {
    void operator()(HINTERNET handle) const { InternetCloseHandle(handle); }
};
// A WinINet handle (session, connection or request), closed when it goes.
using InternetHandle = std::unique_ptr<void, CloseInternetHandle>;

constexpr char kUserAgent[] = "Mozilla/3.0 (compatible)";
constexpr const char* kAcceptTypes[] = {
    "image/gif", "image/x-xbitmap", "image/jpeg", "image/pjpeg", "*/*", nullptr};

// Only these statuses are followed; any other 3xx, such as 300 or 304, comes back to the caller as
// an answer.
bool IsRedirection(DWORD status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The size of an existing file, 0 when there is none.
std::int64_t FileSize(const std::string& path) {
    // A folder at that path counts as no file, so a resume then starts from 0.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
    // The two 32-bit halves join into one size: high 1 and low 0 give 4294967296 bytes.
    return static_cast<std::int64_t>((std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
}

InternetHandle OpenSession(const ProxySettings& proxy) {
    // An empty server means a direct connection. The port is appended only when there is a server,
    // so server "gate" and port "8080" give "gate:8080".
    const bool via_proxy = !proxy.server.empty();
    std::string proxy_name = proxy.server;
    if (via_proxy && !proxy.port.empty()) proxy_name += ":" + proxy.port;
    InternetHandle session(
        InternetOpenA(kUserAgent, via_proxy ? INTERNET_OPEN_TYPE_PROXY : INTERNET_OPEN_TYPE_DIRECT,
                      via_proxy ? proxy_name.c_str() : nullptr, nullptr, 0));
    if (!session) return session;
    // 30 seconds as the 30000 milliseconds the options take. They are set on the session, from
    // which each connection and request is made; a failure to set one is ignored.
    DWORD timeout = HttpTransport::kTimeoutSeconds * 1000;
    for (const DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT,
                               INTERNET_OPTION_SEND_TIMEOUT}) {
        InternetSetOptionA(session.get(), option, &timeout, sizeof timeout);
    }
    return session;
}

// The parts of an address that a request needs.
struct AddressParts {
    bool secure = false;
    std::string host;
    INTERNET_PORT port = 0;
    std::string object;  // path and query
};

std::optional<AddressParts> SplitAddress(const std::string& address, std::string& error) {
    URL_COMPONENTSA parts{};
    parts.dwStructSize = sizeof parts;
    // Non-zero lengths with null pointers make InternetCrackUrlA point into `address` and report
    // lengths instead of copying, so each part is copied out by pointer and length.
    parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = 1;
    parts.dwExtraInfoLength = 1;
    if (!InternetCrackUrlA(address.c_str(), 0, 0, &parts)) {
        error = LastCallFailure("InternetCrackUrlA") + " for \"" + address + "\"";
        return std::nullopt;
    }
    // Other schemes, such as ftp, are refused here, before any connection is made.
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) {
        error = "\"" + address + "\" is not an HTTP address";
        return std::nullopt;
    }
    AddressParts split;
    split.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    split.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    // InternetCrackUrlA gives the scheme's default port when the address names none.
    split.port = parts.nPort;
    if (parts.lpszUrlPath) split.object.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (parts.lpszExtraInfo) split.object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (split.object.empty()) split.object = "/";
    return split;
}

// An answered request.
struct Response {
    // The connection is declared before the request, so the request handle is closed first when a
    // Response goes.
    InternetHandle connection;
    InternetHandle request;
    DWORD status = 0;
    std::string headers;  // the raw header block, lines ending in CR LF
};

std::string RawHeaders(HINTERNET request) {
    DWORD size = 0;
    // The first call, without a buffer, only learns the needed size; a failure or an empty size
    // gives an empty block, in which HeaderValue then finds nothing.
    HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size, nullptr);
    if (size == 0) return {};
    std::string headers(size, '\0');
    if (!HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, headers.data(), &size, nullptr)) {
        return {};
    }
    // The second call reports how much it wrote, so the string is trimmed to that.
    headers.resize(size);
    return headers;
}

// One request to one address, without following a redirection.
std::optional<Response> SendOnce(HINTERNET session, const char* verb, const std::string& address,
                                 const std::string& headers, const ProxySettings& proxy,
                                 std::string& error) {
    const std::optional<AddressParts> parts = SplitAddress(address, error);
    if (!parts) return std::nullopt;
    Response response;
    response.connection.reset(InternetConnectA(session, parts->host.c_str(), parts->port, nullptr,
                                               nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    if (!response.connection) {
        error = LastCallFailure("InternetConnectA");
        return std::nullopt;
    }
    // Automatic redirection is off because Send follows redirections itself, with a limit. The
    // cache flags make each request reach the server. NO_UI keeps WinINet from showing any dialog
    // on this windowless worker.
    DWORD flags = INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_RELOAD |
                  INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                  INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI;
    if (parts->secure) flags |= INTERNET_FLAG_SECURE;
    response.request.reset(HttpOpenRequestA(response.connection.get(), verb, parts->object.c_str(),
                                            "HTTP/1.0", nullptr, const_cast<LPCSTR*>(kAcceptTypes),
                                            flags, 0));
    if (!response.request) {
        error = LastCallFailure("HttpOpenRequestA");
        return std::nullopt;
    }
    // Proxy credentials go only on requests through a proxy that has a user name; the password is
    // set even when it is empty.
    if (!proxy.server.empty() && !proxy.user.empty()) {
        InternetSetOptionA(response.request.get(), INTERNET_OPTION_PROXY_USERNAME,
                           const_cast<char*>(proxy.user.c_str()),
                           static_cast<DWORD>(proxy.user.size()));
        InternetSetOptionA(response.request.get(), INTERNET_OPTION_PROXY_PASSWORD,
                           const_cast<char*>(proxy.password.c_str()),
                           static_cast<DWORD>(proxy.password.size()));
    }
    // An empty header text is passed as null; the GET's header is a Range line or nothing.
    if (!HttpSendRequestA(response.request.get(), headers.empty() ? nullptr : headers.c_str(),
                          static_cast<DWORD>(headers.size()), nullptr, 0)) {
        error = LastCallFailure("HttpSendRequestA") + " for \"" + address + "\"";
        return std::nullopt;
    }
    DWORD size = sizeof response.status;
    // HTTP_QUERY_FLAG_NUMBER returns the status as a DWORD, so `size` must be that buffer's size.
    if (!HttpQueryInfoA(response.request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER,
                        &response.status, &size, nullptr)) {
        error = LastCallFailure("HttpQueryInfoA");
        return std::nullopt;
    }
    response.headers = RawHeaders(response.request.get());
    return response;
}

// The address a relative or absolute Location names from `base`.
std::optional<std::string> CombinedAddress(const std::string& base, const std::string& location) {
    DWORD size = 0;
    InternetCombineUrlA(base.c_str(), location.c_str(), nullptr, &size, ICU_NO_ENCODE);
    if (size == 0) return std::nullopt;
    std::string combined(size + 1, '\0');
    if (!InternetCombineUrlA(base.c_str(), location.c_str(), combined.data(), &size,
                             ICU_NO_ENCODE)) {
        return std::nullopt;
    }
    combined.resize(size);
    return combined;
}

// A request that follows redirections, at most kRedirectLimit of them.
std::optional<Response> Send(HINTERNET session, const char* verb, std::string address,
                             const std::string& headers, const ProxySettings& proxy,
                             std::string& error) {
    // `redirections` counts the hops already followed. With a limit of 20, the 21st request's
    // redirection fails, so at most 20 are followed. Each hop opens a new connection, and the last
    // hop's response goes at the end of its iteration.
    for (int redirections = 0;; ++redirections) {
        std::optional<Response> response = SendOnce(session, verb, address, headers, proxy, error);
        if (!response || !IsRedirection(response->status)) return response;
        const std::optional<std::string> location = HeaderValue(response->headers, "Location");
        // A redirection without a Location is returned as it is: HEAD accepts it as under 400, and
        // JudgeRange refuses it for a GET.
        if (!location) return response;
        if (redirections == HttpTransport::kRedirectLimit) {
            error = "more than " + std::to_string(HttpTransport::kRedirectLimit) +
                    " redirections from \"" + address + "\"";
            return std::nullopt;
        }
        const std::optional<std::string> next = CombinedAddress(address, *location);
        if (!next) {
            error = "the redirection to \"" + *location + "\" names no address";
            return std::nullopt;
        }
        address = *next;
    }
}

// The partial file, open for writing and shared for reading, created when missing.
class PartialFile {
  public:
    // OPEN_ALWAYS keeps an existing file's bytes so a resume can continue them, and
    // FILE_SHARE_READ lets others read the file while it is written.
    explicit PartialFile(const std::string& path)
        : path_(path),
          handle_(MakeOwned<FileHandle>(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                                    nullptr))) {}

    bool IsOpen() const { return handle_ != nullptr; }

    // Positions the file at `offset` and cuts it there.
    bool CutAt(std::int64_t offset) {
        // CutAt(0) empties the file; a larger offset drops whatever lies past it.
        LARGE_INTEGER position{};
        position.QuadPart = offset;
        return SetFilePointerEx(handle_.get(), position, nullptr, FILE_BEGIN) &&
               SetEndOfFile(handle_.get());
    }

    bool Write(const char* data, DWORD size) {
        DWORD written = 0;
        // A short write counts as a failure.
        return WriteFile(handle_.get(), data, size, &written, nullptr) && written == size;
    }

    // Closes the file and deletes it: its data cannot be continued.
    void Discard() {
        // The handle is closed before the delete, since an open file opened without delete sharing
        // cannot be deleted.
        handle_.reset();
        DeleteFileA(path_.c_str());
    }

    // Closes the file and gives it the target's name.
    bool Complete(const std::string& target) {
        // The handle is closed before the move so the file can be renamed. The target is replaced
        // if it exists, and COPY_ALLOWED lets the target lie on another volume.
        handle_.reset();
        return MoveFileExA(path_.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0;
    }

  private:
    std::string path_;
    FileHandle handle_;
};

// Whether the answer to a GET that asked for the range from `start` may be written at `start`;
// a whole answer (200) is written from 0 instead.
enum class RangeAnswer { kContinues, kRestarts, kRefused };
// With start 0, a 200 continues. With start 1000, a 200 (the range ignored) restarts at 0, and a
// 206 continues only when RangeStart reads 1000 from Content-Range. A 206 to a request without a
// range, and any other status, is refused.
RangeAnswer JudgeRange(const Response& response, std::int64_t start) {
    if (response.status == 200)
        return start == 0 ? RangeAnswer::kContinues : RangeAnswer::kRestarts;
    if (response.status != 206 || start == 0) return RangeAnswer::kRefused;
    const std::optional<std::string> range = HeaderValue(response.headers, "Content-Range");
    const std::optional<std::int64_t> first = range ? RangeStart(*range) : std::nullopt;
    return first && *first == start ? RangeAnswer::kContinues : RangeAnswer::kRefused;
}

}  // namespace

std::string PartialFileName(const std::string& target) {
    // "setup.msi" gives "setup.msi.part".
    return target + ".part";
}

TransportResult HttpTransport::Download(const std::string& address, const std::string& target,
                                        const ProxySettings& proxy, bool resume,
                                        const DownloadProgress& progress) const {
    const std::string partial_path = PartialFileName(target);
    // Without resume, an old partial file is removed, so FileSize reads 0 and the download starts
    // empty.
    if (!resume) DeleteFileA(partial_path.c_str());
    const InternetHandle session = OpenSession(proxy);
    if (!session) return TransportResult::Failure(LastCallFailure("InternetOpenA"));

    // HEAD: its errors are ignored (the GET decides), a refusal fails at once.
    std::string error;
    std::int64_t total = 0;
    // A failed HEAD leaves `error` set, but the GET's Send overwrites it. A missing or unreadable
    // Content-Length leaves the total at 0, unknown.
    if (const std::optional<Response> head =
            Send(session.get(), "HEAD", address, {}, proxy, error)) {
        if (head->status >= 400) {
            return TransportResult::Failure("HEAD \"" + address + "\" answered " +
                                            std::to_string(head->status));
        }
        const std::optional<std::string> length = HeaderValue(head->headers, "Content-Length");
        total = length ? ParseLength(*length).value_or(0) : 0;
    }

    // ResumeOffset chooses where the partial file continues, from its size and the resume flag.
    // The file is opened and cut there before the GET, so the request asks only for bytes the file
    // lacks.
    std::int64_t start = ResumeOffset(FileSize(partial_path), resume);
    PartialFile file(partial_path);
    if (!file.IsOpen() || !file.CutAt(start)) {
        return TransportResult::Failure(LastCallFailure("CreateFileA") + " for \"" + partial_path +
                                        "\"");
    }
    // An open-ended range: start 1000 gives "Range: bytes=1000-".
    const std::string range = start > 0 ? "Range: bytes=" + std::to_string(start) + "-\r\n" : "";
    const std::optional<Response> get = Send(session.get(), "GET", address, range, proxy, error);
    // A failed GET leaves the partial file as it was cut, to be resumed.
    if (!get) return TransportResult::Failure(error);
    if (get->status >= 400) {
        return TransportResult::Failure("GET \"" + address + "\" answered " +
                                        std::to_string(get->status));
    }
    switch (JudgeRange(*get, start)) {
        case RangeAnswer::kContinues:
            break;
        case RangeAnswer::kRestarts:
            start = 0;
            if (!file.CutAt(0)) return TransportResult::Failure(LastCallFailure("SetEndOfFile"));
            break;
        case RangeAnswer::kRefused:
            // The answer is not written, and the partial file is deleted, because its bytes cannot
            // be continued from this answer.
            file.Discard();
            return TransportResult::Failure("GET \"" + address + "\" answered " +
                                            std::to_string(get->status) +
                                            " without the asked range");
    }
    // The announced length of this answer, -1 when it has none that can be read; the end the
    // partial file must reach.
    const std::optional<std::string> length_text = HeaderValue(get->headers, "Content-Length");
    // Resumed at 1000 with a 206 of length 500, the end is 1500 and the total becomes 1500.
    // Without a readable length, `end` stays -1 and any amount of data is accepted.
    const std::int64_t length = length_text ? ParseLength(*length_text).value_or(-1) : -1;
    const std::int64_t end = length >= 0 ? start + length : -1;
    // The answer's own length is the surest total (HEAD's may be of another moment).
    if (end >= 0) total = end;

    DownloadPercentage percentage;
    // `downloaded` counts from the file's start, not the answer's, so the percentage and the byte
    // count cover the whole file.
    std::int64_t downloaded = start;
    ReadBlockSize block_size;
    std::vector<char> block(ReadBlockSize::kMaximum);
    for (;;) {
        DWORD available = 0;
        // A failure here or in the read leaves the partial file for a later resume.
        if (!InternetQueryDataAvailable(get->request.get(), &available, 0, 0)) {
            return TransportResult::Failure(LastCallFailure("InternetQueryDataAvailable") +
                                            " after " + std::to_string(downloaded) + " bytes");
        }
        // ReadBlockSize picks how much to ask for from what is available, and After adjusts the
        // next choice by the time this read took.
        const DWORD wanted = block_size.Next(available);
        const ULONGLONG read_start = GetTickCount64();
        DWORD received = 0;
        if (!InternetReadFile(get->request.get(), block.data(), wanted, &received)) {
            return TransportResult::Failure(LastCallFailure("InternetReadFile") + " after " +
                                            std::to_string(downloaded) + " bytes");
        }
        block_size.After(wanted, GetTickCount64() - read_start);
        // A successful read of 0 bytes marks the end of the body.
        if (received == 0) break;
        downloaded += received;
        // The overrun is checked before the block is written, so the extra bytes never reach the
        // file.
        if (end >= 0 && downloaded > end) {
            file.Discard();
            return TransportResult::Failure("more data than the announced " +
                                            std::to_string(length) + " bytes");
        }
        if (!file.Write(block.data(), received)) {
            return TransportResult::Failure(LastCallFailure("WriteFile") + " for \"" +
                                            partial_path + "\"");
        }
        const int percent = percentage.Next(downloaded, total);
        // The percentage shows in the text only when a total is known; the callback gets `percent`
        // either way.
        const std::string status =
            ReceivedStatus(downloaded, total > 0 ? std::optional(percent) : std::nullopt,
                           texts_.bytes_received, texts_.complete);
        // A stop keeps the partial file, to be resumed.
        if (!progress(percent, status)) return TransportResult::Stopped();
    }
    // Resumed at 1000 with end 1500, a body that stops at 1200 reports 200 of the announced 500
    // bytes and keeps the partial file.
    if (end >= 0 && downloaded != end) {
        return TransportResult::Failure("the body ended after " +
                                        std::to_string(downloaded - start) + " of the announced " +
                                        std::to_string(length) + " bytes");
    }
    if (!file.Complete(target)) {
        return TransportResult::Failure(LastCallFailure("MoveFileExA") + " to \"" + target + "\"");
    }
    return TransportResult::Success();
}
