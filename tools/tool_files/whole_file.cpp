/*
 * Reads or overwrites whole files in binary mode, reporting failure as an empty optional or false.
 */
#include "whole_file.h"

#include <fstream>
#include <iterator>

namespace toolfiles {

std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Only bad() means a read error; reaching end of file is expected.
    if (file.bad()) return std::nullopt;
    return bytes;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the stream, so late write errors show in the state checked next.
    file.close();
    return static_cast<bool>(file);
}

}  // namespace toolfiles
