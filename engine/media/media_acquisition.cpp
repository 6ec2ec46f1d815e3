/*
 * Drives the acquisition of a statement's media folder. EnsureMedia loops through cache
 * relocation, the REMOVE check and the completion-marker check, then runs either the offline copy
 * or AcquireBlock, which gets the current web block's archive and extracts it. AcquireBlock
 * answers present, failed or start-over, and start-over sends EnsureMedia round its loop again, so
 * the cache, REMOVE and the marker are checked once more before a new attempt. Across passes and
 * calls the object keeps the rejected local copies, the download settings and the cache folder
 * used last. The wrong-password count lives for one EnsureMedia call.
 */
#include "media_acquisition.h"

#include <string_view>

#include "archive_password.h"
#include "ascii_case.h"
#include "path_parts.h"
#include "plugin_statement.h"

namespace {

// Compared with the whole media folder ignoring ASCII case, trailing backslash included, so
// "offline\" matches but "OFFLINE" does not.
constexpr std::string_view kOfflineFolder = "OFFLINE\\";
// The listing failure that a wrong password gives; retried without asking up to this count.
constexpr std::string_view kWrongPassword =
    "The archive cannot be opened: unsupported archive or incorrect password";
// With the check ++count <= 9, failures one to nine retry silently and the tenth asks; the count
// belongs to one EnsureMedia call and a start-over does not reset it.
constexpr int kSilentPasswordRetries = 9;

// Sets the long-operation flag while it lives.
class LongOperationFlag {
  public:
    explicit LongOperationFlag(ProgressState& progress) : progress_(progress) {
        progress_.SetLongOperation(true);
    }
    ~LongOperationFlag() { progress_.SetLongOperation(false); }
    LongOperationFlag(const LongOperationFlag&) = delete;
    LongOperationFlag& operator=(const LongOperationFlag&) = delete;

  private:
    ProgressState& progress_;
};

// A single folder or file name: relative, inside, and without a separator.
bool IsPlainName(std::string_view name) {
    // On top of IsRelativeInside, any backslash or slash is refused, so the name cannot reach into
    // a sub-folder.
    return IsRelativeInside(name) && name.find_first_of("\\/") == std::string_view::npos;
}

// The media folder without its trailing backslash, as the progress texts show it.
std::string_view FolderName(std::string_view media_folder) {
    // Only one trailing backslash is removed.
    if (!media_folder.empty() && media_folder.back() == '\\') media_folder.remove_suffix(1);
    return media_folder;
}

std::string_view WithoutExtension(std::string_view file_name) {
    // The last dot splits: "disk1.part.7z" gives "disk1.part", and a name without a dot comes back
    // whole.
    const std::size_t dot = file_name.rfind('.');
    return dot == std::string_view::npos ? file_name : file_name.substr(0, dot);
}

}  // namespace

std::string MediaAcquisition::EnsureMedia(RunContext& run, const std::string& media_folder) {
    LongOperationFlag flag(run.progress);
    const std::string extraction_failed =
        run.translations.Message("Unable to extract installation data downloaded from the web");
    // Checked once before the loop, because the media folder is later joined to the data folder
    // and that folder is then emptied or filled.
    if (!IsRelativeInside(media_folder)) {
        system_.Log("media: the media folder \"" + media_folder + "\" leaves the data folder");
        return extraction_failed;
    }
    int wrong_passwords = 0;
    // Each pass recomputes the folder from the data folder, because RelocateCache may have changed
    // it; only a start-over from AcquireBlock comes round again.
    for (;;) {
        RelocateCache(run);
        // REMOVE true counts as success with no media acquired.
        if (VariableStore::Truth(run.store.ReadOrEmpty("REMOVE"))) return {};
        const std::string folder = run.session.data_folder + WithTrailingBackslash(media_folder);
        if (system_.FolderExists(folder)) {
            if (HasMarker(run, folder)) return {};
            // A folder without the marker is emptied, so that the copy or extraction starts from
            // nothing.
            system_.EmptyFolder(folder);
        }
        // The offline case returns straight away and never starts over.
        if (EqualsIgnoringAsciiCase(media_folder, kOfflineFolder)) return CopyOffline(run, folder);
        std::string failure;
        switch (AcquireBlock(run, media_folder, folder, wrong_passwords, failure)) {
            case BlockEnd::kPresent: return {};
            case BlockEnd::kFailed: return failure;
            case BlockEnd::kStartOver: break;
        }
    }
}

void MediaAcquisition::RelocateCache(RunContext& run) {
    // Other media layouts keep the data folder as it is.
    if (run.script.MediaLayout != 2) return;
    const std::string cache = cache_folder_(
        VariableStore::Truth(run.store.ReadOrEmpty("ALLUSERS")), run.script.RevisionCode);
    if (cache.empty()) return;
    run.session.data_folder = cache;
    // The first call only records the cache folder; folders are moved only when a later call gets
    // a different one (compared ignoring ASCII case), as after a change of ALLUSERS.
    if (!last_cache_folder_.empty() && !EqualsIgnoringAsciiCase(last_cache_folder_, cache)) {
        const std::vector<std::string> folders = system_.SubFolders(last_cache_folder_);
        for (auto name = folders.rbegin(); name != folders.rend(); ++name) {
            if (!system_.MoveFolderFiles(last_cache_folder_ + *name + "\\",
                                         cache + *name + "\\")) {
                // A failed move is logged and the next folder is still tried.
                system_.Log("media: not every file of \"" + last_cache_folder_ + *name +
                            "\" could be moved to \"" + cache + "\"");
            }
        }
    }
    // Recorded even when moves failed, so those moves are not tried again.
    last_cache_folder_ = cache;
}

std::string MediaAcquisition::CopyOffline(RunContext& run, const std::string& folder) {
    const std::string failed =
        run.translations.Message("Unable to copy installation data to local folders");
    OfflineCopy copy;
    // The previous data folder is used when set; without an "offline\" folder there, the folder
    // that ParentFolder gives is used instead.
    copy.source = run.session.previous_data_folder.empty() ? run.session.data_folder
                                                           : run.session.previous_data_folder;
    if (!system_.FolderExists(copy.source + "offline\\")) copy.source = ParentFolder(copy.source);
    copy.data_folder = run.session.data_folder;
    const std::string sfx = run.store.ReadOrEmpty("SFXPATH");
    // Example: with SFXPATH "C:\Temp\sfx\" a source "C:\Temp\sfx\data\" may move its files; an
    // empty SFXPATH or any other source only copies.
    copy.move_allowed = !sfx.empty() && copy.source.size() >= sfx.size() &&
                        EqualsIgnoringAsciiCase(std::string_view(copy.source).substr(0, sfx.size()), sfx);
    copy.progress_prefix = run.translations.Message("Copying: ");
    const MediaOperationEnd end = system_.CopyOfflineMedia(copy);
    if (end.end == MediaOperationEnd::End::kCancelled) return failed;
    if (!end.ok()) {
        system_.Log("media: offline copy: " + end.failure);
        // The partial folder is removed so that no half copy stays behind.
        system_.RemoveFolder(folder);
        return failed;
    }
    WriteMarker(run, folder);
    return {};
}

MediaAcquisition::BlockEnd MediaAcquisition::AcquireBlock(RunContext& run,
                                                          const std::string& media_folder,
                                                          const std::string& folder,
                                                          int& wrong_passwords,
                                                          std::string& failure) {
    const SessionState::WebMediaBlock& block = run.session.media_block;
    const std::string extraction_failed =
        run.translations.Message("Unable to extract installation data downloaded from the web");
    // The stem of the archive's file name selects the file-list entries that become the
    // placements.
    const std::string archive_name = FileNamePart(block.archive);
    const std::string stem(WithoutExtension(archive_name));
    MediaExtraction extraction;
    // Every entry is checked before anything is downloaded: one entry leaving the data folder
    // fails the whole block.
    for (const ScriptFile& file : run.script.FileList) {
        if (!EqualsIgnoringAsciiCase(file.Block, stem)) continue;
        if (!IsRelativeInside(file.TargetFolder) || !IsRelativeInside(file.ArchivePath)) {
            system_.Log("media: the file list places \"" + file.ArchivePath + "\" in \"" +
                        file.TargetFolder + "\", outside the data folder");
            failure = extraction_failed;
            return BlockEnd::kFailed;
        }
        extraction.placements.push_back(file);
    }
    if (!IsPlainName(block.name) || !IsPlainName(stem)) {
        system_.Log("media: no usable web media block for \"" + media_folder + "\" (block \"" +
                    block.name + "\")");
        failure = extraction_failed;
        return BlockEnd::kFailed;
    }

    // The platform upper-cases the key, so a rejection matches the same path in any letter case.
    const std::string local = PackageFolder(run) + archive_name;
    const std::string local_key = run.platform.UpperCase(local);
    const bool use_local = system_.FileExists(local) && rejected_copies_.count(local_key) == 0;
    if (!use_local) {
        const std::string prefix = run.translations.Message("Downloading Web Media: ") +
                                   std::string(FolderName(media_folder)) + "\r";
        // download_ carries the proxy and the resume flag between the run's downloads; a non-empty
        // failure text ends the block.
        failure = system_.Download(block.addresses, block.archive, prefix, download_);
        if (!failure.empty()) return BlockEnd::kFailed;
    }

    extraction.archive = use_local ? local : block.archive;
    // The password is looked up by the block's name, not by the archive stem.
    extraction.password = BlockPassword(run.script.ArchivePasswords, block.name);
    extraction.data_folder = run.session.data_folder;
    extraction.downloaded = !use_local;
    extraction.progress_prefix = run.translations.Message("Extracting Web Media: ") +
                                 std::string(FolderName(media_folder)) + "\r";
    for (;;) {
        const MediaOperationEnd end = system_.ExtractMedia(extraction);
        if (end.ok()) {
            WriteMarker(run, folder);
            return BlockEnd::kPresent;
        }
        // Every failed or cancelled extraction removes the folder, so a retry extracts into an
        // empty one.
        system_.RemoveFolder(folder);
        const bool cancelled = end.end == MediaOperationEnd::End::kCancelled;
        if (!cancelled) {
            system_.Log("media: extraction of \"" + extraction.archive + "\": " + end.failure);
        }
        // A cancelled extraction never counts as a wrong password, and the failure text must match
        // exactly.
        if (!cancelled && end.failure == kWrongPassword &&
            ++wrong_passwords <= kSilentPasswordRetries) {
            continue;
        }
        // Silent runs cannot ask, so they cancel.
        const ExtractionRetry choice =
            run.progress.IsSilent() ? ExtractionRetry::kCancel : system_.AskExtractionRetry();
        if (choice == ExtractionRetry::kExtract) continue;
        if (choice == ExtractionRetry::kCancel) {
            failure = extraction_failed;
            return BlockEnd::kFailed;
        }
        // For a fresh copy, a rejected local copy is skipped for the rest of the run, a downloaded
        // archive is deleted, and resume is cleared so the next download does not continue the old
        // file.
        if (use_local) {
            rejected_copies_.insert(local_key);
        } else {
            system_.DeleteFile(block.archive);
        }
        download_.resume = false;
        // Back in EnsureMedia the loop relocates the cache and checks REMOVE and the marker again
        // before acquiring anew.
        return BlockEnd::kStartOver;
    }
}

std::string MediaAcquisition::PackageFolder(const RunContext& run) const {
    const std::string sfx = run.store.ReadOrEmpty("SFXPATH");
    // A non-empty SFXPATH is used before EXEDIR; either gets a trailing backslash.
    return WithTrailingBackslash(sfx.empty() ? run.store.ReadOrEmpty("EXEDIR") : sfx);
}

std::string MediaAcquisition::Marker(const RunContext& run, const std::string& folder) const {
    // A revision code that is no plain file name (it comes from the script or instance.dat)
    // gives no marker: the media are then acquired again by every statement that needs them.
    const std::string& code = run.script.RevisionCode;
    return IsPlainName(code) ? folder + code : std::string();
}

bool MediaAcquisition::HasMarker(const RunContext& run, const std::string& folder) {
    const std::string marker = Marker(run, folder);
    return !marker.empty() && system_.FileExists(marker);
}

void MediaAcquisition::WriteMarker(const RunContext& run, const std::string& folder) {
    const std::string marker = Marker(run, folder);
    // Logged both when there is no marker name and when the file could not be written; the caller
    // still treats the media as present.
    if (marker.empty() || !system_.WriteEmptyFile(marker)) {
        system_.Log("media: no completion marker written into \"" + folder + "\"");
    }
}
