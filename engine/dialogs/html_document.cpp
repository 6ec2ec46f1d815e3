/*
 * Turns an HTML page into a flat list of blocks made of styled inline runs: paragraphs, headings,
 * list items, rules, preformatted text and table rows. It also collects the page's links, images,
 * title and refresh. ParseHtml scans for '<' and passes text runs to Builder::Text and tags read
 * by ReadTag to Builder::Start or Builder::End. It skips comments, doctypes and the raw content of
 * script, style and title. The Builder keeps a stack of open inline styles and counters for
 * centring, preformatting, list indent and tables. It holds at most one open block or one open
 * table row, which moves into the document when closed. LoadHtmlImages runs afterwards and decodes
 * the pictures within a shared pixel budget.
 */
#include "html_document.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "ascii_case.h"

namespace {

// ---- Entities --------------------------------------------------------------------------------

struct NamedEntity {
    std::string_view name;
    unsigned code;
};

// The named references pages commonly use (matched with their letter case, as HTML does).
constexpr NamedEntity kEntities[] = {
    {"amp", '&'},     {"lt", '<'},      {"gt", '>'},      {"quot", '"'},   {"apos", '\''},
    {"nbsp", 160},    {"iexcl", 161},   {"cent", 162},    {"pound", 163},  {"yen", 165},
    {"sect", 167},    {"copy", 169},    {"laquo", 171},   {"reg", 174},    {"deg", 176},
    {"plusmn", 177},  {"micro", 181},   {"para", 182},    {"middot", 183}, {"raquo", 187},
    {"frac14", 188},  {"frac12", 189},  {"frac34", 190},  {"iquest", 191}, {"Agrave", 192},
    {"Aacute", 193},  {"Acirc", 194},   {"Atilde", 195},  {"Auml", 196},   {"Aring", 197},
    {"AElig", 198},   {"Ccedil", 199},  {"Egrave", 200},  {"Eacute", 201}, {"Ecirc", 202},
    {"Euml", 203},    {"Igrave", 204},  {"Iacute", 205},  {"Icirc", 206},  {"Iuml", 207},
    {"Ntilde", 209},  {"Ograve", 210},  {"Oacute", 211},  {"Ocirc", 212},  {"Otilde", 213},
    {"Ouml", 214},    {"times", 215},   {"Oslash", 216},  {"Ugrave", 217}, {"Uacute", 218},
    {"Ucirc", 219},   {"Uuml", 220},    {"Yacute", 221},  {"szlig", 223},  {"agrave", 224},
    {"aacute", 225},  {"acirc", 226},   {"atilde", 227},  {"auml", 228},   {"aring", 229},
    {"aelig", 230},   {"ccedil", 231},  {"egrave", 232},  {"eacute", 233}, {"ecirc", 234},
    {"euml", 235},    {"igrave", 236},  {"iacute", 237},  {"icirc", 238},  {"iuml", 239},
    {"ntilde", 241},  {"ograve", 242},  {"oacute", 243},  {"ocirc", 244},  {"otilde", 245},
    {"ouml", 246},    {"divide", 247},  {"oslash", 248},  {"ugrave", 249}, {"uacute", 250},
    {"ucirc", 251},   {"uuml", 252},    {"yacute", 253},  {"yuml", 255},   {"ndash", 8211},
    {"mdash", 8212},  {"lsquo", 8216},  {"rsquo", 8217},  {"sbquo", 8218}, {"ldquo", 8220},
    {"rdquo", 8221},  {"bdquo", 8222},  {"dagger", 8224}, {"bull", 8226},  {"hellip", 8230},
    {"permil", 8240}, {"lsaquo", 8249}, {"rsaquo", 8250}, {"euro", 8364},  {"trade", 8482},
};

// Characters above U+00FF that the Windows Latin code page has (0x80 to 0x9F).
constexpr std::array<unsigned, 32> kLatinHigh = {
    8364, 0,    8218, 402,  8222, 8230, 8224, 8225, 710, 8240, 352, 8249, 338, 0, 381, 0,
    0,    8216, 8217, 8220, 8221, 8226, 8211, 8212, 732, 8482, 353, 8250, 339, 0, 382, 376};

// Tab, newline and carriage return become spaces. Printable ASCII and 160 to 255 keep their own
// byte. Other codes are searched for in kLatinHigh, where index i stands for byte 0x80 + i; for
// example, 8364 at index 0 gives 0x80. Anything not found, including control codes and 127 to 159,
// becomes '?'.
char CodePageCharacter(unsigned code) {
    if (code == '\t' || code == '\n' || code == '\r') return ' ';
    if (code >= 32 && code < 127) return static_cast<char>(code);
    if (code >= 160 && code <= 255) return static_cast<char>(code);
    for (std::size_t i = 0; i < kLatinHigh.size(); ++i) {
        if (kLatinHigh[i] != 0 && kLatinHigh[i] == code) return static_cast<char>(0x80 + i);
    }
    return '?';
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// A reference starting at text[at] ('&'): the character and the length taken, or nothing.
std::optional<std::pair<char, std::size_t>> Reference(std::string_view text, std::size_t at) {
    // A numeric reference is '#', an optional 'x', then at least one digit, with the ';' optional.
    // A named one is 1 to 10 letters or digits followed by a required ';'. The length returned
    // counts from the '&', so "&#x41;" gives 'A' and 6.
    std::size_t i = at + 1;
    if (i < text.size() && text[i] == '#') {
        ++i;
        const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
        if (hex) ++i;
        const std::size_t digits = i;
        unsigned long code = 0;
        while (i < text.size() && (hex ? IsHexDigit(text[i]) : IsDigit(text[i]))) {
            const char c = text[i];
            const unsigned digit =
                IsDigit(c) ? unsigned(c - '0') : unsigned(AsciiLower(c) - 'a' + 10);
            // Past the last character code, the value stays out of range.
            if (code <= 0x10FFFF) code = code * (hex ? 16 : 10) + digit;
            ++i;
        }
        // "&#;" or "&#x;" has no digits, so the '&' is kept as plain text.
        if (i == digits) return std::nullopt;
        if (i < text.size() && text[i] == ';') ++i;
        const char c =
            code == 0 || code > 0x10FFFF ? '?' : CodePageCharacter(static_cast<unsigned>(code));
        return std::make_pair(c, i - at);
    }
    const std::size_t start = i;
    while (i < text.size() && i - start < 10 && (IsAsciiLetter(text[i]) || IsDigit(text[i]))) ++i;
    // A name of 11 or more characters stops the scan at a letter rather than ';', so it is not a
    // reference. A name without ';', as in "&nbsp ", is not one either.
    if (i == start || i >= text.size() || text[i] != ';') return std::nullopt;
    const std::string_view name = text.substr(start, i - start);
    // Matching is exact, so "&AMP;" stays as text.
    for (const NamedEntity& entity : kEntities) {
        if (entity.name == name) return std::make_pair(CodePageCharacter(entity.code), i + 1 - at);
    }
    return std::nullopt;
}

// ---- Tags --------------------------------------------------------------------------------------

struct Tag {
    std::string name;  // lower case; empty for something that is no tag
    bool closing = false;
    std::vector<std::pair<std::string, std::string>> attributes;  // names in lower case

    // Returns the first attribute with that name; later duplicates are never found. Returns null
    // when the attribute is absent.
    const std::string* Attribute(std::string_view wanted) const {
        for (const auto& [name, value] : attributes) {
            if (name == wanted) return &value;
        }
        return nullptr;
    }
};

// Longer tag and attribute names are still consumed in full but truncated to this length.
// Attributes past the count are read and dropped.
constexpr std::size_t kMaxTagName = 32;
constexpr std::size_t kMaxAttributes = 64;

// Reads the tag that starts at html[at] ('<'); `end` receives the position after it.
Tag ReadTag(std::string_view html, std::size_t at, std::size_t& end) {
    Tag tag;
    std::size_t i = at + 1;
    if (i < html.size() && html[i] == '/') {
        tag.closing = true;
        ++i;
    }
    // The name is letters and digits only. For "</ >" it stays empty, and the caller drops the
    // tag.
    while (i < html.size() && (IsAsciiLetter(html[i]) || IsDigit(html[i]))) {
        if (tag.name.size() < kMaxTagName) tag.name += AsciiLower(html[i]);
        ++i;
    }
    while (i < html.size() && html[i] != '>') {
        // Blanks and slashes between attributes are skipped, so "<br/>" reads as br with no
        // attributes.
        if (IsBlank(html[i]) || html[i] == '/') {
            ++i;
            continue;
        }
        std::string name;
        while (i < html.size() && !IsBlank(html[i]) && html[i] != '=' && html[i] != '>') {
            if (name.size() < kMaxTagName) name += AsciiLower(html[i]);
            ++i;
        }
        while (i < html.size() && IsBlank(html[i])) ++i;
        std::string value;
        if (i < html.size() && html[i] == '=') {
            ++i;
            while (i < html.size() && IsBlank(html[i])) ++i;
            std::size_t from = i, to = i;
            // A quoted value runs to the matching quote even across a '>'. An unclosed quote takes
            // the rest of the page, and the tag ends there.
            if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
                const char quote = html[i];
                from = i + 1;
                const std::size_t close = html.find(quote, from);
                to = close == std::string_view::npos ? html.size() : close;
                i = close == std::string_view::npos ? html.size() : close + 1;
            } else {
                while (i < html.size() && !IsBlank(html[i]) && html[i] != '>') ++i;
                to = i;
            }
            // The raw value is cut to kMaxHtmlAttribute bytes before its entities are decoded.
            value = DecodeHtmlEntities(html.substr(from, std::min(to - from, kMaxHtmlAttribute)));
        }
        // An empty name, as with a stray "=x", drops the attribute together with its value.
        if (!name.empty() && tag.attributes.size() < kMaxAttributes) {
            tag.attributes.emplace_back(std::move(name), std::move(value));
        }
    }
    // `end` lands just past the '>', or at the end of the page when the tag is unclosed.
    end = i < html.size() ? i + 1 : html.size();
    return tag;
}

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::optional<std::uint32_t> ParseColor(std::string_view text) {
    struct Named {
        std::string_view name;
        std::uint32_t rgb;
    };
    static constexpr Named kColors[] = {
        {"black", 0x000000},   {"white", 0xFFFFFF}, {"red", 0xFF0000},    {"green", 0x008000},
        {"blue", 0x0000FF},    {"navy", 0x000080},  {"maroon", 0x800000}, {"purple", 0x800080},
        {"gray", 0x808080},    {"grey", 0x808080},  {"silver", 0xC0C0C0}, {"yellow", 0xFFFF00},
        {"lime", 0x00FF00},    {"aqua", 0x00FFFF},  {"teal", 0x008080},   {"olive", 0x808000},
        {"fuchsia", 0xFF00FF}, {"orange", 0xFFA500}};
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    // Colour names are matched ignoring case after trimming blanks. Otherwise the value must be
    // exactly 3 or 6 hex digits, with an optional '#'.
    for (const Named& color : kColors) {
        if (EqualsIgnoringAsciiCase(color.name, text)) return color.rgb;
    }
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 3) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (!IsHexDigit(c)) return std::nullopt;
        value = value * 16 + (IsDigit(c) ? unsigned(c - '0') : unsigned(AsciiLower(c) - 'a' + 10));
    }
    if (text.size() == 3) {  // #RGB: each digit doubled
        // For example, "#1a3" reads as 0x1A3. The three terms give 0x110000, 0xAA00 and 0x33, so
        // the colour is 0x11AA33.
        value = ((value & 0xF00) * 0x1100) | ((value & 0x0F0) * 0x110) | ((value & 0x00F) * 0x11);
    }
    return value;
}

// A small non-negative integer from the start of the text (digits after blanks), capped.
std::optional<int> LeadingNumber(std::string_view text, int cap) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i >= text.size() || !IsDigit(text[i])) return std::nullopt;
    long value = 0;
    while (i < text.size() && IsDigit(text[i])) {
        // The cap is applied at each digit so long runs cannot overflow. With cap 7, "123" gives
        // 1, then 7, then 7.
        value = std::min<long>(value * 10 + (text[i] - '0'), cap);
        ++i;
    }
    return static_cast<int>(value);
}

// The font size of a <font size=...>: 1 to 7, or +n / -n relative to the normal size 3.
int FontSize(std::string_view text, int current) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    if (text.empty()) return current;
    const char sign = text.front();
    if (sign == '+' || sign == '-') text.remove_prefix(1);
    const std::optional<int> number = LeadingNumber(text, 7);
    if (!number) return current;
    // For example, "+2" gives 5, "-5" gives −2 and is clamped to 1, and "9" is capped to 7 by
    // LeadingNumber. A blank after the sign is allowed, because LeadingNumber skips blanks.
    const int size = sign == '+' ? 3 + *number : sign == '-' ? 3 - *number : *number;
    return std::clamp(size, 1, 7);
}

// ---- The builder of blocks ---------------------------------------------------------------------

class Builder {
  public:
    explicit Builder(HtmlDocument& document) : document_(document) {}

    void Text(std::string_view raw);
    void Start(const Tag& tag);
    void End(const Tag& tag);
    // Called once after the last tag, so that a page left with an open block or table row still
    // has it in the document.
    void Finish() {
        EndBlock();
        EndRow();
    }

  private:
    struct Open {
        std::string name;
        HtmlStyle style;
    };
    struct List {
        bool ordered = false;
        int counter = 0;
    };

    // With no element open, text takes the default style.
    const HtmlStyle& Style() const { return styles_.empty() ? base_ : styles_.back().style; }
    void Push(const std::string& name, const HtmlStyle& style) {
        // Elements past kMaxHtmlNesting are not pushed, so their end tag's Pop closes an earlier
        // open element of the same name, if there is one.
        if (styles_.size() < kMaxHtmlNesting) styles_.push_back({name, style});
    }
    void Pop(std::string_view name);
    HtmlInlines& Target();
    void Add(HtmlInline item);
    void StartBlock(HtmlBlockKind kind, std::string marker = {});
    void EndBlock();
    void EndRow();
    // A cell's end closes the inline elements opened inside it.
    void EndCell() {
        // The stack is cut back to its depth when the cell began, closing inline elements left
        // open inside the cell.
        if (cell_styles_) styles_.resize(std::min(styles_.size(), *cell_styles_));
        cell_styles_.reset();
    }
    void StartCell() {
        // The previous cell's inline elements are closed first. A td or th with no open row ends
        // the open block and starts a row of its own.
        EndCell();
        cell_styles_ = styles_.size();
        if (!row_) {
            EndBlock();
            row_.emplace();
            row_->kind = HtmlBlockKind::kTableRow;
        }
        row_->cells.emplace_back();
        space_pending_ = false;
    }
    bool AtLineStart(const std::string& collapsed) const;
    // Nested lists keep counting in indent_, but blocks record at most kMaxHtmlListDepth levels.
    int Indent() const { return static_cast<int>(std::min(indent_, kMaxHtmlListDepth)); }

    HtmlDocument& document_;
    HtmlStyle base_;
    std::vector<Open> styles_;
    std::vector<List> lists_;
    std::size_t indent_ = 0;
    int centered_ = 0;
    int pre_ = 0;
    std::optional<HtmlBlock> block_;
    std::optional<HtmlBlock> row_;
    // Each table gets the next number in order of appearance. open_tables_ is the stack of tables
    // still open, innermost last.
    int tables_ = 0;
    std::vector<std::pair<int, bool>> open_tables_;  // number, border
    bool space_pending_ = false;
    std::optional<std::size_t> cell_styles_;  // the open inline elements when the cell began
};

void Builder::Pop(std::string_view name) {
    // The innermost open element of that name is closed, together with everything opened after it,
    // so "<b><i>x</b>" closes both. With no match, nothing changes.
    for (std::size_t i = styles_.size(); i-- > 0;) {
        if (styles_[i].name == name) {
            styles_.resize(i);
            return;
        }
    }
}

HtmlInlines& Builder::Target() {
    // Inside a row, content goes to the last cell; text before any td gets a cell of its own.
    // Outside a row, a paragraph is started, or a pre block inside <pre>.
    if (row_) {
        if (row_->cells.empty()) row_->cells.emplace_back();
        return row_->cells.back();
    }
    if (!block_) StartBlock(pre_ > 0 ? HtmlBlockKind::kPre : HtmlBlockKind::kParagraph);
    return block_->content;
}

void Builder::Add(HtmlInline item) {
    HtmlInlines& target = Target();
    // Adjacent text runs of equal style are merged, so "a<span>b</span>" makes one run.
    if (item.kind == HtmlInlineKind::kText && !target.empty() &&
        target.back().kind == HtmlInlineKind::kText && target.back().style == item.style) {
        target.back().text += item.text;
        return;
    }
    target.push_back(std::move(item));
}

void Builder::StartBlock(HtmlBlockKind kind, std::string marker) {
    EndBlock();
    // Even then, the open block has already been ended by the call above.
    if (row_) return;  // inside a table row, the cell takes the content
    block_.emplace();
    block_->kind = kind;
    block_->indent = Indent();
    block_->marker = std::move(marker);
    block_->centered = centered_ > 0;
    space_pending_ = false;
}

void Builder::EndBlock() {
    if (!block_) return;
    // Trailing blanks and breaks of a block take no room.
    HtmlInlines& content = block_->content;
    while (!content.empty() && content.back().kind == HtmlInlineKind::kBreak &&
           block_->kind != HtmlBlockKind::kPre) {
        content.pop_back();
    }
    // Empty blocks are dropped, except rules and list items, so an empty <li> still shows its
    // marker line.
    if (!content.empty() || block_->kind == HtmlBlockKind::kRule ||
        block_->kind == HtmlBlockKind::kListItem) {
        document_.blocks.push_back(std::move(*block_));
    }
    block_.reset();
    space_pending_ = false;
}

void Builder::EndRow() {
    EndCell();
    if (!row_) return;
    // A row with no cells is dropped.
    if (!row_->cells.empty()) document_.blocks.push_back(std::move(*row_));
    row_.reset();
}

bool Builder::AtLineStart(const std::string& collapsed) const {
    // True when this call has collected nothing yet and the target is missing, empty or ends with
    // a break. A blank at such a point is not kept.
    if (!collapsed.empty()) return false;
    const HtmlInlines* target = nullptr;
    if (row_)
        target = row_->cells.empty() ? nullptr : &row_->cells.back();
    else if (block_)
        target = &block_->content;
    return target == nullptr || target->empty() || target->back().kind == HtmlInlineKind::kBreak;
}

void Builder::Text(std::string_view raw) {
    // Entities are decoded before blanks are collapsed. A decoded non-breaking space (0xA0) is not
    // a blank, so it is later written as a plain space that does not merge with its neighbours.
    const std::string text = DecodeHtmlEntities(raw);
    if (pre_ > 0) {
        if (text.empty()) return;
        HtmlInline item;
        item.text = text;
        item.style = Style();
        if (!block_ && !row_) {
            StartBlock(HtmlBlockKind::kPre);
            // A line break right after <pre> is not part of the text.
            if (item.text.front() == '\n')
                item.text.erase(0, 1);
            else if (item.text.rfind("\r\n", 0) == 0)
                item.text.erase(0, 2);
        }
        // Inside pre, text is kept as it is, except that carriage returns become spaces instead of
        // being removed.
        for (char& c : item.text) {
            if (c == '\r') c = ' ';
        }
        if (!item.text.empty()) Add(std::move(item));
        return;
    }
    // Runs of blanks are one blank, kept with the text before them; none at a line's start.
    std::string collapsed;
    for (const char c : text) {
        if (IsBlank(c)) {
            // space_pending_ carries over between calls. For "a <b> b", the first call keeps "a "
            // and the second drops its leading blank, giving "a " and "b".
            if (!space_pending_ && !AtLineStart(collapsed)) collapsed += ' ';
            space_pending_ = true;
            continue;
        }
        space_pending_ = false;
        collapsed += c == '\xA0' ? ' ' : c;
    }
    if (collapsed.empty()) return;
    HtmlInline item;
    item.text = std::move(collapsed);
    item.style = Style();
    Add(std::move(item));
}

void Builder::Start(const Tag& tag) {
    const std::string& name = tag.name;
    // Each branch below pushes a modified copy of the current style, so an end tag restores the
    // outer style by popping.
    HtmlStyle style = Style();
    if (IsOneOf(name, {"b", "strong", "th"})) {
        // th opens its cell before pushing bold, so the bold is inside the cell and ends with it.
        if (name == "th") StartCell();
        style.bold = true;
        Push(name, style);
    } else if (IsOneOf(name, {"i", "em", "cite", "var"})) {
        style.italic = true;
        Push(name, style);
    } else if (IsOneOf(name, {"u", "ins"})) {
        style.underline = true;
        Push(name, style);
    } else if (IsOneOf(name, {"tt", "code", "kbd", "samp"})) {
        style.monospace = true;
        Push(name, style);
    } else if (name == "big" || name == "small") {
        style.size = std::clamp(style.size + (name == "big" ? 1 : -1), 1, 7);
        Push(name, style);
    } else if (name == "font") {
        if (const std::string* color = tag.Attribute("color")) {
            if (const std::optional<std::uint32_t> rgb = ParseColor(*color)) style.color = rgb;
        }
        if (const std::string* size = tag.Attribute("size"))
            style.size = FontSize(*size, style.size);
        Push(name, style);
    } else if (name == "a") {
        if (const std::string* href = tag.Attribute("href")) {
            // The link is stored as an index into document_.links. An <a> without href still
            // pushes, so that its </a> pops it.
            style.link = static_cast<int>(document_.links.size());
            document_.links.push_back(*href);
        }
        Push(name, style);
    } else if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
        // h1 to h6: bold, in the sizes 6 down to 1.
        StartBlock(HtmlBlockKind::kHeading);
        style.bold = true;
        // h1 gets size 6 and h6 gets size 1.
        style.size = 7 - (name[1] - '0');
        Push(name, style);
    } else if (IsOneOf(name, {"p", "div", "address"})) {
        // Inside a table row, block tags only add a line break to the cell.
        if (row_)
            Add({HtmlInlineKind::kBreak, {}, Style(), -1});
        else
            StartBlock(HtmlBlockKind::kParagraph);
        if (name == "div" || name == "p") {
            if (const std::string* align = tag.Attribute("align")) {
                // The alignment applies only when a block was just started, which is never the
                // case inside a row.
                if (block_ && EqualsIgnoringAsciiCase(*align, "center")) block_->centered = true;
            }
        }
    } else if (name == "center") {
        EndBlock();
        ++centered_;
    } else if (name == "br") {
        Add({HtmlInlineKind::kBreak, {}, Style(), -1});
        space_pending_ = false;
    } else if (name == "hr") {
        // A rule is a block with no content, kept because EndBlock keeps empty rules.
        StartBlock(HtmlBlockKind::kRule);
        EndBlock();
    } else if (name == "pre") {
        // This only ends the current block, since block_ is then cleared.
        StartBlock(HtmlBlockKind::kPre);
        ++pre_;
        style.monospace = true;
        Push(name, style);
        block_.reset();  // made by the first text, without a leading line break
    } else if (name == "ul" || name == "ol" || name == "dl") {
        EndBlock();
        if (lists_.size() < kMaxHtmlListDepth * 4) {
            lists_.push_back({name == "ol", 0});
            if (const std::string* start = tag.Attribute("start")) {
                // The counter starts one below the start value, so that the first item shows it.
                // For example, start="5" stores 4 and the first li shows "5.".
                if (const std::optional<int> first = LeadingNumber(*start, 1000000)) {
                    lists_.back().counter = *first - 1;
                }
            }
            if (name != "dl") ++indent_;
        }
    } else if (name == "li") {
        std::string marker;
        // Only items of an ordered list get a number. Items of ul, dl or with no list have an
        // empty marker.
        if (!lists_.empty() && lists_.back().ordered) {
            marker = std::to_string(++lists_.back().counter) + ".";
        }
        if (row_) {
            Add({HtmlInlineKind::kBreak, {}, Style(), -1});
        } else {
            // An li outside any list is indented one level for its own block only.
            if (lists_.empty()) ++indent_;
            StartBlock(HtmlBlockKind::kListItem, std::move(marker));
            if (lists_.empty()) --indent_;
        }
    } else if (name == "dt") {
        StartBlock(HtmlBlockKind::kParagraph);
    } else if (name == "dd" || name == "blockquote") {
        // dd is indented for its own paragraph only. blockquote keeps the extra level until
        // </blockquote>.
        EndBlock();
        ++indent_;
        StartBlock(HtmlBlockKind::kParagraph);
        --indent_;
        if (name == "blockquote") ++indent_;
    } else if (name == "table") {
        EndBlock();
        EndRow();
        const std::string* border = tag.Attribute("border");
        // A border attribute with no number, such as a bare "border", counts as framed. "0" does
        // not.
        const bool framed = border != nullptr && LeadingNumber(*border, 100).value_or(1) > 0;
        open_tables_.emplace_back(tables_++, framed);
        // Past kMaxHtmlNesting open tables, the outermost is forgotten.
        if (open_tables_.size() > kMaxHtmlNesting) open_tables_.erase(open_tables_.begin());
    } else if (name == "tr") {
        EndBlock();
        EndRow();
        row_.emplace();
        row_->kind = HtmlBlockKind::kTableRow;
    } else if (name == "td") {
        StartCell();
    } else if (name == "img") {
        HtmlImage image;
        if (const std::string* source = tag.Attribute("src")) image.source = *source;
        if (const std::string* alt = tag.Attribute("alt")) image.alt = *alt;
        // Width and height are capped at kMaxPictureSide; a value that is not a number gives 0.
        if (const std::string* width = tag.Attribute("width"))
            image.width = LeadingNumber(*width, kMaxPictureSide).value_or(0);
        if (const std::string* height = tag.Attribute("height"))
            image.height = LeadingNumber(*height, kMaxPictureSide).value_or(0);
        if (document_.images.size() < kMaxHtmlImages) {
            HtmlInline item;
            item.kind = HtmlInlineKind::kImage;
            item.style = Style();
            item.image = static_cast<int>(document_.images.size());
            document_.images.push_back(std::move(image));
            Add(std::move(item));
        } else if (!image.alt.empty()) {
            Text(image.alt);
        }
    } else if (name == "meta") {
        const std::string* equiv = tag.Attribute("http-equiv");
        const std::string* content = tag.Attribute("content");
        // The first refresh meta of the page is kept; later ones are ignored.
        if (equiv != nullptr && content != nullptr && EqualsIgnoringAsciiCase(*equiv, "refresh") &&
            !document_.refresh) {
            document_.refresh = ParseRefreshContent(*content);
        }
    } else if (IsOneOf(name, {"span", "sup", "sub", "abbr", "acronym", "label", "strike", "s",
                              "del", "q", "dfn", "nobr"})) {
        Push(name, style);
    }
    // Other tags (html, head, body, form, input, ...) are ignored; their text is shown.
    if (row_ && !open_tables_.empty()) {
        row_->table = open_tables_.back().first;
        row_->table_border = open_tables_.back().second;
    }
}

void Builder::End(const Tag& tag) {
    const std::string& name = tag.name;
    if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
        // Any heading end closes the open heading (pages mix them up).
        for (std::size_t i = styles_.size(); i-- > 0;) {
            const std::string& open = styles_[i].name;
            if (open.size() == 2 && open[0] == 'h' && open[1] >= '1' && open[1] <= '6') {
                styles_.resize(i);
                break;
            }
        }
        // Inside a row, block end tags end nothing, since the cell holds the content.
        if (!row_) EndBlock();
    } else if (IsOneOf(name, {"p", "div", "address", "dt", "dd", "li"})) {
        if (!row_) EndBlock();
    } else if (name == "center") {
        EndBlock();
        if (centered_ > 0) --centered_;
    } else if (name == "blockquote") {
        EndBlock();
        if (indent_ > 0) --indent_;
    } else if (name == "pre") {
        EndBlock();
        if (pre_ > 0) --pre_;
        // The pre style is popped by name, together with anything opened after it.
        Pop(name);
    } else if (name == "ul" || name == "ol" || name == "dl") {
        EndBlock();
        if (!lists_.empty()) {
            // dl added no indent at its start, so its end removes none.
            if (name != "dl" && indent_ > 0) --indent_;
            lists_.pop_back();
        }
    } else if (name == "table") {
        // The table's end closes the open row before its entry is removed.
        EndRow();
        if (!open_tables_.empty()) open_tables_.pop_back();
    } else if (name == "tr") {
        EndRow();
    } else if (name == "td" || name == "th") {
        // A cell's end closes its inline elements but leaves the row open for the next cell.
        EndCell();
    } else {
        // Other end tags close the inline element of the same name. An unknown name with no open
        // element changes nothing.
        Pop(name);
    }
}

// The content of an element read as raw text (title, script, style) up to its end tag.
std::string_view RawContent(std::string_view html, std::size_t from, std::string_view name,
                            std::size_t& end) {
    std::size_t at = from;
    while (true) {
        // The content ends at the first "</" followed by the element's name in any case, and the
        // element ends after the next '>'. With no end tag, the rest of the page is its content.
        at = html.find("</", at);
        if (at == std::string_view::npos) {
            end = html.size();
            return html.substr(from);
        }
        const std::string_view rest = html.substr(at + 2, name.size());
        if (EqualsIgnoringAsciiCase(rest, name)) {
            const std::size_t close = html.find('>', at);
            end = close == std::string_view::npos ? html.size() : close + 1;
            return html.substr(from, at - from);
        }
        at += 2;
    }
}

}  // namespace

// An '&' that does not start a valid reference is copied as it is.
std::string DecodeHtmlEntities(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '&') {
            if (const auto reference = Reference(text, i)) {
                decoded += reference->first;
                i += reference->second;
                continue;
            }
        }
        decoded += text[i++];
    }
    return decoded;
}

HtmlRefresh ParseRefreshContent(std::string_view content) {
    constexpr int kOneDay = 24 * 60 * 60;
    HtmlRefresh refresh;
    // The delay is the leading number, capped at one day, or 0 when there is none. For example,
    // "5; URL='next.htm'" gives delay 5 and url next.htm.
    refresh.delay = LeadingNumber(content, kOneDay).value_or(0);
    // Only "url" followed by optional blanks and '=' is accepted. The first such match is taken.
    for (std::size_t i = 0; i + 4 <= content.size(); ++i) {
        if (!EqualsIgnoringAsciiCase(content.substr(i, 3), "url")) continue;
        std::size_t j = i + 3;
        while (j < content.size() && IsBlank(content[j])) ++j;
        if (j >= content.size() || content[j] != '=') continue;
        std::string_view url = content.substr(j + 1);
        while (!url.empty() && IsBlank(url.front())) url.remove_prefix(1);
        while (!url.empty() && IsBlank(url.back())) url.remove_suffix(1);
        // Matching quotes are removed. A lone opening quote is dropped and the rest is kept.
        if (url.size() >= 2 && (url.front() == '"' || url.front() == '\'') &&
            url.back() == url.front()) {
            url = url.substr(1, url.size() - 2);
        } else if (!url.empty() && (url.front() == '"' || url.front() == '\'')) {
            url.remove_prefix(1);
        }
        refresh.url = std::string(url);
        break;
    }
    return refresh;
}

HtmlDocument ParseHtml(std::string_view html) {
    // Pages longer than kMaxHtmlBytes are cut, so an element open at the cut is closed by Finish.
    if (html.size() > kMaxHtmlBytes) html = html.substr(0, kMaxHtmlBytes);
    HtmlDocument document;
    Builder builder(document);
    std::size_t i = 0;
    while (i < html.size()) {
        const std::size_t open = html.find('<', i);
        if (open == std::string_view::npos) {
            builder.Text(html.substr(i));
            break;
        }
        if (open > i) builder.Text(html.substr(i, open - i));
        i = open;
        if (html.compare(i, 4, "<!--") == 0) {
            const std::size_t close = html.find("-->", i + 4);
            // An unclosed comment hides the rest of the page.
            i = close == std::string_view::npos ? html.size() : close + 3;
            continue;
        }
        const char next = i + 1 < html.size() ? html[i + 1] : '\0';
        if (next == '!' || next == '?') {  // doctype, processing instruction
            const std::size_t close = html.find('>', i);
            i = close == std::string_view::npos ? html.size() : close + 1;
            continue;
        }
        // Only a letter or '/' after '<' starts a tag; otherwise the '<' is shown as text.
        if (!IsAsciiLetter(next) && next != '/') {  // a lone "<" is text
            builder.Text(html.substr(i, 1));
            ++i;
            continue;
        }
        std::size_t end = i;
        const Tag tag = ReadTag(html, i, end);
        i = end;
        if (tag.name.empty()) continue;
        // Start tags of these elements never reach the Builder. Their content is skipped, except
        // the first title, which is kept, and textarea, which is shown.
        if (!tag.closing && IsOneOf(tag.name, {"script", "style", "title", "textarea"})) {
            const std::string_view raw = RawContent(html, i, tag.name, i);
            if (tag.name == "title" && document.title.empty()) {
                std::string title;
                bool blank = false;
                // Blanks are collapsed to one space and dropped at both ends, so "  A \n B "
                // becomes "A B". The title is cut at kMaxHtmlAttribute characters.
                for (const char c : DecodeHtmlEntities(raw)) {
                    if (IsBlank(c)) {
                        blank = !title.empty();
                        continue;
                    }
                    if (blank) title += ' ';
                    blank = false;
                    title += c;
                    if (title.size() >= kMaxHtmlAttribute) break;
                }
                document.title = std::move(title);
            } else if (tag.name == "textarea") {
                builder.Text(raw);
            }
            continue;
        }
        if (tag.closing)
            builder.End(tag);
        else
            builder.Start(tag);
    }
    // Flushes the open block and row into the document.
    builder.Finish();
    return document;
}

void LoadHtmlImages(HtmlDocument& document,
                    const std::function<std::optional<std::string>(const std::string&)>& read) {
    // All the pictures of a page together keep to the pixels of one largest picture.
    std::uint64_t pixels_left = kMaxPicturePixels;
    for (HtmlImage& image : document.images) {
        if (image.source.empty()) continue;
        const std::optional<std::string> bytes = read(image.source);
        // A source that cannot be read, or yields fewer than 4 bytes, is left without a picture.
        if (!bytes || bytes->size() < 4) continue;
        const std::span<const std::uint8_t> file(
            reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
        PictureDecode decoded;
        // The format is chosen from the file's leading signature bytes. Other formats are skipped.
        if (bytes->compare(0, 4, "\x89PNG") == 0)
            decoded = DecodePng(file);
        else if (bytes->compare(0, 3, "\xFF\xD8\xFF") == 0)
            decoded = DecodeJpeg(file);
        else if (bytes->compare(0, 2, "BM") == 0)
            decoded = DecodeBmp(file);
        else
            continue;
        // A failed decode or an empty picture leaves the image with its alt text and sizes only.
        if (!decoded.ok() || decoded.picture.width <= 0 || decoded.picture.height <= 0) continue;
        const std::uint64_t pixels =
            std::uint64_t(decoded.picture.width) * std::uint64_t(decoded.picture.height);
        if (pixels > pixels_left) continue;
        pixels_left -= pixels;
        image.picture = std::move(decoded.picture);
    }
}
