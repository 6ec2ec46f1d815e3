/*
 * Runs one Find All Files search on the worker thread, under the guard the request's GuardMaker
 * builds, and keeps the found paths.
 */
#include "find_all_files_thread.h"

#include <utility>

TFindAllFilesThread::TFindAllFilesThread(ProgressState& progress, FileSearchRequest request,
                                         GuardMaker guard)
    : LongOperationWorker(progress),
      request_(std::move(request)),
      guard_(std::move(guard)),
      search_(progress.Lock(), [this] { return IsCancelled(); }) {}

void TFindAllFilesThread::Run() {
    const std::unique_ptr<FileSystemScope> guard = guard_ ? guard_() : nullptr;
    std::vector<FoundEntry> found;
    SearchFiles(request_.pattern, request_.recurse, request_.include_folders, search_, found,
                [this] { Wake(); });
    // Only the paths are kept; each entry's folder flag is dropped.
    result_.reserve(found.size());
    for (FoundEntry& entry : found) result_.push_back(std::move(entry.path));
}
