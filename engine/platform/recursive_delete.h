#pragma once

#include <string>

// Delete Files Recursive: deletes everything that the recursive search (file_search.h) lists
// for `pattern` (a folder and a file mask, "C:\App\Cache\*.*"), with recursion and folders, in
// passes until a pass changes the number of entries no more. Each pass deletes the listed files
// from the last to the first (read-only ones made writable first), then removes the listed
// folders from the first to the last, so that every folder goes after its contents and one pass
// empties a tree of any depth. The pattern's own folder stays. Entries that cannot be deleted
// (busy, no access) are skipped; a link is removed as a link, never entered and never followed
// (entry_deletion.h).
//
// A pattern whose folder is a whole drive (IsWholeDrive: "\*.*" after an empty variable,
// "C:\*.*", "\\server\share\*.*", "C:\x\..\*.*") is refused: nothing is deleted and the
// refusal is logged. Returns false then.
bool DeleteFilesRecursive(const std::string& pattern);
