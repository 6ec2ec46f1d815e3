#pragma once

// Whole-file reading and writing for the command-line tools (host and Windows builds alike).
#include <optional>
#include <string>
#include <string_view>

namespace toolfiles {

// The file's bytes, or nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Writes bytes over the file; false when it cannot be created or written.
bool WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace toolfiles
