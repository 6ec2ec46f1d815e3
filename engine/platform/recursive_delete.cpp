/*
 * Lists a pattern's tree with the recursive file search and deletes it in passes. ListTree
 * collects the entries, and DeleteListed removes the files in reverse order, then the folders in
 * forward order. DeleteFilesRecursive repeats listing and deleting until a fresh listing has as
 * many entries as the one before it.
 */
#include "recursive_delete.h"

#include <mutex>
#include <vector>

#include "diagnostics.h"
#include "entry_deletion.h"
#include "file_search.h"
#include "file_system.h"

namespace {

std::vector<FoundEntry> ListTree(const std::string& pattern) {
    std::recursive_mutex lock;  // nobody else reads this search's progress
    FileSearchProgress progress(lock);
    std::vector<FoundEntry> found;
    SearchFiles(pattern, true, true, progress, found);
    return found;
}

void DeleteListed(const std::vector<FoundEntry>& entries) {
    EntryDeleter deleter;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (!entry->folder) deleter.Delete(entry->path, false);
    }
    for (const FoundEntry& entry : entries) {
        if (entry.folder) deleter.Delete(entry.path, true);
    }
}

}  // namespace

bool DeleteFilesRecursive(const std::string& pattern) {
    if (IsWholeDrive(FolderOfPath(pattern))) {
        LogDiagnostic("Delete Files Recursive of \"" + pattern + "\" refused: it is a whole drive");
        return false;
    }
    std::vector<FoundEntry> entries = ListTree(pattern);
    // Example: 10 entries are listed, 7 are deleted and 3 come back in the next listing, so
    // another pass runs; if the listing after that again gives 3, the loop ends with true.
    for (;;) {
        const std::size_t listed = entries.size();
        DeleteListed(entries);
        entries = ListTree(pattern);
        if (entries.size() == listed) return true;
    }
}
