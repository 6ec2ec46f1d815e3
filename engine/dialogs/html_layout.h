#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "html_document.h"

// The layout of a page's blocks into boxes for a given width. The platform layer measures text
// with its fonts, draws the boxes and scrolls them; tests measure with a fixed-width fake.
// Paragraphs, headings and pre flow their text and pictures in lines (pre lines are never
// wrapped), list items are indented by their nesting with a bullet or number before them, the
// rows of a table share equal columns (at most kMaxHtmlColumns), and a layout stops after
// kMaxHtmlBoxes boxes.

inline constexpr std::size_t kMaxHtmlColumns = 32;
inline constexpr std::size_t kMaxHtmlBoxes = 100000;

// Text measurement for the layout, in pixels, with the font a style asks for.
class HtmlMeasure {
  public:
    virtual ~HtmlMeasure() = default;
    virtual int TextWidth(const HtmlStyle& style, std::string_view text) = 0;
    virtual int LineHeight(const HtmlStyle& style) = 0;
};

enum class HtmlBoxKind {
    kText,    // text in its style
    kImage,   // a decoded picture (HtmlDocument::images[image]) scaled into the box
    kBullet,  // the bullet of a list item
    kRule,    // a horizontal line across the box
    kFrame,   // the frame of a table cell
};

struct HtmlBox {
    HtmlBoxKind kind = HtmlBoxKind::kText;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::string text;
    HtmlStyle style;
    int image = -1;
};

struct HtmlLayout {
    std::vector<HtmlBox> boxes;  // in the order of the page, top down
    int height = 0;              // the height of the whole page
};

inline constexpr int kHtmlMargin = 8;  // around the page, in pixels

HtmlLayout LayoutHtml(const HtmlDocument& document, int width, HtmlMeasure& measure);

// The link shown at the point (page coordinates), or -1.
int HtmlLinkAt(const HtmlLayout& layout, int x, int y);
