/*
 * Answers the translation loader's file queries on Windows: Stamp gives a regular file's size and
 * last-write time (a default stamp for a missing path or a folder), Read uses the shared
 * whole-file reader, and UserLanguage parses the user's default locale language.
 */
#include "translation_files.h"

#include "file_system.h"

#include <windows.h>

FileStamp WindowsTranslationFiles::Stamp(const std::string& path) const {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return {};
    }
    FileStamp stamp;
    stamp.exists = true;
    // The two 32-bit halves are joined; for example, high 1 and low 5 give 4294967301.
    stamp.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    stamp.time =
        static_cast<std::int64_t>((std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                                  data.ftLastWriteTime.dwLowDateTime);
    return stamp;
}

FileRead WindowsTranslationFiles::Read(const std::string& path, std::uint64_t limit) const {
    return ReadWholeFile(path, limit);
}

int UserLanguage() {
    char text[16] = {};
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTLANGUAGE, text, sizeof text) == 0) {
        return 0;
    }
    return ParseUserLanguage(text);
}

std::string UserLanguageName() {
    return LanguageIdentifierToName(UserLanguage());
}
