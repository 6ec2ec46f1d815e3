/*
 * Walks a folder tree with FindFirstFileA and FindNextFileA and appends the matching entries to
 * the caller's list. SearchFiles splits the pattern into folder and mask and runs one TreeSearch,
 * which recurses into subfolders. Each folder is listed with "*.*" so that subfolders are found
 * whatever the mask. The FileSearchProgress it is given is written under its lock for every folder
 * and file, and is asked between entries whether the search was cancelled.
 */
#include "file_search.h"

#include <windows.h>

#include <cstring>

#include "file_system.h"
#include "handles.h"

namespace {

bool IsDots(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

bool IsFolderEntry(const WIN32_FIND_DATAA& entry) {
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsLinkEntry(const WIN32_FIND_DATAA& entry) {
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// A mask that every name matches: the files are then taken from the folders' own enumeration.
bool MatchesEverything(const std::string& mask) {
    return mask == "*.*" || mask == "*";
}

std::string EntryName(const WIN32_FIND_DATAA& entry) {
    // cFileName holds MAX_PATH characters; strnlen bounds the length to that array, so a name
    // without a terminator ends at the array's end.
    return std::string(entry.cFileName, strnlen(entry.cFileName, MAX_PATH));
}

class TreeSearch {
  public:
    TreeSearch(bool recurse, bool include_folders, FileSearchProgress& progress,
               std::vector<FoundEntry>& found, const std::function<void()>& on_folder)
        : recurse_(recurse),
          include_folders_(include_folders),
          progress_(progress),
          found_(found),
          on_folder_(on_folder) {}

    // `folder` ends with "\" (or is empty).
    void Search(const std::string& folder, const std::string& mask) {
        progress_.CountFolder();
        if (on_folder_) on_folder_();
        std::vector<std::string> files;  // when every name matches: collected on the way
        // With "*" or "*.*" the files are collected from this same listing, saving a second
        // FindFirstFileA over the folder. They are still appended after the subfolders, the same
        // order as with any other mask.
        const bool one_pass = MatchesEverything(mask);
        WIN32_FIND_DATAA entry{};
        const FindHandle find = MakeOwned<FindHandle>(FindFirstFileA((folder + "*.*").c_str(), &entry));
        if (find) {
            do {
                if (IsDots(entry.cFileName)) continue;
                if (!IsFolderEntry(entry)) {
                    if (one_pass) files.push_back(EntryName(entry));
                    continue;
                }
                const std::string path = folder + EntryName(entry);
                if (recurse_ && !IsLinkEntry(entry)) {
                    Search(path + "\\", mask);
                    // A cancel inside the subfolder ends this level too, before the subfolder
                    // itself or this folder's files are appended.
                    if (progress_.IsCancelled()) return;
                }
                if (include_folders_) found_.push_back({path, true});
            } while (FindNextFileA(find.get(), &entry));
        }
        if (one_pass) {
            AppendFiles(folder, files);
        } else {
            // Any other mask needs its own listing, because the one above lists every entry in
            // order to reach every subfolder.
            AppendMatchingFiles(folder, mask);
        }
    }

  private:
    void AppendFile(std::string path) {
        progress_.SetLastFound(path);
        found_.push_back({std::move(path), false});
    }

    void AppendFiles(const std::string& folder, const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            if (progress_.IsCancelled()) return;
            AppendFile(folder + name);
        }
    }

    void AppendMatchingFiles(const std::string& folder, const std::string& mask) {
        WIN32_FIND_DATAA entry{};
        const FindHandle find =
            MakeOwned<FindHandle>(FindFirstFileA((folder + mask).c_str(), &entry));
        if (!find) return;
        do {
            if (progress_.IsCancelled()) return;
            if (IsDots(entry.cFileName) || IsFolderEntry(entry)) continue;
            AppendFile(folder + EntryName(entry));
        } while (FindNextFileA(find.get(), &entry));
    }

    const bool recurse_;
    const bool include_folders_;
    FileSearchProgress& progress_;
    std::vector<FoundEntry>& found_;
    // Held by reference: SearchFiles builds the TreeSearch and runs it in one expression, so the
    // caller's function outlives it.
    const std::function<void()>& on_folder_;
};

}  // namespace

FileSearchSnapshot FileSearchProgress::Snapshot() const {
    std::lock_guard hold(lock_);
    return now_;
}

void FileSearchProgress::CountFolder() {
    std::lock_guard hold(lock_);
    // The counter runs from 0 to 100 and wraps, so after 101 folders it is 0 again.
    now_.counter = (now_.counter + 1) % 101;
}

void FileSearchProgress::SetLastFound(const std::string& path) {
    std::lock_guard hold(lock_);
    now_.last_found = path;
}

void SearchFiles(const std::string& pattern, bool recurse, bool include_folders,
                 FileSearchProgress& progress, std::vector<FoundEntry>& found,
                 const std::function<void()>& on_folder) {
    // For "C:\logs\*.txt" the last separator is the "\" before the mask, giving folder "C:\logs\"
    // and mask "*.txt". A pattern without a separator is all mask, and its empty folder becomes
    // "\".
    const std::size_t last = pattern.find_last_of("\\/:");
    std::string folder = FolderOfPath(pattern);
    const std::string mask = last == std::string::npos ? pattern : pattern.substr(last + 1);
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    TreeSearch(recurse, include_folders, progress, found, on_folder).Search(folder, mask);
}
