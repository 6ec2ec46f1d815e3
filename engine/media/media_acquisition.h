#pragma once

#include <functional>
#include <set>
#include <string>

#include "media_system.h"
#include "run_context.h"
#include "web_download_settings.h"

// EnsureMedia: makes a statement's media folder present in the data folder, and keeps what the
// media acquisition needs for the whole run (the proxy settings and resume flag of downloads,
// the local copies the user rejected, the cache folder used last).
//
// With the long-operation flag set for its duration:
// 1. Cache relocation (media layout 2): the cache folder for the current ALLUSERS becomes the
//    data folder. When the cache folder used last differs, each of its sub-folders (in reverse
//    order of listing) is moved into the new one under the same name (a failed move stops that
//    folder; only emptied folders are removed, never a tree).
// 2. With REMOVE true nothing more is done.
// 3. A media folder holding the completion marker (an empty file named after the revision
//    code) is present; one without it is emptied first.
// 4. "OFFLINE\": the offline copy of the "offline" and "mergemod" folders beside the setup
//    (or in its previous data folder), then the marker.
// 5. A web media block, the current one: its archive beside the setup (SFXPATH, else EXEDIR)
//    unless the user rejected that copy, otherwise downloaded; then extracted, and the marker
//    written. A failed or cancelled extraction removes the partial folder and asks what to do
//    (TqorExtract): download a fresh copy (start over), extract again, or cancel. A wrong
//    password is retried silently up to the tenth failure, which asks; silent runs never ask.
//
// A media folder, block name or file-list target that is not a plain relative name (empty,
// absolute, with a drive or "..") would empty or fill folders outside the data folder: it fails.
// Returns empty when the media are present, otherwise the failure's engine message.
class MediaAcquisition {
  public:
    // The cache folder of the setup for an all-users flag and revision code (trailing
    // backslash), or empty when the revision code gives none.
    using CacheFolderOf =
        std::function<std::string(bool all_users, const std::string& revision_code)>;

    MediaAcquisition(MediaSystem& system, CacheFolderOf cache_folder)
        : system_(system), cache_folder_(std::move(cache_folder)) {}

    std::string EnsureMedia(RunContext& run, const std::string& media_folder);

    const WebDownloadSettings& DownloadSettings() const { return download_; }

  private:
    enum class BlockEnd { kPresent, kStartOver, kFailed };

    void RelocateCache(RunContext& run);
    std::string CopyOffline(RunContext& run, const std::string& folder);
    BlockEnd AcquireBlock(RunContext& run, const std::string& media_folder,
                          const std::string& folder, int& wrong_passwords, std::string& failure);
    std::string PackageFolder(const RunContext& run) const;
    std::string Marker(const RunContext& run, const std::string& folder) const;
    bool HasMarker(const RunContext& run, const std::string& folder);
    void WriteMarker(const RunContext& run, const std::string& folder);

    MediaSystem& system_;
    CacheFolderOf cache_folder_;
    WebDownloadSettings download_;
    std::set<std::string> rejected_copies_;  // upper-cased full paths
    std::string last_cache_folder_;          // empty: none yet
};
