#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "picture.h"

// The HTML viewer's own small reading of a page: a tolerant parser into blocks of styled text
// (laid out by html_layout.h).
//
// Understood: title, meta refresh, headings h1 to h6, p, div, center, blockquote, br, hr, lists
// (ul, ol, li, dl, dt, dd), pre, simple tables (table, tr, td, th: cells side by side in equal
// columns), b/strong, i/em, u, font (color and size), tt/code, big/small, links (a href) and
// images (img src, alt, width, height). The content of script and style is skipped; other tags
// are ignored, their text shown. Entities: the common named ones and numeric ones, given as
// characters of the Windows Latin code page (others as "?").
//
// Hostile pages show what they can: the text read is cut at kMaxHtmlBytes, open inline elements
// beyond kMaxHtmlNesting and lists beyond kMaxHtmlListDepth are not nested further, attribute
// values are cut at kMaxHtmlAttribute characters, at most kMaxHtmlImages pictures are decoded
// (each within the decoders' caps, all together within the pixels of one largest picture).

inline constexpr std::size_t kMaxHtmlBytes = std::size_t{4} << 20;
inline constexpr std::size_t kMaxHtmlNesting = 64;
inline constexpr std::size_t kMaxHtmlListDepth = 16;
inline constexpr std::size_t kMaxHtmlAttribute = 2048;
inline constexpr std::size_t kMaxHtmlImages = 64;

struct HtmlStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool monospace = false;
    int size = 3;                        // HTML font size, 1 to 7 (3 is the normal text)
    std::optional<std::uint32_t> color;  // 0xRRGGBB; none: the viewer's text (or link) colour
    int link = -1;                       // index into HtmlDocument::links; -1: not a link

    bool operator==(const HtmlStyle&) const = default;
};

enum class HtmlInlineKind { kText, kBreak, kImage };

struct HtmlInline {
    HtmlInlineKind kind = HtmlInlineKind::kText;
    std::string text;  // kText: the text (blanks collapsed outside pre)
    HtmlStyle style;
    int image = -1;  // kImage: index into HtmlDocument::images
};
using HtmlInlines = std::vector<HtmlInline>;

enum class HtmlBlockKind { kParagraph, kHeading, kListItem, kPre, kRule, kTableRow };

struct HtmlBlock {
    HtmlBlockKind kind = HtmlBlockKind::kParagraph;
    int indent = 0;      // nesting of lists, blockquotes and definitions (steps)
    std::string marker;  // list items: "1." and so on for ordered lists, empty for a bullet
    bool centered = false;
    HtmlInlines content;             // every kind but kTableRow
    std::vector<HtmlInlines> cells;  // kTableRow: the row's cells
    int table = -1;                  // kTableRow: the table the row belongs to (its number)
    bool table_border = false;       // kTableRow: the table has a border
};

struct HtmlImage {
    std::string source;  // the src attribute as written
    std::string alt;
    int width = 0;  // the width and height attributes in pixels; 0 when not given
    int height = 0;
    Picture picture;  // filled by LoadHtmlImages; empty: the alt text is shown
};

struct HtmlRefresh {
    std::int32_t delay = 0;  // seconds
    std::string url;         // as written (may be empty: a reload of the page itself)
};

struct HtmlDocument {
    std::string title;
    std::optional<HtmlRefresh> refresh;
    std::vector<HtmlBlock> blocks;
    std::vector<std::string> links;  // the href of every link, by HtmlStyle::link
    std::vector<HtmlImage> images;
};

HtmlDocument ParseHtml(std::string_view html);

// The text with its character and entity references replaced (&amp; &lt; &#233; &#xE9; ...).
std::string DecodeHtmlEntities(std::string_view text);

// The content of a meta refresh ("2; url=next.htm"): the leading number of seconds (0 when
// missing, at most one day) and the URL after "url=" (letter case ignored, quotes removed).
HtmlRefresh ParseRefreshContent(std::string_view content);

// Decodes the pictures of the page: a local PNG, JPEG or BMP file read through `read` (the
// image's source as written; nothing when it cannot be read). A source that cannot be read or
// decoded, or of another format, keeps an empty picture, so the alt text is shown.
void LoadHtmlImages(HtmlDocument& document,
                    const std::function<std::optional<std::string>(const std::string&)>& read);
