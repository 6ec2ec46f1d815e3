/*
 * Turns links and picture sources on an HTML page into decisions and file paths. DecideHotSpot
 * sorts a clicked link into playing, starting, opening in the shell or leaving it to the viewer.
 * ViewerPagePath and LocalSourcePath share LocalName to place a local link in the page's folder.
 * All three go through LinkFileName, which decodes escapes and turns URL-style file names into
 * backslash paths. StaysInsideFolder separately checks a name part by part, and letter case is
 * compared with ASCII rules throughout.
 */
#include "html_links.h"

#include <algorithm>

#include "ascii_case.h"

namespace {

// The value of one hexadecimal digit in either case, or -1 for any other character.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::size_t FindIgnoringCase(std::string_view text, std::string_view wanted) {
    // Without this guard, `i + wanted.size() <= text.size()` could never hold, so a longer needle
    // could never match anyway; the guard returns early.
    if (wanted.size() > text.size()) return std::string_view::npos;
    for (std::size_t i = 0; i + wanted.size() <= text.size(); ++i) {
        if (EqualsIgnoringAsciiCase(text.substr(i, wanted.size()), wanted)) return i;
    }
    return std::string_view::npos;
}

bool Contains(std::string_view text, std::string_view wanted) {
    return FindIgnoringCase(text, wanted) != std::string_view::npos;
}

bool IsAbsolute(std::string_view name) {
    // For example "\\a.htm" and "C:x.htm" are absolute, "a.htm" and "a\\b.htm" are not.
    return (!name.empty() && name.front() == '\\') || (name.size() >= 2 && name[1] == ':');
}

std::string_view Extension(std::string_view name) {
    // A backslash is searched for as well, so a dot in a folder name does not count: "dir.x\\file"
    // has no extension, while "dir\\file.exe" gives ".exe", dot included.
    const std::size_t dot = name.find_last_of(".\\");
    if (dot == std::string_view::npos || name[dot] != '.') return {};
    return name.substr(dot);
}

}  // namespace

std::string DecodeEscapesRepeatedly(std::string_view text) {
    std::string decoded(text);
    // Every round makes the text shorter by two characters, so the loop ends.
    while (true) {
        const std::size_t percent = decoded.find('%');
        // A "%" at index 0 ends the decoding, even when a later "%" could still be decoded.
        if (percent == std::string::npos || percent == 0 || decoded.size() - percent < 3) break;
        const int high = HexValue(decoded[percent + 1]);
        const int low = HexValue(decoded[percent + 2]);
        if (high < 0 || low < 0) break;
        decoded.replace(percent, 3, 1, static_cast<char>(high * 16 + low));
    }
    return decoded;
}

std::string LinkFileName(std::string_view target) {
    std::string name = DecodeEscapesRepeatedly(target);
    // A name without "/" is returned as decoded, with any "|" left as it is.
    if (name.find('/') == std::string::npos) return name;
    std::size_t at = FindIgnoringCase(name, "file:///");
    if (at != std::string::npos) {
        name.erase(at, 8);
    } else if ((at = FindIgnoringCase(name, "file://")) != std::string::npos) {
        name.erase(at, 7);
    }
    std::replace(name.begin(), name.end(), '|', ':');
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

bool StaysInsideFolder(std::string_view name) {
    if (name.empty() || IsAbsolute(name) || name.find(':') != std::string_view::npos) return false;
    std::size_t start = 0;
    // `<=` lets the loop visit the empty part after a trailing backslash. An empty part or "."
    // holds fewer than two dots and passes; "a\\..\\b" fails on its middle part.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('\\', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        // Windows drops trailing dots and blanks of a name: "...", ". ." and ".. " are ".." too.
        const std::size_t kept = part.find_last_not_of(". ");
        if (kept == std::string_view::npos && std::count(part.begin(), part.end(), '.') >= 2) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

HotSpotDecision DecideHotSpot(std::string_view link, std::string_view base_folder) {
    HotSpotDecision decision;
    const std::size_t colon = link.find(':');
    if (colon == std::string_view::npos || colon <= 1 || Contains(link, "FILE:")) {
        std::string_view used = link.substr(0, std::min(link.size(), kMaxLinkLength));
        std::size_t cut = used.find(' ');
        // A blank wins over "?": for "setup.exe /q?x", path is "setup.exe" and parameters "/q?x".
        if (cut == std::string_view::npos) cut = used.find('?');
        if (cut != std::string_view::npos) {
            decision.parameters = std::string(used.substr(cut + 1));
            used = used.substr(0, cut);
        }
        const std::string name = LinkFileName(used);
        // `base_folder` is joined without a separator, so it must already end in a backslash.
        decision.path = IsAbsolute(name) ? name : std::string(base_folder) + name;
        const std::string extension = AsciiUpperCopy(Extension(name));
        if (extension == ".WAV") {
            decision.action = HotSpotDecision::Action::kPlaySound;
        } else if (extension == ".EXE") {
            decision.action = HotSpotDecision::Action::kStartProgram;
        } else {
            // Other files keep their path but no parameters, and the action stays kLeaveToViewer.
            decision.parameters.clear();
        }
        return decision;
    }
    if (Contains(link, "MAILTO:") || Contains(link, "HTTP:")) {
        decision.action = HotSpotDecision::Action::kOpenInShell;
        decision.path = std::string(link);
    }
    return decision;
}

namespace {

// A local file name from a link: no scheme but "file:", without "#..." and "?...".
std::string LocalName(std::string_view link, std::string_view base_folder) {
    const std::size_t colon = link.find(':');
    // The same scheme test as DecideHotSpot's: any scheme but a drive letter or "file:" yields no
    // local name.
    if (colon != std::string_view::npos && colon > 1 && !Contains(link, "FILE:")) return {};
    // With neither "#" nor "?", `find_first_of` gives npos and the min keeps the whole link. A
    // link that is only "#anchor" becomes empty.
    link = link.substr(0, std::min(link.find_first_of("#?"), link.size()));
    if (link.empty()) return {};
    const std::string name = LinkFileName(link);
    if (IsAbsolute(name)) return name;
    // A page without a folder (given as text) has nothing to be relative to.
    return base_folder.empty() ? std::string() : std::string(base_folder) + name;
}

}  // namespace

std::string ViewerPagePath(std::string_view link, std::string_view base_folder) {
    std::string path = LocalName(link, base_folder);
    const std::string extension = AsciiUpperCopy(Extension(path));
    // An empty path has no extension, so an empty LocalName also ends here as empty.
    if (extension != ".HTM" && extension != ".HTML") return {};
    return path;
}

std::string LocalSourcePath(std::string_view source, std::string_view base_folder) {
    return LocalName(source, base_folder);
}
