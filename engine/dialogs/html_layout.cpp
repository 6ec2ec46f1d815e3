/*
 * Turns a parsed HtmlDocument into positioned boxes for a page of a given width, and finds the
 * link under a point. LayoutHtml walks the blocks top to bottom, keeping a running y and a flag so
 * that the gap between blocks is never doubled. It passes each block's inline content to one
 * shared Flow, which places words and images left to right, wraps them at the width, and ends each
 * line by setting the line's y and centring it when asked. Flow appends straight into the layout's
 * box vector, so list markers and table frames that LayoutHtml adds sit among Flow's boxes. Most
 * steps stop adding boxes once kMaxHtmlBoxes is reached. HtmlLinkAt searches the finished boxes.
 */
#include "html_layout.h"

#include <algorithm>
#include <cstdint>

namespace {

// Pixels per indent step; bullets are also centred half a step left of the item's text.
constexpr int kIndentStep = 24;
// Space in pixels on each side of a table cell's content, inside its frame.
constexpr int kCellPadding = 4;

// Holds the state of the line being filled, which Place and EndLine share; one Flow serves every
// block, and Inlines resets that state on each call.
class Flow {
  public:
    Flow(const HtmlDocument& document, HtmlMeasure& measure, std::vector<HtmlBox>& boxes)
        : document_(document), measure_(measure), boxes_(boxes) {}

    // Lays out inline content in [left, left + width) from `top`; returns the bottom.
    int Inlines(const HtmlInlines& content, int left, int width, int top, bool pre, bool centered);

  private:
    // `space` is the gap before the box, added only when the box is not first on its line.
    void Place(HtmlBox box, int space);
    void EndLine();

    const HtmlDocument& document_;
    HtmlMeasure& measure_;
    std::vector<HtmlBox>& boxes_;
    // The column being filled: x_ is the offset from left_ where the next box goes, top_ is the
    // current line's top, and line_start_ is the index in boxes_ of the line's first box.
    int left_ = 0;
    int width_ = 0;
    int top_ = 0;
    bool centered_ = false;
    int x_ = 0;
    std::size_t line_start_ = 0;
    int line_height_ = 0;
};

// Past this cap new boxes are dropped, but positions still advance, so heights stay right.
bool Full(const std::vector<HtmlBox>& boxes) {
    return boxes.size() >= kMaxHtmlBoxes;
}

// Wraps only when something is already on the line, so a word wider than the column stands alone
// and overflows. Example: width 100, x_ 80, space 5, word 20 gives 105 > 100, so the word starts a
// new line.
void Flow::Place(HtmlBox box, int space) {
    if (x_ > 0 && x_ + space + box.width > width_) EndLine();
    if (x_ > 0) x_ += space;
    box.x = left_ + x_;
    x_ += box.width;
    line_height_ = std::max(line_height_, box.height);
    // The cap is checked after x_ and the line height were advanced, so a dropped box still takes
    // its place.
    if (Full(boxes_)) return;
    // Words of one style next to each other on a line are one box.
    if (box.kind == HtmlBoxKind::kText && boxes_.size() > line_start_) {
        HtmlBox& last = boxes_.back();
        if (last.kind == HtmlBoxKind::kText && last.style == box.style &&
            last.x + last.width + space == box.x) {
            if (space > 0) last.text += ' ';
            last.text += box.text;
            last.width = box.x + box.width - last.x;
            return;
        }
    }
    boxes_.push_back(std::move(box));
}

// Centring uses the width the line actually filled: width 200 and x_ 120 shift each box by 40.
// Boxes of different heights share one bottom.
void Flow::EndLine() {
    const int height = line_height_;
    const int shift = centered_ ? std::max(0, (width_ - x_) / 2) : 0;
    for (std::size_t i = line_start_; i < boxes_.size(); ++i) {
        HtmlBox& box = boxes_[i];
        box.x += shift;
        box.y = top_ + height - box.height;  // on the line's bottom
    }
    top_ += height;
    line_start_ = boxes_.size();
    line_height_ = 0;
    x_ = 0;
}

// The width is kept at least 1 so that image scaling never divides by zero. Returns the bottom of
// the last line, which is `top` itself for empty content.
int Flow::Inlines(const HtmlInlines& content, int left, int width, int top, bool pre,
                  bool centered) {
    left_ = left;
    width_ = std::max(width, 1);
    top_ = top;
    centered_ = centered;
    x_ = 0;
    line_start_ = boxes_.size();
    line_height_ = 0;
    for (const HtmlInline& item : content) {
        if (Full(boxes_)) break;
        switch (item.kind) {
            case HtmlInlineKind::kBreak:
                // A break on an empty line still advances by its style's line height, so
                // consecutive breaks leave blank lines.
                if (line_height_ == 0) line_height_ = measure_.LineHeight(item.style);
                EndLine();
                break;
            case HtmlInlineKind::kImage: {
                const HtmlImage& image = document_.images[static_cast<std::size_t>(item.image)];
                if (image.picture.empty()) {
                    // The alt text flows like text of the image's style.
                    const std::string_view text = image.alt;
                    // The alt text is split at single blanks, and empty pieces are skipped. The
                    // first word gets no leading space.
                    std::size_t at = 0;
                    while (at < text.size()) {
                        const std::size_t blank = std::min(text.find(' ', at), text.size());
                        if (blank > at) {
                            HtmlBox box;
                            box.text = std::string(text.substr(at, blank - at));
                            box.style = item.style;
                            box.width = measure_.TextWidth(item.style, box.text);
                            box.height = measure_.LineHeight(item.style);
                            Place(std::move(box),
                                  at == 0 ? 0 : measure_.TextWidth(item.style, " "));
                        }
                        at = blank + 1;
                    }
                    break;
                }
                // Attributes win over the picture's own size, and a single attribute keeps the
                // aspect ratio. Example: a 200x100 picture with width 50 gets height 25; a width
                // of 400 on a 300 page then scales to 300x150. The 64-bit products cannot
                // overflow.
                std::int64_t w = image.width > 0 ? image.width : image.picture.width;
                std::int64_t h = image.height > 0 ? image.height : image.picture.height;
                if (image.width > 0 && image.height == 0)
                    h = std::int64_t{image.picture.height} * w / image.picture.width;
                if (image.height > 0 && image.width == 0)
                    w = std::int64_t{image.picture.width} * h / image.picture.height;
                if (w > width_) {  // wider than the page: scaled down to fit
                    h = h * width_ / std::max<std::int64_t>(w, 1);
                    w = width_;
                }
                HtmlBox box;
                box.kind = HtmlBoxKind::kImage;
                box.image = item.image;
                box.style = item.style;
                box.width = static_cast<int>(std::max<std::int64_t>(w, 1));
                // The height is clamped to kMaxPictureSide and the width kept at least 1, so no
                // box is empty.
                box.height = static_cast<int>(std::clamp<std::int64_t>(h, 1, kMaxPictureSide));
                Place(std::move(box), 0);
                break;
            }
            case HtmlInlineKind::kText: {
                const std::string_view text = item.text;
                const int space = measure_.TextWidth(item.style, " ");
                const int height = measure_.LineHeight(item.style);
                if (pre) {
                    std::size_t at = 0;
                    // `<=` lets a text without newlines, or its last segment, be handled once; the
                    // break below ends the loop.
                    while (at <= text.size()) {
                        const std::size_t newline = std::min(text.find('\n', at), text.size());
                        std::string line;
                        for (const char c : text.substr(at, newline - at)) {
                            // Tabs go to the next multiple of 8 columns counted within this line,
                            // so "ab\t" becomes "ab" and six spaces.
                            if (c == '\t')
                                line.append(8 - line.size() % 8, ' ');
                            else
                                line += c;
                        }
                        if (!line.empty()) {
                            HtmlBox box;
                            box.width = measure_.TextWidth(item.style, line);
                            box.text = std::move(line);
                            box.style = item.style;
                            box.height = height;
                            // Pre lines are never wrapped.
                            box.x = left_ + x_;
                            x_ += box.width;
                            line_height_ = std::max(line_height_, height);
                            if (!Full(boxes_)) boxes_.push_back(std::move(box));
                        }
                        if (newline >= text.size()) break;
                        // An empty pre line still takes one line height, so blank lines in pre
                        // text keep their height.
                        if (line_height_ == 0) line_height_ = height;
                        EndLine();
                        at = newline + 1;
                    }
                    break;
                }
                // A run of blanks counts as one space, passed to Place only when a blank came
                // before the word.
                std::size_t at = 0;
                bool blank_before = false;
                while (at < text.size()) {
                    if (text[at] == ' ') {
                        blank_before = true;
                        ++at;
                        continue;
                    }
                    const std::size_t blank = std::min(text.find(' ', at), text.size());
                    HtmlBox box;
                    box.text = std::string(text.substr(at, blank - at));
                    box.style = item.style;
                    box.width = measure_.TextWidth(item.style, box.text);
                    box.height = height;
                    Place(std::move(box), blank_before ? space : 0);
                    blank_before = false;
                    at = blank;
                }
                // A blank at the end separates from what follows.
                if (blank_before) x_ = std::min(x_ + space, width_);
                break;
            }
        }
    }
    // Closes the last line; content that placed nothing leaves top_ unchanged.
    if (x_ > 0 || line_height_ > 0) EndLine();
    return top_;
}

}  // namespace

HtmlLayout LayoutHtml(const HtmlDocument& document, int width, HtmlMeasure& measure) {
    HtmlLayout layout;
    std::vector<HtmlBox>& boxes = layout.boxes;
    // The page width inside both margins, at least 1.
    const int page = std::max(width - 2 * kHtmlMargin, 1);
    const HtmlStyle normal;
    // The gap between blocks is half a normal line.
    const int gap = measure.LineHeight(normal) / 2;
    int y = kHtmlMargin;
    Flow flow(document, measure, boxes);
    const std::vector<HtmlBlock>& blocks = document.blocks;
    bool after_gap = true;  // no second gap after one
    // Adds a gap unless one was just added; blocks set after_gap to false once they have content.
    auto space = [&](int height) {
        if (!after_gap) y += height;
        after_gap = true;
    };
    for (std::size_t b = 0; b < blocks.size() && !Full(boxes); ++b) {
        const HtmlBlock& block = blocks[b];
        // The indent is capped at half the page so that deep nesting leaves room. Example: 16
        // steps are 384 pixels; on a 400 page the indent is 200.
        const int indent = std::min(block.indent * kIndentStep, page / 2);
        const int left = kHtmlMargin + indent;
        const int avail = std::max(page - indent, 1);
        switch (block.kind) {
            case HtmlBlockKind::kParagraph:
            case HtmlBlockKind::kHeading:
            case HtmlBlockKind::kPre:
                space(gap);
                y = flow.Inlines(block.content, left, avail, y, block.kind == HtmlBlockKind::kPre,
                                 block.centered);
                after_gap = false;
                space(gap);
                break;
            case HtmlBlockKind::kListItem: {
                // List items get no gap. The marker is made after the content so that it can line
                // up with the item's first box.
                const std::size_t first = boxes.size();
                const int top = y;
                y = flow.Inlines(block.content, left, avail, y, false, false);
                const int line =
                    first < boxes.size() ? boxes[first].height : measure.LineHeight(normal);
                // An empty item still takes one line.
                if (y == top) y += line;
                HtmlBox marker;
                marker.y = top;
                if (block.marker.empty()) {
                    // The bullet is a quarter of the first line's height, at least 3 pixels, and
                    // centred vertically on that line.
                    const int dot = std::max(line / 4, 3);
                    marker.kind = HtmlBoxKind::kBullet;
                    marker.width = dot;
                    marker.height = dot;
                    marker.x = left - kIndentStep / 2 - dot / 2;
                    marker.y =
                        top + (line - dot) / 2 + (first < boxes.size() ? boxes[first].y - top : 0);
                } else {
                    marker.text = block.marker;
                    marker.width = measure.TextWidth(normal, marker.text);
                    marker.height = measure.LineHeight(normal);
                    // A number is right-aligned 4 pixels before the text, and its bottom is
                    // aligned with the first box.
                    marker.x = std::max(left - 4 - marker.width, 0);
                    if (first < boxes.size())
                        marker.y = boxes[first].y + boxes[first].height - marker.height;
                }
                if (!Full(boxes)) boxes.push_back(std::move(marker));
                after_gap = false;
                break;
            }
            case HtmlBlockKind::kRule: {
                space(gap);
                HtmlBox rule;
                rule.kind = HtmlBoxKind::kRule;
                rule.x = left;
                rule.y = y;
                rule.width = avail;
                rule.height = 2;
                boxes.push_back(std::move(rule));
                y += 2;
                after_gap = false;
                space(gap);
                break;
            }
            case HtmlBlockKind::kTableRow: {
                // The rows of one table share their columns: as many as its widest row has.
                std::size_t columns = 1;
                std::size_t last = b;
                while (last < blocks.size() && blocks[last].kind == HtmlBlockKind::kTableRow &&
                       blocks[last].table == block.table) {
                    columns =
                        std::max(columns, std::min(blocks[last].cells.size(), kMaxHtmlColumns));
                    ++last;
                }
                space(gap);
                const int column = std::max(avail / static_cast<int>(columns), 1);
                for (std::size_t r = b; r < last && !Full(boxes); ++r) {
                    const HtmlBlock& row = blocks[r];
                    const std::size_t first = boxes.size();
                    int bottom = y;
                    const std::size_t cells = std::min(row.cells.size(), columns);
                    for (std::size_t c = 0; c < cells; ++c) {
                        const int cell_left = left + static_cast<int>(c) * column;
                        // Every cell starts at the same y, so the row ends below its tallest cell
                        // plus padding.
                        bottom =
                            std::max(bottom, flow.Inlines(row.cells[c], cell_left + kCellPadding,
                                                          column - 2 * kCellPadding,
                                                          y + kCellPadding, false, false) +
                                                 kCellPadding);
                    }
                    // A row with no content still takes one normal line plus padding.
                    if (bottom == y) bottom = y + measure.LineHeight(normal) + 2 * kCellPadding;
                    if (row.table_border) {
                        for (std::size_t c = 0; c < cells && !Full(boxes); ++c) {
                            HtmlBox frame;
                            frame.kind = HtmlBoxKind::kFrame;
                            frame.x = left + static_cast<int>(c) * column;
                            frame.y = y;
                            frame.width = column;
                            frame.height = bottom - y;
                            // Frames are inserted at first + c, so they come before the row's
                            // content boxes in box order.
                            boxes.insert(boxes.begin() + static_cast<std::ptrdiff_t>(first + c),
                                         std::move(frame));
                        }
                    }
                    y = bottom;
                }
                // Skips the rows just laid out; the loop's ++b moves to the block after the table.
                b = last - 1;
                after_gap = false;
                space(gap);
                break;
            }
        }
    }
    // The total height includes the bottom margin.
    layout.height = y + kHtmlMargin;
    return layout;
}

// Returns the link of the first text or image box that contains the point, using half-open ranges;
// -1 when there is none.
int HtmlLinkAt(const HtmlLayout& layout, int x, int y) {
    for (const HtmlBox& box : layout.boxes) {
        if (box.style.link < 0) continue;
        if (box.kind != HtmlBoxKind::kText && box.kind != HtmlBoxKind::kImage) continue;
        if (x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height) {
            return box.style.link;
        }
    }
    return -1;
}
