#pragma once

#include <string>
#include <string_view>

// What the wizard does with the links and refreshes of an HTML viewer's page (the handlers
// htmlLite1HotSpotClick and htmlLite1MetaRefresh of TPoolTemplate), decided without the
// system: the calls themselves go through the dialog screen.

// Escapes decoded again and again: each time the first "%" and the two hexadecimal digits after
// it become the character with that code (so "%2541" gives "%41" and then "A"), until the first
// "%" is the text's first character, has fewer than two characters after it, or is not followed
// by two hexadecimal digits.
std::string DecodeEscapesRepeatedly(std::string_view text);

// A link or refresh target as a file name: escapes decoded (above); then, when it contains "/",
// the first "file:///" (or else the first "file://"), letter case ignored, removed, every "|"
// made ":" and every "/" made "\".
std::string LinkFileName(std::string_view target);

// Whether a name, put after a folder, stays inside it: not absolute ("\x", "\\server"), no
// drive ("C:"), no ".." part.
bool StaysInsideFolder(std::string_view name);

// Links longer than this are cut before they are looked at.
inline constexpr std::size_t kMaxLinkLength = 255;

struct HotSpotDecision {
    enum class Action {
        kLeaveToViewer,  // not taken: the viewer opens it if it can (path: the file, if local)
        kPlaySound,      // path: the sound file, played asynchronously
        kStartProgram,   // path: the program; parameters: the text after the cut
        kOpenInShell,    // path: the whole link (mail and web links)
    };
    Action action = Action::kLeaveToViewer;
    std::string path;
    std::string parameters;
};

// The decision for a clicked link, with `base_folder` (ending in a backslash) the folder of the
// page that shows it:
// - a link without ":", with its first ":" first or second (a relative name, a drive path), or
//   containing "FILE:" (letter case ignored): its first 255 characters, cut at the first blank
//   or, when there is none, at the first "?" (what follows the cut is the parameter text); the
//   name is made a file name (LinkFileName) and, unless it is absolute, put after the base
//   folder. ".WAV" (letter case ignored) plays, ".EXE" starts; other files are left to the
//   viewer;
// - otherwise a link containing "MAILTO:" or "HTTP:" (letter case ignored) opens in the shell;
// - any other link is left to the viewer.
HotSpotDecision DecideHotSpot(std::string_view link, std::string_view base_folder);

// The page a link that no handler took opens in the viewer: a local ".htm" or ".html" file
// (letter case ignored), its name made a file name (LinkFileName) without the "#..." or "?..."
// after it and, unless absolute, put after `base_folder`. Empty for anything else, and for a
// relative name when there is no base folder.
std::string ViewerPagePath(std::string_view link, std::string_view base_folder);

// The full path of a picture's source on a page in `base_folder`; empty for a source that is
// not a local file (a web address), and for a relative one when there is no base folder.
std::string LocalSourcePath(std::string_view source, std::string_view base_folder);
