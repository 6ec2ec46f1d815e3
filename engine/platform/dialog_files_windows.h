#pragma once

#include <cstdint>
#include <string>

#include "dialog_files.h"
#include "dialog_reader.h"

// The dialog runtime's file system on Windows: GetFileAttributesA for folders and files,
// CreateFileA and ReadFile for contents, GetCurrentDirectoryA and SetCurrentDirectoryA. Paths
// are in the ANSI code page.
class WindowsDialogFiles : public DialogFileSystem {
  public:
    bool FolderExists(const std::string& path) override;
    bool FileExists(const std::string& path) override;
    FileRead ReadFile(const std::string& path, std::uint64_t limit) override;
    std::string CurrentFolder() override;
    bool SetCurrentFolder(const std::string& path) override;
};

// Wide texts of dialog files to the ANSI code page (Utf16ToAnsi of locale_text.h).
DialogTextConversion WindowsDialogTextConversion();
