// Fuzz target of the HTML viewer's reading of pages: any bytes parse into a page, every picture
// source is read as the same bytes (through the picture decoders), the page lays out at a width
// from the first byte with a fixed-width measure, and the links and the refresh target go
// through the link decisions. The layout keeps to its bounds and every box and link refers to
// something of the page.
//
// Built as a libFuzzer program with QOR_LIBFUZZER, otherwise run by fuzz_driver over the seeds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "html_document.h"
#include "html_layout.h"
#include "html_links.h"

namespace {

class FixedMeasure : public HtmlMeasure {
  public:
    int TextWidth(const HtmlStyle& style, std::string_view text) override {
        return static_cast<int>(text.size()) * (style.monospace ? 7 : 6) * style.size / 3;
    }
    int LineHeight(const HtmlStyle& style) override { return 4 * style.size; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    HtmlDocument document = ParseHtml(bytes);
    LoadHtmlImages(document, [&](const std::string&) -> std::optional<std::string> {
        return std::string(bytes);
    });
    FixedMeasure measure;
    const int width = size > 0 ? static_cast<int>(data[0]) * 4 - 64 : 300;
    const HtmlLayout layout = LayoutHtml(document, width, measure);
    if (layout.boxes.size() > kMaxHtmlBoxes) std::abort();
    std::size_t hit_tests = 0;
    for (const HtmlBox& box : layout.boxes) {
        if (box.style.link >= static_cast<int>(document.links.size())) std::abort();
        if (box.kind == HtmlBoxKind::kImage &&
            (box.image < 0 || box.image >= static_cast<int>(document.images.size()) ||
             document.images[static_cast<std::size_t>(box.image)].picture.empty())) {
            std::abort();
        }
        // A hit test walks every box: a few are enough.
        if (hit_tests++ < 16 &&
            HtmlLinkAt(layout, box.x, box.y) >= static_cast<int>(document.links.size())) {
            std::abort();
        }
    }
    if (document.images.size() > kMaxHtmlImages) std::abort();
    for (const std::string& link : document.links) {
        if (link.size() > kMaxHtmlAttribute) std::abort();
        const HotSpotDecision decision = DecideHotSpot(link, "C:\\pages\\");
        if (decision.action == HotSpotDecision::Action::kStartProgram &&
            decision.path.size() > kMaxLinkLength + 10) {
            std::abort();
        }
        (void)ViewerPagePath(link, "C:\\pages\\");
    }
    if (document.refresh) {
        const std::string name = LinkFileName(document.refresh->url);
        if (StaysInsideFolder(name) &&
            (name.find("..\\") == 0 || name.find(':') != std::string::npos)) {
            std::abort();
        }
    }
    return 0;
}
