/*
 * Copies the offline media into the data folder on a worker thread. Both source folders are first
 * listed into one list of source and target paths. The list is then walked in order, with progress
 * reported before each file, and the walk stops on a cancel or on the first file whose target is
 * still missing afterwards. The outcome is left in end_ for End to read.
 */
#include "copy_media_thread.h"

#include <windows.h>

#include <vector>

#include "file_system.h"
#include "path_parts.h"

namespace {

struct CopyItem {
    std::string source;
    std::string target;
};

// Appends every file below `source` (links not entered), with its target below `target`.
void ListFiles(const std::string& source, const std::string& target,
               std::vector<CopyItem>& items) {
    // source must end with a backslash, because the search pattern is source followed by an
    // asterisk. A missing folder makes FindFirstFileA fail, so nothing is appended.
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((source + "*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            items.push_back({source + name, target + name});
        } else if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            ListFiles(source + name + "\\", target + name + "\\", items);
        }
    } while (FindNextFileA(find, &entry));
    FindClose(find);
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

TCopyMedia::TCopyMedia(ProgressState& progress, OfflineCopy copy, std::string complete)
    : LongOperationWorker(progress), copy_(std::move(copy)), complete_(std::move(complete)) {}

void TCopyMedia::Run() {
    std::vector<CopyItem> items;
    ListFiles(copy_.source + "offline\\", copy_.data_folder + "offline\\", items);
    ListFiles(copy_.source + "mergemod\\", copy_.data_folder, items);
    const auto count = static_cast<std::int64_t>(items.size());
    for (std::int64_t index = 0; index < count; ++index) {
        const CopyItem& item = items[static_cast<std::size_t>(index)];
        const int percentage = ProgressPercentage(index, count);
        // The status is the file name, a comma, the percentage and complete_. For example, a file
        // data.cab at 40 gives data.cab, 40 followed by complete_.
        if (!Report(percentage, std::string(FileNameOf(item.source)) + ", " +
                                    std::to_string(percentage) + complete_)) {
            end_ = {MediaOperationEnd::End::kCancelled, {}};
            return;
        }
        CreateFolderTree(FolderOfPath(item.target));
        // A target that is already present is kept and counts as copied. CopyFileA is told to fail
        // rather than overwrite.
        if (!Exists(item.target)) {
            const bool moved =
                copy_.move_allowed && MoveFileA(item.source.c_str(), item.target.c_str());
            if (!moved) CopyFileA(item.source.c_str(), item.target.c_str(), TRUE);
        }
        if (!Exists(item.target)) {
            end_ = {MediaOperationEnd::End::kFailure,
                    "\"" + item.source + "\" could not be copied to \"" + item.target +
                        "\": " + std::to_string(GetLastError())};
            return;
        }
    }
    end_ = {MediaOperationEnd::End::kSuccess, {}};
}
