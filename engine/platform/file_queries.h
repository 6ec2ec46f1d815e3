#pragma once

#include <optional>
#include <string>

#include "runner_platform.h"

// The Windows side of the file queries of the script commands (runner_platform.h says what each
// answers).

// GetFileVersionInfoSizeA, GetFileVersionInfoA and VerQueryValueA with the sub-block "\". The
// fixed file information counts only when VerQueryValueA reports at least its size, within the
// data read, and it carries its signature (0xFEEF04BD); otherwise, and for any failure, 0.0.0.0.
FileVersion ReadFileVersion(const std::string& path);

// The bytes of one value of the file's version resource: VerQueryValueA of `sub_block`, kept only
// when they lie within the resource read. Nothing when the file has no resource or the value is
// missing. (The length counts bytes for the fixed information and the translation table.)
std::optional<std::string> ReadVersionValue(const std::string& path, const char* sub_block);

// FindFirstFileA: an entry matches and it is not a folder. Its date does not matter: a file
// dated before 1980, as files made on Linux often are, is a file like any other.
bool FirstMatchIsFile(const std::string& path);

// GetDiskFreeSpaceExA of the path; when that fails, of its parent folder, and so on up to the
// root, so that a folder not created yet gives the figures of the drive it will be on. Zeros
// when no ancestor answers.
DiskFigures DiskSpaceOf(const std::string& path);

// GetPrivateProfileStringA with an empty default, from a buffer of 260 characters grown until the
// value fits (up to 64 MiB).
std::string ReadIniValue(const std::string& file, const std::string& section,
                         const std::string& key);

// CreateFileA for reading (others may read and write the file meanwhile); `missing` when it fails
// with ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND.
FileOpening OpenFileForReading(const std::string& path);
