#pragma once

#include <functional>
#include <string>
#include <vector>

// What the web download keeps for the whole run and what its transports share.

// The proxy of the HTTP transport: texts, empty at start, edited in the retry dialog. An empty
// server means a direct connection.
struct ProxySettings {
    std::string server;
    std::string port;
    std::string user;
    std::string password;
    bool operator==(const ProxySettings&) const = default;
};

// The state of web downloads that lives for the whole run.
struct WebDownloadSettings {
    // True at start; false for the rest of the run once urlmon.dll or one of its two download
    // functions is missing. Only ever goes from true to false.
    bool moniker_available = true;
    ProxySettings proxy;
    // Continue a partial download (true at start, so that a setup run again after a broken
    // download goes on from where it stopped); the retry dialog sets it, and the media
    // acquisition clears it when the user asks for a fresh copy.
    bool resume = true;
    // The local file the moniker service named for the last download; empty at start.
    std::string cache_file;
};

// The progress callback of both transports: (percentage 1 to 100, status text) → continue
// (true) or stop (false, the user cancelled).
using DownloadProgress = std::function<bool(int percentage, const std::string& status)>;

// The engine messages that the transports' status texts are made of.
struct DownloadTexts {
    std::string bytes_received = "bytes received";
    std::string complete = "% complete";
    // The moniker service's status texts by status code, 0 to 33; a code outside has none.
    std::vector<std::string> moniker_status;
};

// How one attempt at one address ended.
struct TransportResult {
    enum class End { kSuccess, kFailure, kStopped };
    End end = End::kFailure;
    std::string reason;  // what failed, for the diagnostic line

    static TransportResult Success() { return {End::kSuccess, {}}; }
    static TransportResult Failure(std::string why) { return {End::kFailure, std::move(why)}; }
    static TransportResult Stopped() { return {End::kStopped, "stopped by the user"}; }
    bool ok() const { return end == End::kSuccess; }
};
