// The HTML viewer's own reading of pages (parser, layout with a fixed-width fake measure), the
// decisions on its links and refreshes, and the handlers that preparation attaches to it, over
// the control model and a recording screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bmp_files.h"
#include "dialog_fixture.h"
#include "html_document.h"
#include "html_layout.h"
#include "html_links.h"

namespace {

using dialogtest::DialogBench;
using dialogtest::kFolder;
using K = ControlKind;

// The blocks as lines: "p: ", "h: ", "pre: ", "hr", "li<indent> <marker or *>: ",
// "row<table>[+]: cell | cell" ("+": framed); a styled run as {flags:text} with b, i, u, m
// (monospace), s<size>, c<rrggbb>, a<link>; a break "/", an image [img<n>].
std::string Runs(const HtmlInlines& runs) {
    std::string out;
    for (const HtmlInline& run : runs) {
        if (run.kind == HtmlInlineKind::kBreak) {
            out += "/";
            continue;
        }
        if (run.kind == HtmlInlineKind::kImage) {
            out += "[img" + std::to_string(run.image) + "]";
            continue;
        }
        std::string flags;
        const HtmlStyle& s = run.style;
        if (s.bold) flags += "b";
        if (s.italic) flags += "i";
        if (s.underline) flags += "u";
        if (s.monospace) flags += "m";
        if (s.size != 3) flags += "s" + std::to_string(s.size);
        if (s.color) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%06x", static_cast<unsigned>(*s.color));
            flags += std::string("c") + hex;
        }
        if (s.link >= 0) flags += "a" + std::to_string(s.link);
        out += flags.empty() ? run.text : "{" + flags + ":" + run.text + "}";
    }
    return out;
}

std::vector<std::string> Describe(const HtmlDocument& document) {
    std::vector<std::string> lines;
    for (const HtmlBlock& block : document.blocks) {
        switch (block.kind) {
            case HtmlBlockKind::kParagraph:
                lines.push_back("p: " + Runs(block.content));
                break;
            case HtmlBlockKind::kHeading:
                lines.push_back("h: " + Runs(block.content));
                break;
            case HtmlBlockKind::kPre:
                lines.push_back("pre: " + Runs(block.content));
                break;
            case HtmlBlockKind::kRule:
                lines.push_back("hr");
                break;
            case HtmlBlockKind::kListItem:
                lines.push_back("li" + std::to_string(block.indent) + " " +
                                (block.marker.empty() ? "*" : block.marker) + ": " +
                                Runs(block.content));
                break;
            case HtmlBlockKind::kTableRow: {
                std::string row =
                    "row" + std::to_string(block.table) + (block.table_border ? "+" : "") + ":";
                for (std::size_t i = 0; i < block.cells.size(); ++i) {
                    row += (i == 0 ? " " : " | ") + Runs(block.cells[i]);
                }
                lines.push_back(row);
                break;
            }
        }
    }
    return lines;
}

struct ParseCase {
    const char* name;
    const char* html;
    std::vector<std::string> blocks;
};

TEST(HtmlParse, BlocksAndStyles) {
    const ParseCase cases[] = {
        {"blanks collapse", "<p>Hello   <b>big</b>\n world</p>", {"p: Hello {b:big} world"}},
        {"unclosed tags", "<b>bold <i>both", {"p: {b:bold }{bi:both}"}},
        {"misnested end closes what is inside", "<b>x<i>y</b>z</i>", {"p: {b:x}{bi:y}z"}},
        {"entities",
         "&lt;a&gt; &amp; &copy; &#65;&#x42; &bogus; &#0; &euro;",
         {"p: <a> & \xA9 AB &bogus; ? \x80"}},
        {"heading then paragraph", "<h1>Title</h1><p>text", {"h: {bs6:Title}", "p: text"}},
        {"lists nest and count",
         "<ul><li>one<li>two<ol start=3><li>a<li>b</ol></ul>",
         {"li1 *: one", "li1 *: two", "li2 3.: a", "li2 4.: b"}},
        {"pre keeps blanks", "<pre>\n a  b\n\tc</pre>after", {"pre: {m: a  b\n\tc}", "p: after"}},
        {"table rows and cells",
         "<table border=1><tr><th>a<td><i>b</i></tr><tr><td>c</table>",
         {"row0+: {b:a} | {i:b}", "row0+: c"}},
        {"script and style skipped",
         "<script>document.write('<p>x</p>')</script><style>p { }</style>shown",
         {"p: shown"}},
        {"font colour and size",
         "<font color=\"#FF0000\" size=+2>red</font> <font color=navy size=1>n</font>",
         {"p: {s5cff0000:red} {s1c000080:n}"}},
        {"link and image",
         "<a href=\"x.htm\">go <img src=a.png alt=\"A pic\"></a>",
         {"p: {a0:go }[img0]"}},
        {"break", "a<br>b<br/>", {"p: a/b"}},
        {"comments and doctype", "<!DOCTYPE html><!-- <b> -->x<?xml ?>", {"p: x"}},
        {"a lone less-than is text", "a < b", {"p: a < b"}},
        {"rule", "a<hr>b", {"p: a", "hr", "p: b"}},
        {"unterminated tag at the end", "text<a href=\"x", {"p: text"}},
    };
    for (const ParseCase& c : cases) {
        const HtmlDocument document = ParseHtml(c.html);
        EXPECT_EQ(Describe(document), c.blocks) << c.name;
    }
}

TEST(HtmlParse, TitleRefreshLinksAndImages) {
    const HtmlDocument document = ParseHtml(
        "<html><head><TITLE> Welcome  to\n Setup &amp; more</TITLE>"
        "<META HTTP-EQUIV=\"Refresh\" CONTENT=\"2; url=next%2541.htm\"></head>"
        "<body><a href='page two.htm'>x</a><img src=\"logo.png\" width=40 alt=\"Logo\"></body>");
    EXPECT_EQ(document.title, "Welcome to Setup & more");
    ASSERT_TRUE(document.refresh);
    EXPECT_EQ(document.refresh->delay, 2);
    EXPECT_EQ(document.refresh->url, "next%2541.htm");
    EXPECT_EQ(document.links, std::vector<std::string>{"page two.htm"});
    ASSERT_EQ(document.images.size(), 1u);
    EXPECT_EQ(document.images[0].source, "logo.png");
    EXPECT_EQ(document.images[0].alt, "Logo");
    EXPECT_EQ(document.images[0].width, 40);
}

TEST(HtmlParse, RefreshContent) {
    struct Case {
        const char* content;
        std::int32_t delay;
        const char* url;
    };
    const Case cases[] = {
        {"2; url=next%2541.htm", 2, "next%2541.htm"},
        {"0;URL='a b.htm'", 0, "a b.htm"},
        {"5", 5, ""},
        {" x; Url = b.htm ", 0, "b.htm"},
        {"99999999999999; url=c.htm", 86400, "c.htm"},
    };
    for (const Case& c : cases) {
        const HtmlRefresh refresh = ParseRefreshContent(c.content);
        EXPECT_EQ(refresh.delay, c.delay) << c.content;
        EXPECT_EQ(refresh.url, c.url) << c.content;
    }
}

TEST(HtmlParse, HostilePagesAreBounded) {
    // Nesting far beyond the bound: the text is all there; the style stays that of the bound.
    std::string deep;
    for (int i = 0; i < 10000; ++i) deep += "<b><i><font size=+1>";
    deep += "deep";
    HtmlDocument document = ParseHtml(deep);
    ASSERT_EQ(document.blocks.size(), 1u);
    EXPECT_EQ(document.blocks[0].content.back().text, "deep");

    // Lists nested without end are indented no further than the bound.
    std::string lists;
    for (int i = 0; i < 5000; ++i) lists += "<ul><li>x";
    document = ParseHtml(lists);
    for (const HtmlBlock& block : document.blocks) {
        EXPECT_LE(block.indent, static_cast<int>(kMaxHtmlListDepth));
    }

    // A huge attribute keeps its first characters; a tag left open swallows the rest.
    const std::string huge = "<a href=\"" + std::string(1 << 20, 'h') + "\">x</a><img src=\"";
    document = ParseHtml(huge);
    ASSERT_EQ(document.links.size(), 1u);
    EXPECT_EQ(document.links[0].size(), kMaxHtmlAttribute);

    // Many pictures: only the first ones are kept, the others show their alt text.
    std::string pictures;
    for (std::size_t i = 0; i < kMaxHtmlImages + 3; ++i) pictures += "<img src=p.png alt=P>";
    document = ParseHtml(pictures);
    EXPECT_EQ(document.images.size(), kMaxHtmlImages);
}

// Each character 6 pixels wide, lines 10 pixels high (scaled by the HTML size).
class FixedMeasure : public HtmlMeasure {
  public:
    int TextWidth(const HtmlStyle&, std::string_view text) override {
        return 6 * static_cast<int>(text.size());
    }
    int LineHeight(const HtmlStyle& style) override { return 10 * style.size / 3; }
};

std::string Boxes(const HtmlLayout& layout) {
    std::string out;
    for (const HtmlBox& box : layout.boxes) {
        const char* kind = box.kind == HtmlBoxKind::kText     ? "t"
                           : box.kind == HtmlBoxKind::kImage  ? "img"
                           : box.kind == HtmlBoxKind::kBullet ? "bullet"
                           : box.kind == HtmlBoxKind::kRule   ? "rule"
                                                              : "frame";
        out += std::string(kind) + "(" + std::to_string(box.x) + "," + std::to_string(box.y) + " " +
               std::to_string(box.width) + "x" + std::to_string(box.height) + ")" +
               (box.text.empty() ? "" : "'" + box.text + "'") + " ";
    }
    return out;
}

TEST(HtmlLayout, FlowsWrapsAndPlaces) {
    FixedMeasure measure;
    struct Case {
        const char* name;
        const char* html;
        int width;
        const char* boxes;
    };
    // Width 58: 42 pixels inside the margins, seven characters a line.
    const Case cases[] = {
        {"words wrap at the width", "aaa bbb ccc", 58, "t(8,8 42x10)'aaa bbb' t(8,18 18x10)'ccc' "},
        {"a word wider than the line stands alone", "aaaaaaaaaa b", 58,
         "t(8,8 60x10)'aaaaaaaaaa' t(8,18 6x10)'b' "},
        {"styles share a line, bottoms aligned", "a <font size=6>B</font>", 200,
         "t(8,18 6x10)'a' t(20,8 6x20)'B' "},
        {"paragraphs are apart", "<p>a<p>b", 200, "t(8,8 6x10)'a' t(8,23 6x10)'b' "},
        {"a bullet before an indented item", "<ul><li>a</ul>", 200,
         "t(32,8 6x10)'a' bullet(19,11 3x3) "},
        {"ordered items show their number", "<ol><li>a</ol>", 200,
         "t(32,8 6x10)'a' t(16,8 12x10)'1.' "},
        {"cells in equal columns, framed", "<table border><tr><td>a<td>b</table>", 216,
         "frame(8,8 100x18) frame(108,8 100x18) t(12,12 6x10)'a' t(112,12 6x10)'b' "},
        {"pre is not wrapped", "<pre>aaa bbb ccc\nd</pre>", 58,
         "t(8,8 66x10)'aaa bbb ccc' t(8,18 6x10)'d' "},
        {"centred", "<center>ab</center>", 216, "t(102,8 12x10)'ab' "},
        {"a missing picture shows its alt text", "<img src=none.png alt=\"No pic\">", 200,
         "t(8,8 36x10)'No pic' "},
    };
    for (const Case& c : cases) {
        const HtmlLayout layout = LayoutHtml(ParseHtml(c.html), c.width, measure);
        EXPECT_EQ(Boxes(layout), c.boxes) << c.name;
    }
}

TEST(HtmlLayout, PicturesLinksAndLimits) {
    FixedMeasure measure;
    HtmlDocument document =
        ParseHtml("<a href=\"go.htm\"><img src=wide.png></a> <a href=b.htm>b</a>");
    document.images[0].picture.format = PictureFormat::Png;
    document.images[0].picture.width = 200;
    document.images[0].picture.height = 100;
    // Wider than the page: scaled down to its width.
    const HtmlLayout layout = LayoutHtml(document, 108, measure);
    EXPECT_EQ(Boxes(layout), "img(8,8 92x46) t(8,54 6x10)'b' ");
    EXPECT_EQ(HtmlLinkAt(layout, 50, 30), 0);
    EXPECT_EQ(HtmlLinkAt(layout, 10, 60), 1);
    EXPECT_EQ(HtmlLinkAt(layout, 50, 60), -1);
    EXPECT_EQ(layout.height, 77);  // the last line, its paragraph gap, the margin

    // Any width, even none, lays out.
    for (const int width : {0, 1, -5}) {
        EXPECT_FALSE(
            LayoutHtml(ParseHtml("<table><tr><td>a<td>b</table><ul><li>x</ul>"), width, measure)
                .boxes.empty());
    }
    // A page of more words than the bound stops at the bound.
    // (At width 1 every word stands on its own line, a box each.)
    std::string words;
    for (std::size_t i = 0; i < kMaxHtmlBoxes + 10; ++i) words += "w ";
    EXPECT_EQ(LayoutHtml(ParseHtml(words), 1, measure).boxes.size(), kMaxHtmlBoxes);
}

// The pictures of a page together keep to the pixels of one largest picture: a second picture
// of 3000 x 3000 pixels after a first one shows its alt text.
TEST(HtmlLayout, PicturesShareOnePicturesPixels) {
    const std::string bmp = dialogtest::BmpFile(3000, 3000, 1, true);
    HtmlDocument document = ParseHtml("<img src=a.bmp alt=A> <img src=b.bmp alt=B>");
    LoadHtmlImages(document, [&](const std::string&) -> std::optional<std::string> { return bmp; });
    EXPECT_EQ(document.images[0].picture.width, 3000);
    EXPECT_TRUE(document.images[1].picture.empty());
}

// A BMP header claiming 60000 x 60000 pixels: refused by the decoder's caps before any pixel
// memory; the page shows the alt text.
TEST(HtmlLayout, AHugePictureShowsItsAltText) {
    const std::string bmp = dialogtest::BmpFile(60000, 60000, 24, false);
    HtmlDocument document =
        ParseHtml("<img src=\"huge.bmp\" alt=\"Huge\"> <img src=\"none.png\" alt=\"None\">");
    std::vector<std::string> asked;
    LoadHtmlImages(document, [&](const std::string& source) -> std::optional<std::string> {
        asked.push_back(source);
        if (source == "huge.bmp") return bmp;
        return std::nullopt;
    });
    EXPECT_EQ(asked, (std::vector<std::string>{"huge.bmp", "none.png"}));
    EXPECT_TRUE(document.images[0].picture.empty());
    FixedMeasure measure;
    EXPECT_EQ(Boxes(LayoutHtml(document, 200, measure)), "t(8,8 24x10)'Huge' t(38,8 24x10)'None' ");
}

// ---- Link decisions ----

TEST(HtmlLinks, EscapesAreDecodedAgainAndAgain) {
    const std::pair<const char*, const char*> cases[] = {
        {"next%2541.htm", "nextA.htm"},  // %25 gives "%", which starts %41
        {"%41", "%41"},                  // the first "%" stands first: nothing decoded
        {"a%4", "a%4"},                  // fewer than two characters after it
        {"a%zz%41", "a%zz%41"},          // the first "%" is no escape: none after it either
        {"a%2525", "a%"},                // %25 twice, then nothing after the "%"
        {"my%20setup.exe", "my setup.exe"},
    };
    for (const auto& [text, decoded] : cases)
        EXPECT_EQ(DecodeEscapesRepeatedly(text), decoded) << text;
}

TEST(HtmlLinks, FileNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"file:///C|/Program%20Files/x.htm", "C:\\Program Files\\x.htm"},
        {"FiLe:///a/b.htm", "a\\b.htm"},
        {"file://host/x.htm", "host\\x.htm"},
        {"a|b.htm", "a|b.htm"},  // no "/": nothing replaced
        {"dir/next%2541.htm", "dir\\nextA.htm"},
    };
    for (const auto& [target, name] : cases) EXPECT_EQ(LinkFileName(target), name) << target;

    const std::pair<const char*, bool> inside[] = {
        {"next.htm", true},    {"sub\\a.htm", true},       {".\\a.htm", true},
        {"a..b.htm", true},    {"..\\x.htm", false},       {"sub\\..\\..\\x.htm", false},
        {"C:\\x.htm", false},  {"\\x.htm", false},         {"\\\\server\\share\\x.htm", false},
        {"...\\x.htm", false}, {"sub\\.. \\x.htm", false}, {"", false},
    };
    for (const auto& [name, stays] : inside) EXPECT_EQ(StaysInsideFolder(name), stays) << name;
}

TEST(HtmlLinks, HotSpotDecisions) {
    using A = HotSpotDecision::Action;
    struct Case {
        std::string link;
        A action;
        std::string path;
        std::string parameters;
    };
    const std::string base = "C:\\My Pages\\";
    const std::string long_exe = std::string(252, 'a') + ".exe";  // ".exe" beyond 255 characters
    const Case cases[] = {
        {"setup.exe /s", A::kStartProgram, base + "setup.exe", "/s"},
        {"setup.exe /s /v\"x y\"", A::kStartProgram, base + "setup.exe", "/s /v\"x y\""},
        {"tools\\run.EXE?mode=1", A::kStartProgram, base + "tools\\run.EXE", "mode=1"},
        {"D:\\sounds\\ding.Wav", A::kPlaySound, "D:\\sounds\\ding.Wav", ""},
        {"file:///C|/Program%20Files/app/setup.exe /q", A::kStartProgram,
         "C:\\Program Files\\app\\setup.exe", "/q"},
        {":odd.exe", A::kStartProgram, base + ":odd.exe", ""},
        {"HTTP://example.com/setup.exe", A::kOpenInShell, "HTTP://example.com/setup.exe", ""},
        {"mailto:someone@example.com", A::kOpenInShell, "mailto:someone@example.com", ""},
        {"https://example.com/", A::kLeaveToViewer, "", ""},
        {"next.htm", A::kLeaveToViewer, base + "next.htm", ""},
        {long_exe, A::kLeaveToViewer, base + long_exe.substr(0, 255), ""},
    };
    for (const Case& c : cases) {
        const HotSpotDecision decision = DecideHotSpot(c.link, base);
        EXPECT_EQ(decision.action, c.action) << c.link;
        EXPECT_EQ(decision.path, c.path) << c.link;
        EXPECT_EQ(decision.parameters, c.parameters) << c.link;
    }
    EXPECT_EQ(ViewerPagePath("two.html#part", base), base + "two.html");
    EXPECT_EQ(ViewerPagePath("file:///D|/x.htm?a", base), "D:\\x.htm");
    EXPECT_EQ(ViewerPagePath("notes.txt", base), "");
    EXPECT_EQ(ViewerPagePath("http://x/a.htm", base), "");
    EXPECT_EQ(LocalSourcePath("img/logo.png", base), base + "img\\logo.png");
    EXPECT_EQ(LocalSourcePath("http://x/logo.png", base), "");
    EXPECT_EQ(LocalSourcePath("logo.png", ""), "");
    EXPECT_EQ(LocalSourcePath("D:\\logo.png", ""), "D:\\logo.png");
}

// ---- The handlers, over the model ----

class HtmlHandlers : public testing::Test {
  protected:
    HtmlHandlers() {
        bench.files.AddFile(kFolder + "\\index.htm", "<title>Start</title>");
        bench.files.AddFile(kFolder + "\\nextA.htm", "<title>Next page</title><p>two");
        bench.files.AddFile("C:\\outside.htm", "<title>Outside</title>");
        page = &bench.Build("1", "Html.dfm", {{K::kHTMLViewer, "htmlLite1", {{"Tag", "1"}}}});
        bench.runtime->PrepareDialog("1");
        viewer = &bench.Control(*page, "htmlLite1");
        bench.screen.calls.clear();
    }

    bool Click(const std::string& link) {
        viewer->HtmlEvent() = {link, 0, false};
        viewer->Raise(ControlEvent::kHotSpotClick);
        return viewer->HtmlEvent().handled;
    }
    void Refresh(const std::string& target, std::int32_t delay) {
        viewer->HtmlEvent() = {target, delay, false};
        viewer->Raise(ControlEvent::kMetaRefresh);
    }

    DialogBench bench;
    TPoolTemplate* page = nullptr;
    DialogControl* viewer = nullptr;
};

TEST_F(HtmlHandlers, PreparationAttachesThemAndLinksStartWhatTheyName) {
    ASSERT_NE(viewer->Handler(ControlEvent::kHotSpotClick), nullptr);
    EXPECT_EQ(viewer->Handler(ControlEvent::kHotSpotClick)->name, "htmlLite1HotSpotClick");
    EXPECT_EQ(viewer->Handler(ControlEvent::kMetaRefresh)->name, "htmlLite1MetaRefresh");
    EXPECT_EQ(viewer->DocumentFile(), kFolder + "\\index.htm");

    EXPECT_TRUE(Click("setup.exe /s"));
    EXPECT_TRUE(Click("chime.wav"));
    EXPECT_TRUE(Click("HTTP://example.com"));
    EXPECT_FALSE(Click("nextA.htm"));
    EXPECT_EQ(bench.screen.calls, (std::vector<std::string>{"start " + kFolder + "\\setup.exe | /s",
                                                            "sound " + kFolder + "\\chime.wav",
                                                            "open HTTP://example.com"}));
}

TEST_F(HtmlHandlers, MetaRefreshLoadsTheTargetWhenTheTimerElapses) {
    Refresh("next%2541.htm", 2);
    EXPECT_EQ(bench.screen.calls, std::vector<std::string>{"page timer 2000 on"});
    EXPECT_TRUE(page->page_timer.enabled);
    EXPECT_EQ(viewer->DocumentFile(), kFolder + "\\index.htm");  // not before the timer
    page->MetaTimerTimer();
    EXPECT_FALSE(page->page_timer.enabled);
    EXPECT_EQ(viewer->DocumentFile(), kFolder + "\\nextA.htm");
    EXPECT_EQ(page->Form().Text(), "Next page");
}

TEST_F(HtmlHandlers, MetaRefreshIsDroppedWhenThePageChangedMeanwhile) {
    const std::string caption = page->Form().Text();
    Refresh("nextA.htm", 1);
    viewer->ShowDocumentFile(kFolder + "\\other.htm");
    page->MetaTimerTimer();
    EXPECT_EQ(viewer->DocumentFile(), kFolder + "\\other.htm");
    EXPECT_EQ(page->Form().Text(), caption);
}

TEST_F(HtmlHandlers, MetaRefreshTargetsThatAreMissingOrOutsideAreRefused) {
    Refresh("missing.htm", 1);
    Refresh("", 1);  // the page itself: the folder, which is no file
    EXPECT_TRUE(bench.screen.calls.empty());
    for (const char* outside : {"..\\outside.htm", "../outside.htm", "file:///C|/outside.htm",
                                "sub/%2E%2E/%2E%2E/outside.htm"}) {
        bench.screen.calls.clear();
        Refresh(outside, 1);
        ASSERT_EQ(bench.screen.calls.size(), 1u) << outside;
        EXPECT_EQ(bench.screen.calls[0].rfind("diagnostic meta refresh to ", 0), 0u) << outside;
        EXPECT_FALSE(page->page_timer.enabled) << outside;
    }
}

}  // namespace
