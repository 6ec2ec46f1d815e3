/*
 * Runs archive extraction on a worker thread. Both workers hand ExtractFromArchive the callback
 * that Reports builds, which stores each progress report and wakes the main thread only every
 * kWakeInterval. TExtractMedia extracts into a numbered scratch folder below the temporary folder,
 * places listed files into the data folder, moves the rest under the archive's stem, then removes
 * the scratch folder; its result lands in end_. TDirectExtractMedia extracts straight into the
 * request's target under an optional guard and keeps only the failure text.
 */
#include "extract_media_thread.h"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

#include "archive_operations.h"
#include "file_system.h"
#include "path_parts.h"

namespace {

constexpr ULONGLONG kWakeInterval = 50;  // milliseconds between wake-ups of the main thread
// The number of passes handed to RemoveFolderTree for the scratch folder.
constexpr int kRemovalPasses = 3;

// Clamps library amounts to the largest int64: 2^64 - 1 becomes 2^63 - 1.
std::int64_t Amount(std::uint64_t value) {
    return static_cast<std::int64_t>(
        std::min<std::uint64_t>(value, std::numeric_limits<std::int64_t>::max()));
}

// The archive library's progress as a worker's reports. The library reports often; the main
// thread is woken at most every kWakeInterval (a message between threads costs more than a
// report) and takes the last report after the operation in any case.
template <typename Store, typename Report>
ExtractionProgress Reports(Store store, Report report, const std::string& complete) {
    // last_wake starts at 0, so the first report wakes the main thread; each later one only stores
    // its values until 50 ms have passed since the last wake. The callback returns whatever store
    // or report returns.
    return [store, report, complete, last_wake = ULONGLONG{0}](
               const std::string& file, std::uint64_t done, std::uint64_t total) mutable {
        const int percentage = ProgressPercentage(Amount(done), Amount(total));
        std::string status = std::string(FileNameOf(file)) + ", " + std::to_string(percentage) +
                             complete;
        const ULONGLONG now = GetTickCount64();
        if (now - last_wake < kWakeInterval) return store(percentage, std::move(status));
        last_wake = now;
        return report(percentage, std::move(status));
    };
}

// Lower-cases in place with the ANSI code page.
std::string Lower(std::string text) {
    CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// The archive's name without folder and extension: the name of its top folder.
std::string ArchiveStem(const std::string& archive) {
    const std::string_view name = FileNameOf(archive);
    // With no dot the whole name stays; "a.b.7z" gives "a.b".
    return std::string(name.substr(0, name.rfind('.')));
}

MediaOperationEnd Failed(std::string why) {
    return {MediaOperationEnd::End::kFailure, std::move(why)};
}

}  // namespace

TExtractMedia::TExtractMedia(ProgressState& progress, MediaExtraction extraction,
                             std::string complete)
    : LongOperationWorker(progress),
      extraction_(std::move(extraction)),
      complete_(std::move(complete)) {}

void TExtractMedia::Run() {
    if (const FileResult folder = CreateFolderTree(extraction_.data_folder); !folder.ok) {
        end_ = Failed(folder.error);
        return;
    }
    char temp[MAX_PATH + 1] = {};
    // A result above MAX_PATH is the size the path would need, so it counts as failure too.
    const DWORD length = GetTempPathA(sizeof(temp), temp);
    if (length == 0 || length > MAX_PATH) {
        end_ = Failed("GetTempPathA failed");
        return;
    }
    std::string error;
    const std::optional<std::string> scratch = CreateNumberedFolder(temp, "media", &error);
    if (!scratch) {
        end_ = Failed(error);
        return;
    }
    // The scratch folder is removed whatever the extraction ended with.
    end_ = Extract(*scratch);
    RemoveFolderTree(*scratch, kRemovalPasses);
}

MediaOperationEnd TExtractMedia::Extract(const std::string& scratch) {
    // The two trues take the positions of keep_folders and overwrite in TDirectExtractMedia's call
    // below.
    const ArchiveExtractResult result = ExtractFromArchive(
        extraction_.archive, extraction_.password, scratch, std::nullopt,
        Reports([this](int p, std::string s) { return Store(p, std::move(s)); },
                [this](int p, std::string s) { return Report(p, std::move(s)); }, complete_),
        true, true);
    // Cancellation is checked first, so a cancelled extraction ends as cancelled even when the
    // library also reported failure.
    if (IsCancelled()) return {MediaOperationEnd::End::kCancelled, {}};
    if (!result.ok) return Failed(result.failure);
    // The downloaded archive goes only after a successful extraction, before any placement; the
    // result of the deletion is not checked.
    if (extraction_.downloaded) DeleteFileA(extraction_.archive.c_str());
    return Place(scratch + ArchiveStem(extraction_.archive) + "\\");
}

MediaOperationEnd TExtractMedia::Place(const std::string& top) {
    // Keys are lower-cased, so a later placement that names the same source with other capitals
    // still finds it.
    std::map<std::string, std::string> moved;  // lower-case source -> its target
    for (const ScriptFile& file : extraction_.placements) {
        const std::string target = extraction_.data_folder +
                                   WithTrailingBackslash(file.TargetFolder) +
                                   std::string(FileNameOf(file.ArchivePath));
        const std::string source = top + file.ArchivePath;
        // The source is gone when an earlier placement moved it: two placements of "x\a.dll" to
        // folders A and B move the file to A, then copy A's copy into B.
        if (GetFileAttributesA(source.c_str()) == INVALID_FILE_ATTRIBUTES) {
            const auto earlier = moved.find(Lower(source));
            if (earlier == moved.end()) return Failed("\"" + source + "\" is not in the archive");
            MakeRoomForFile(target);
            if (!CopyFileA(earlier->second.c_str(), target.c_str(), FALSE)) {
                return Failed("CopyFileA \"" + earlier->second + "\" to \"" + target +
                              "\" failed: " + std::to_string(GetLastError()));
            }
            continue;
        }
        if (!MoveFileReplacing(source, target)) {
            return Failed("MoveFileExA \"" + source + "\" to \"" + target +
                          "\" failed: " + std::to_string(GetLastError()));
        }
        // Recorded only after a successful move, so a copy can use this target as its source
        // later.
        moved[Lower(source)] = target;
    }
    std::string failed;
    const std::string rest = extraction_.data_folder + ArchiveStem(extraction_.archive) + "\\";
    // Whatever no placement took keeps its folders below data folder + stem.
    if (!MoveFilesBelow(top, rest, &failed)) {
        return Failed("\"" + failed + "\" could not be moved below \"" + rest + "\"");
    }
    return {MediaOperationEnd::End::kSuccess, {}};
}

TDirectExtractMedia::TDirectExtractMedia(ProgressState& progress, ArchiveExtraction request,
                                         GuardMaker guard, std::string complete)
    : LongOperationWorker(progress),
      request_(std::move(request)),
      guard_(std::move(guard)),
      complete_(std::move(complete)) {}

void TDirectExtractMedia::Run() {
    // The guard is made on this thread and held until Run returns; with no maker there is none.
    const std::unique_ptr<FileSystemScope> guard = guard_ ? guard_() : nullptr;
    CreateFolderTree(request_.target);
    const ArchiveExtractResult result = ExtractFromArchive(
        request_.archive, request_.password, WithTrailingBackslash(request_.target), std::nullopt,
        Reports([this](int p, std::string s) { return Store(p, std::move(s)); },
                [this](int p, std::string s) { return Report(p, std::move(s)); }, complete_),
        request_.keep_folders, request_.overwrite);
    // failure_ stays empty on success; cancellation is not recorded here.
    if (!result.ok) failure_ = result.failure;
}
