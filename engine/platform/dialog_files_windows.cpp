/*
 * Answers the dialog runtime's file questions with Win32 calls. Attribute lookups tell folders
 * from files, reads go to the translation file reader, and the process's current folder is read
 * and set.
 */
#include "dialog_files_windows.h"

#include <windows.h>

#include "locale_text.h"
#include "translation_files.h"

namespace {

DWORD Attributes(const std::string& path) {
    return GetFileAttributesA(path.c_str());
}

}  // namespace

bool WindowsDialogFiles::FolderExists(const std::string& path) {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool WindowsDialogFiles::FileExists(const std::string& path) {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

FileRead WindowsDialogFiles::ReadFile(const std::string& path, std::uint64_t limit) {
    return WindowsTranslationFiles().Read(path, limit);
}

std::string WindowsDialogFiles::CurrentFolder() {
    std::string folder(MAX_PATH, '\0');
    for (;;) {
        // When the buffer is too small, GetCurrentDirectoryA returns the size it needs, terminator
        // included, and the loop retries with that size. For example, a 300-character path first
        // returns 301, then 300, which is below 301 and ends the loop.
        const DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(folder.size()), folder.data());
        if (length == 0) return {};
        if (length < folder.size()) {
            folder.resize(length);
            return folder;
        }
        folder.resize(length);  // the size asked for, with the terminating zero
    }
}

bool WindowsDialogFiles::SetCurrentFolder(const std::string& path) {
    return SetCurrentDirectoryA(path.c_str()) != 0;
}

DialogTextConversion WindowsDialogTextConversion() {
    return {Utf16ToAnsi};
}
