#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// The recursive file search of Find All Files and Delete Files Recursive.

struct FileSearchSnapshot {
    int counter = 0;
    std::string last_found;
};

// What one search shares with the thread that shows its progress and may cancel it: a counter
// that steps by one, modulo 101, for every folder searched, and the path of the file found last,
// both read and written under the progress lock; and the cancel flag (`cancelled`, set by the
// other thread), read by the search between entries.
class FileSearchProgress {
  public:
    explicit FileSearchProgress(std::recursive_mutex& progress_lock,
                                std::function<bool()> cancelled = {})
        : lock_(progress_lock), cancelled_(std::move(cancelled)) {}

    // The counter and the last path, copied under the lock.
    FileSearchSnapshot Snapshot() const;

    bool IsCancelled() const { return cancelled_ && cancelled_(); }

    // The search's side.
    void CountFolder();
    void SetLastFound(const std::string& path);

  private:
    std::recursive_mutex& lock_;
    const std::function<bool()> cancelled_;
    FileSearchSnapshot now_;
};

struct FoundEntry {
    std::string path;
    bool folder = false;
};

// Searches the folder part of `pattern` (everything before its last "\", "/" or ":"; a
// trailing "\" is added, so an empty folder part is the root of the current drive) for the
// entries that match the mask (the text after it). For every folder searched:
// 1. the progress counter steps on, then `on_folder` is called (the search's worker wakes the
//    main thread there);
// 2. every subfolder, in the order the file system gives them: with `recurse`, its own search
//    with the same mask comes first (the search stops when it was cancelled); with
//    `include_folders` the subfolder itself follows. A link (an entry with
//    FILE_ATTRIBUTE_REPARSE_POINT) is never searched: it may lead out of the tree or back to an
//    ancestor, and is only listed;
// 3. the files that match the mask, each stored as the last found path before it is appended;
//    the search stops as soon as it is cancelled.
// The results are appended to `found`: a folder's contents come before the folder itself.
void SearchFiles(const std::string& pattern, bool recurse, bool include_folders,
                 FileSearchProgress& progress, std::vector<FoundEntry>& found,
                 const std::function<void()>& on_folder = {});
