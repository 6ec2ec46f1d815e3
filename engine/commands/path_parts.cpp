/*
 * Implements the text-only path splitting of path_parts.h and the numbered modes of Extract Path.
 * The mode helpers compose FileNameOf, FolderOf, ExtensionOf and DriveOf, and ExtractPathPart
 * picks one by index from a table. IsRelativeInside separately checks a relative path one element
 * at a time.
 */
#include "path_parts.h"

#include <array>

namespace {

// Only backslash and colon split here; a forward slash stays part of a name, unlike in
// IsRelativeInside.
constexpr std::string_view kSeparators = "\\:";

std::string FileNamePart(std::string_view path) {
    return std::string(FileNameOf(path));
}

std::string FileNameWithoutExtension(std::string_view path) {
    const std::string_view name = FileNameOf(path);
    // The extension is a suffix of the file name, so cutting its length off the end leaves the
    // rest: "a.tar.gz" gives "a.tar".
    return std::string(name.substr(0, name.size() - ExtensionOf(path).size()));
}

std::string ExtensionWithoutDot(std::string_view path) {
    const std::string_view extension = ExtensionOf(path);
    return std::string(extension.empty() ? extension : extension.substr(1));
}

std::string FolderPart(std::string_view path) {
    return WithTrailingBackslash(FolderOf(path));
}

// The folder part without its trailing "\", then the folder part of that.
std::string ParentFolderPart(std::string_view path) {
    // Example: "C:\A\B\f.txt" has folder "C:\A\B\"; without its last backslash, the folder of that
    // is "C:\A\".
    std::string_view folder = FolderOf(path);
    if (folder.ends_with('\\')) folder.remove_suffix(1);
    return WithTrailingBackslash(FolderOf(folder));
}

std::string DrivePart(std::string_view path) {
    return WithTrailingBackslash(DriveOf(path));
}

using PathPart = std::string (*)(std::string_view);

// Extract Path's modes, by number.
constexpr std::array<PathPart, 7> kModes = {
    FileNamePart,              // 0
    FileNameWithoutExtension,  // 1
    ExtensionWithoutDot,       // 2
    FolderPart,                // 3
    ParentFolderPart,          // 4
    DrivePart,                 // 5
    CollapseBackslashPairs,    // 6
};

}  // namespace

std::string_view FileNameOf(std::string_view path) {
    const std::size_t last = path.find_last_of(kSeparators);
    return last == std::string_view::npos ? path : path.substr(last + 1);
}

std::string_view FolderOf(std::string_view path) {
    const std::size_t last = path.find_last_of(kSeparators);
    return last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1);
}

std::string_view ExtensionOf(std::string_view path) {
    const std::string_view name = FileNameOf(path);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::string_view DriveOf(std::string_view path) {
    // A drive letter comes first: "C:x" gives "C:". For "\\srv\share\d", the second search stops
    // at the backslash after the share, giving "\\srv\share"; when either search finds no
    // backslash, the whole path is the drive.
    if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
    if (!path.starts_with("\\\\")) return {};
    // Past the server name, then to the end of the share name.
    const std::size_t server_end = path.find('\\', 2);
    if (server_end == std::string_view::npos) return path;
    const std::size_t share_end = path.find('\\', server_end + 1);
    return share_end == std::string_view::npos ? path : path.substr(0, share_end);
}

std::string WithTrailingBackslash(std::string_view text) {
    std::string result(text);
    if (!result.empty() && !result.ends_with('\\')) result += '\\';
    return result;
}

std::string CollapseBackslashPairs(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        result += text[i];
        // The second backslash of a pair is skipped, so three backslashes become two.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') ++i;
    }
    return result;
}

std::string ExtractPathPart(std::string_view path, std::int32_t mode) {
    // A mode outside the table returns the path unchanged instead of indexing past the array.
    if (mode < 0 || static_cast<std::size_t>(mode) >= kModes.size()) return std::string(path);
    return kModes[static_cast<std::size_t>(mode)](path);
}

bool IsRelativeInside(std::string_view path) {
    if (path.empty() || path.front() == '\\' || path.front() == '/' ||
        path.find(':') != std::string_view::npos) {
        return false;
    }
    while (true) {
        // Each element up to the next slash or backslash is checked: "a\..\b" fails at "..", while
        // "a..b" and "..." pass.
        const std::size_t end = path.find_first_of("\\/");
        if (path.substr(0, end) == "..") return false;
        if (end == std::string_view::npos) return true;
        path.remove_prefix(end + 1);
    }
}
