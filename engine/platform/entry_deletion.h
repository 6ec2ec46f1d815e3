#pragma once

#include <string>

// Deletes single entries of a folder tree (a file, an empty folder, or a link) without ever
// following a link, so that a deletion inside a folder cannot reach what lies outside it.
//
// The entry is opened as itself (FILE_FLAG_OPEN_REPARSE_POINT, FILE_FLAG_BACKUP_SEMANTICS) and
// deleted through that handle, after its read-only attribute is cleared through the same handle.
// Before anything changes, the handle's final path must be the entry's own: its folder's final
// path + "\" + its name. A system that resolves a link even when asked to open the link itself
// (Wine: a Linux symbolic link, to a file or a folder, is followed by every open, and
// DeleteFileA, RemoveDirectoryA and SetFileAttributesA on the link act on its target) gives the
// target's path there, and the entry is left alone. On Windows the handle is the link itself,
// and the link goes while its target stays.
//
// Where GetFinalPathNameByHandleA or SetFileInformationByHandle do not exist (before Windows
// Vista), SetFileAttributesA(FILE_ATTRIBUTE_NORMAL) and DeleteFileA or RemoveDirectoryA are
// used: those systems report every link as a reparse point and delete links themselves.
class EntryDeleter {
  public:
    // Deletes the entry at `path` (a folder when `folder`). False when it stays: busy, a folder
    // that is not empty, no access, or a link that this system would follow.
    bool Delete(const std::string& path, bool folder);

  private:
    std::string FolderFinalPath(const std::string& folder);

    // The folder of the last entry and its final path (empty when it could not be had): the
    // entries of one folder usually come one after another.
    std::string folder_;
    std::string folder_final_;
};
