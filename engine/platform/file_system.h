#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "translations.h"

// File-system operations of the engine that are not tied to one subsystem. Paths are 8-bit
// text in the ANSI code page; "\" and "/" both separate folders.

struct FileResult {
    bool ok = true;
    std::string error;  // the call, the path and the Windows error code, when not ok
};

// Creates a folder with all its missing parent folders. An empty folder, a drive ("C:", "C:\")
// or a share root ("\\server\share") is not created; an existing folder is success.
FileResult CreateFolderTree(const std::string& folder);

// The folder part of a path: everything before its last "\", "/" or ":" (the drive colon is
// kept: "C:log.txt" gives "C:"); empty when there is none.
std::string FolderOfPath(const std::string& path);

// The whole file, read with CreateFileA and ReadFile; a failure with the call, the path and the
// Windows error code, or when the file is larger than `limit` bytes (nothing is read then).
FileRead ReadWholeFile(const std::string& path, std::uint64_t limit);

// Creates the file anew (an existing file is overwritten) and writes the bytes.
FileResult WriteNewFile(const std::string& path, std::string_view bytes);

// The names (not paths) of the files in `folder` that match the wildcard `pattern`, in the
// order in which FindFirstFileA and FindNextFileA return them; folders are left out. An empty
// list when nothing matches or the folder cannot be read.
std::vector<std::string> ListFileNames(const std::string& folder, const std::string& pattern);

// Whether `folder` stands for a whole drive, which no recursive deletion may clear: an empty
// folder (a pattern without a folder part searches the current drive's root), or one whose full
// path (GetFullPathNameA) is a drive or share root: "C:", "C:\", "\\server\share",
// "C:\x\..". A folder whose full path cannot be made counts as a whole drive too.
bool IsWholeDrive(const std::string& folder);

// clear-folder-tree: deletes every file in `folder` (read-only ones made writable first) and,
// with `recurse`, every subfolder with its contents; the folder itself stays. Entries that
// cannot be deleted are skipped. A link (a junction or symbolic link, a reparse point) is never
// entered: the tree it points to lies outside the folder (or is the folder's own ancestor); it is
// removed as a link where the system allows that (entry_deletion.h). A whole drive
// (IsWholeDrive) is refused: nothing is deleted, and the refusal is logged.
void ClearFolderTree(const std::string& folder, bool recurse);

// clear-folder-tree with recurse, repeated `passes` times (files that were busy may be free on
// a later pass), then removes the folder itself. False when the folder still exists.
bool RemoveFolderTree(const std::string& folder, int passes);

// Creates parent + prefix + N for the smallest N >= 1 that does not exist yet and returns it
// with a trailing backslash. The creation itself is the test: a folder that another process
// creates at the same moment makes this one go on to the next N, so two callers never share
// a folder. Nothing when a folder cannot be created for another reason (the error in *error).
std::optional<std::string> CreateNumberedFolder(const std::string& parent,
                                                const std::string& prefix, std::string* error);

// Makes room for a file at `target`: its folder created, an existing file made writable and
// deleted.
void MakeRoomForFile(const std::string& target);

// Moves the file to `target` after making room for it there (MoveFileExA, copying across
// volumes). False when the move fails.
bool MoveFileReplacing(const std::string& source, const std::string& target);

// Moves every file below the folder `source` to the same place below the folder `target` (both
// with a trailing backslash), one by one, as MoveFileReplacing; stops at the first file that
// cannot be moved (false, its path in *failed when given). Links are not entered. Folders that
// the moves emptied are removed (RemoveDirectoryA: a folder that still holds anything stays).
bool MoveFilesBelow(const std::string& source, const std::string& target, std::string* failed);

// Whether the path names an existing folder.
bool FolderExists(const std::string& path);

// GetShortPathNameA with a buffer of MAX_PATH characters; nothing when the call fails or the
// short form would not fit.
std::optional<std::string> ShortPathName(const std::string& path);

// The full path of this process's program file (GetModuleFileNameA), empty when it cannot be
// read.
std::string OwnProgramPath();

// Appends the whole content of `source` to the end of `target` (created when missing).
FileResult AppendFileTo(const std::string& source, const std::string& target);

// delete-at-restart: arranges for the file or empty folder at `path` to be removed when Windows
// next starts. On the NT family MoveFileExA(path, NULL, MOVEFILE_DELAY_UNTIL_REBOOT), which
// records it in the PendingFileRenameOperations value; otherwise the entry "NUL" = the short
// path (GetShortPathNameA; the path itself when it has none) in the section "Rename" of
// "wininit.ini" in the Windows folder. `version` chooses the family (the running one by
// default). False when the call reports failure.
struct WindowsVersion;
bool DeleteAtRestart(const std::string& path, const WindowsVersion& version);
bool DeleteAtRestart(const std::string& path);
