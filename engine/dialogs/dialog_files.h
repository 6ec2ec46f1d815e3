#pragma once

#include <cstdint>
#include <string>

#include "translations.h"

// The file system as the dialog runtime sees it: folders and files looked up by path, files
// read whole, and the process's current directory (relative names inside a dialog file are
// resolved against it while the file is read). The platform layer gives the Windows calls;
// tests give a file system in memory.
class DialogFileSystem {
  public:
    virtual ~DialogFileSystem() = default;

    // Whether a folder exists at the path (a trailing backslash is allowed).
    virtual bool FolderExists(const std::string& path) = 0;
    // Whether a file (not a folder) exists at the path.
    virtual bool FileExists(const std::string& path) = 0;
    // The whole file; a failure with the file error when it cannot be read or is larger than
    // `limit` bytes.
    virtual FileRead ReadFile(const std::string& path, std::uint64_t limit) = 0;

    virtual std::string CurrentFolder() = 0;
    // False when the folder cannot be made current.
    virtual bool SetCurrentFolder(const std::string& path) = 0;
};

// Makes a folder current for its lifetime (an empty folder: none) and puts the previous one
// back on every exit.
class CurrentDirectoryScope {
  public:
    CurrentDirectoryScope(DialogFileSystem& files, const std::string& folder)
        : files_(files), previous_(files.CurrentFolder()) {
        if (!folder.empty()) files_.SetCurrentFolder(folder);
    }
    ~CurrentDirectoryScope() { files_.SetCurrentFolder(previous_); }
    CurrentDirectoryScope(const CurrentDirectoryScope&) = delete;
    CurrentDirectoryScope& operator=(const CurrentDirectoryScope&) = delete;

  private:
    DialogFileSystem& files_;
    std::string previous_;
};
