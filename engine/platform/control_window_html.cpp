/*
 * Draws a parsed HTML page in a window class of its own, scrolls it vertically and turns clicks on
 * links into control events. Each window's state is an HtmlView held in a map keyed by the window
 * handle; it is made on first use and erased on WM_NCDESTROY. ShowHtmlDocument reads the page from
 * a file or from the control's text, loads its pictures and resets the view. Relayout then lays
 * the page out through GdiMeasure, which measures text in the fonts cached by FontFor, and Paint
 * draws the laid-out boxes off screen. A page with a refresh instruction posts kRefreshMessage
 * tagged with the view's generation, so the event is raised later, and only if no newer page has
 * replaced it.
 */
#include "control_window_html.h"

#include <windowsx.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "control_window.h"
#include "diagnostics.h"
#include "file_system.h"
#include "html_document.h"
#include "html_layout.h"
#include "html_links.h"
#include "picture_bitmap.h"

namespace {

// Private message whose wParam carries the generation of the page that posted it.
constexpr UINT kRefreshMessage = WM_APP + 0x39;
// Picture files over 32 MiB (32 << 20 bytes) are not read.
constexpr std::uint64_t kPictureFileLimit = std::uint64_t{32} << 20;
constexpr COLORREF kLinkColor = RGB(0, 0, 238);
// HTML font sizes 1 to 7 as percentages of the normal text's height.
constexpr int kSizePercent[] = {63, 82, 100, 113, 150, 200, 300};

struct HtmlView {
    HtmlDocument document;
    HtmlLayout layout;
    // The client width the layout was made for; -1 means none yet, so the next Relayout always
    // lays out.
    int laid_width = -1;
    int scroll = 0;
    // Index of the link under the mouse, or -1; it chooses between the hand and the arrow cursor.
    int hot_link = -1;
    // Index of the link under the mouse at button down, or -1; a link is followed only when the
    // button goes up over the same link.
    int pressed_link = -1;
    WPARAM generation = 0;  // counts the documents shown: a stale refresh is ignored
    std::string folder;     // the page's folder, with a trailing backslash
    // Fonts keyed by the bit key FontFor builds; the view owns them and deletes them when it goes
    // or when a new page is shown.
    std::map<int, HFONT> fonts;
    // Bitmaps of the document's images by image index, made on first paint.
    std::map<int, PictureBitmap> pictures;

    ~HtmlView() {
        for (const auto& [key, font] : fonts) DeleteObject(font);
    }
};

// The views by window; windows live on the main thread only.
std::map<HWND, std::unique_ptr<HtmlView>>& Views() {
    // Built on the first call and kept for the process.
    static std::map<HWND, std::unique_ptr<HtmlView>> views;
    return views;
}

// operator[] inserts an empty entry, so any message can use a view even before a page was shown.
HtmlView& ViewOf(HWND window) {
    std::unique_ptr<HtmlView>& view = Views()[window];
    if (!view) view = std::make_unique<HtmlView>();
    return *view;
}

// The key packs bold, italic, underline and monospace into bits 0 to 3 and the size from bit 4; a
// bold size-3 link gives 1 | 4 | (3 << 4) = 53. The height is the base font's scaled by
// kSizePercent: -12 at size 5 becomes MulDiv(-12, 150, 100) = -18.
HFONT FontFor(HWND window, HtmlView& view, const HtmlStyle& style) {
    // Links are always underlined, whatever the style says.
    const bool underline = style.underline || style.link >= 0;
    // Keeps kSizePercent[size - 1] within the table for any size the parser produced.
    const int size = std::clamp(style.size, 1, 7);
    const int key = (style.bold ? 1 : 0) | (style.italic ? 2 : 0) | (underline ? 4 : 0) |
                    (style.monospace ? 8 : 0) | (size << 4);
    if (const auto found = view.fonts.find(key); found != view.fonts.end()) return found->second;
    LOGFONTA font{};
    WindowedControl* control = WindowedControl::FromWindow(window);
    HFONT base =
        control != nullptr ? control->Font() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // When the base handle yields no LOGFONT, the stock GUI font's description is used instead.
    if (GetObjectA(base, sizeof font, &font) == 0) {
        GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    }
    // A height of 0 means a default size and would stay 0 when scaled, so a concrete 12-pixel
    // character height is used.
    if (font.lfHeight == 0) font.lfHeight = -12;
    font.lfHeight = MulDiv(font.lfHeight, kSizePercent[size - 1], 100);
    font.lfWidth = 0;
    if (style.bold) font.lfWeight = FW_BOLD;
    if (style.italic) font.lfItalic = TRUE;
    if (underline) font.lfUnderline = TRUE;
    if (style.monospace) {
        lstrcpynA(font.lfFaceName, "Courier New", LF_FACESIZE);
        font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    }
    HFONT made = CreateFontIndirectA(&font);
    // The stock font is cached too, so a failed creation is not retried on every call.
    if (made == nullptr) made = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    view.fonts[key] = made;
    return made;
}

// Measures through the window's own DC for the measurer's lifetime; copying is deleted because two
// copies would release the same DC.
class GdiMeasure : public HtmlMeasure {
  public:
    GdiMeasure(HWND window, HtmlView& view) : window_(window), view_(view), dc_(GetDC(window)) {}
    ~GdiMeasure() override {
        if (old_ != nullptr) SelectObject(dc_, old_);
        ReleaseDC(window_, dc_);
    }
    GdiMeasure(const GdiMeasure&) = delete;
    GdiMeasure& operator=(const GdiMeasure&) = delete;

    int TextWidth(const HtmlStyle& style, std::string_view text) override {
        Select(style);
        SIZE size{};
        // The count is capped so the cast to int cannot overflow on a very long run.
        GetTextExtentPoint32A(dc_, text.data(),
                              static_cast<int>(std::min<std::size_t>(text.size(), 32767)), &size);
        return size.cx;
    }
    int LineHeight(const HtmlStyle& style) override {
        Select(style);
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc_, &metrics);
        // At least 1, so a line-sized scroll always moves.
        return std::max<int>(metrics.tmHeight + metrics.tmExternalLeading, 1);
    }

  private:
    // Only the first font replaced is kept, which is the DC's original; the destructor puts it
    // back.
    void Select(const HtmlStyle& style) {
        HGDIOBJ previous = SelectObject(dc_, FontFor(window_, view_, style));
        if (old_ == nullptr) old_ = previous;
    }

    HWND window_;
    HtmlView& view_;
    HDC dc_;
    HGDIOBJ old_ = nullptr;
};

// The client rectangle's top is 0, so its bottom is the visible height.
int PageHeight(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client.bottom;
}

// Clamps the scroll to 0..height - page: a 500-pixel layout in a 200-pixel page allows 0 to 300,
// and a layout shorter than the page allows only 0. With nMax = height - 1 and nPage = page the
// scroll bar gets the same range, and SIF_DISABLENOSCROLL keeps it visible but disabled when
// everything fits.
void ShowScrollRange(HWND window, HtmlView& view) {
    const int page = PageHeight(window);
    view.scroll = std::clamp(view.scroll, 0, std::max(view.layout.height - page, 0));
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = std::max(view.layout.height - 1, 0);
    info.nPage = static_cast<UINT>(std::max(page, 0));
    info.nPos = view.scroll;
    SetScrollInfo(window, SB_VERT, &info, TRUE);
}

void Relayout(HWND window, HtmlView& view) {
    RECT client{};
    GetClientRect(window, &client);
    // Only a width change alters the wrapping, so the same width keeps the layout.
    if (client.right == view.laid_width) return;
    GdiMeasure measure(window, view);
    view.layout = LayoutHtml(view.document, client.right, measure);
    view.laid_width = client.right;
    ShowScrollRange(window, view);
}

// ShowScrollRange clamps the new position, so the repaint happens only when the clamped value
// differs.
void ScrollTo(HWND window, HtmlView& view, int position) {
    const int previous = view.scroll;
    view.scroll = position;
    ShowScrollRange(window, view);
    if (view.scroll != previous) InvalidateRect(window, nullptr, FALSE);
}

COLORREF StyleColor(const HtmlStyle& style, COLORREF text) {
    if (style.color) {
        // The colour is packed as 0xRRGGBB; 0xFF8000 becomes RGB(255, 128, 0).
        const std::uint32_t c = *style.color;
        return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    }
    return style.link >= 0 ? kLinkColor : text;
}

void Paint(HWND window, HtmlView& view, HDC target) {
    // Lays out first, so a width change since the last layout is painted correctly.
    Relayout(window, view);
    RECT client{};
    GetClientRect(window, &client);
    // Drawn off screen first, so scrolling does not flicker.
    HDC dc = CreateCompatibleDC(target);
    HBITMAP canvas = CreateCompatibleBitmap(target, std::max<int>(client.right, 1),
                                            std::max<int>(client.bottom, 1));
    HGDIOBJ old_canvas = SelectObject(dc, canvas);
    const COLORREF background = GetSysColor(COLOR_WINDOW);
    WindowedControl* control = WindowedControl::FromWindow(window);
    const COLORREF text = control != nullptr ? control->TextColor() : GetSysColor(COLOR_WINDOWTEXT);
    SetBkColor(dc, background);
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old_font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    // The visible band in document coordinates; boxes wholly outside it are skipped.
    const int top = view.scroll, bottom = view.scroll + client.bottom;
    for (const HtmlBox& box : view.layout.boxes) {
        if (box.y + box.height < top || box.y > bottom) continue;
        const int y = box.y - view.scroll;
        switch (box.kind) {
            case HtmlBoxKind::kText:
                SelectObject(dc, FontFor(window, view, box.style));
                SetTextColor(dc, StyleColor(box.style, text));
                TextOutA(dc, box.x, y, box.text.data(),
                         static_cast<int>(std::min<std::size_t>(box.text.size(), 32767)));
                break;
            case HtmlBoxKind::kImage: {
                // box.image indexes the document's images, and the bitmap cache uses the same
                // index.
                const HtmlImage& image = view.document.images[static_cast<std::size_t>(box.image)];
                PictureBitmap& bitmap = view.pictures[box.image];
                if (bitmap.get() == nullptr)
                    bitmap = CreateBlendedBitmap(image.picture, background);
                // A picture that could not be converted is left out; the entry stays empty, so the
                // next paint tries again.
                if (bitmap.get() == nullptr) break;
                HDC source = CreateCompatibleDC(dc);
                HGDIOBJ old = SelectObject(source, bitmap.get());
                SetStretchBltMode(dc, HALFTONE);
                // The whole picture is stretched to the box's size.
                StretchBlt(dc, box.x, y, box.width, box.height, source, 0, 0, image.picture.width,
                           image.picture.height, SRCCOPY);
                SelectObject(source, old);
                DeleteDC(source);
                // A picture inside a link gets a frame in the link's colour.
                if (box.style.link >= 0) {
                    HBRUSH frame = CreateSolidBrush(StyleColor(box.style, text));
                    RECT rect{box.x, y, box.x + box.width, y + box.height};
                    FrameRect(dc, &rect, frame);
                    DeleteObject(frame);
                }
                break;
            }
            case HtmlBoxKind::kBullet: {
                HBRUSH brush = CreateSolidBrush(text);
                HGDIOBJ old_brush = SelectObject(dc, brush);
                HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
                // Ellipse leaves out the right and bottom edges, hence the + 1.
                Ellipse(dc, box.x, y, box.x + box.width + 1, y + box.height + 1);
                SelectObject(dc, old_pen);
                SelectObject(dc, old_brush);
                DeleteObject(brush);
                break;
            }
            case HtmlBoxKind::kRule: {
                RECT rect{box.x, y, box.x + box.width, y + box.height};
                DrawEdge(dc, &rect, EDGE_ETCHED, BF_TOP);
                break;
            }
            case HtmlBoxKind::kFrame: {
                RECT rect{box.x, y, box.x + box.width, y + box.height};
                FrameRect(dc, &rect, GetSysColorBrush(COLOR_BTNSHADOW));
                break;
            }
        }
    }
    // The original font goes back before the DC is deleted.
    SelectObject(dc, old_font);
    BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(dc, old_canvas);
    DeleteObject(canvas);
    DeleteDC(dc);
}

int LinkAtPoint(HWND window, HtmlView& view, LPARAM lparam) {
    Relayout(window, view);
    // The mouse point is in client coordinates; adding the scroll turns it into document
    // coordinates.
    return HtmlLinkAt(view.layout, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam) + view.scroll);
}

// A click on a link: the hot-spot event first; a local page that no handler took opens here.
void FollowLink(HWND window, HtmlView& view, int link) {
    auto* control = WindowedControl::FromWindow(window);
    if (control == nullptr || link < 0 ||
        static_cast<std::size_t>(link) >= view.document.links.size()) {
        return;
    }
    // href and folder are copied because the raised event may show another page, which replaces
    // the view's document and folder.
    const std::string href = view.document.links[static_cast<std::size_t>(link)];
    const std::string folder = view.folder;
    DialogControl::HtmlEventData& event = control->HtmlEvent();
    event.target = href;
    event.delay = 0;
    event.handled = false;
    control->Raise(ControlEvent::kHotSpotClick);
    // The event data is read again after the handlers ran, since they mark it handled.
    if (control->HtmlEvent().handled) return;
    // An empty result means the href names no local page, and nothing more happens.
    const std::string page = ViewerPagePath(href, folder);
    if (page.empty()) return;
    const DWORD attributes = GetFileAttributesA(page.c_str());
    // Only an existing file is opened; a missing path or a folder is ignored.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return;
    control->ShowDocumentFile(page);
}

LRESULT CALLBACK HtmlViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_NCDESTROY:
            // Last message a window gets; erasing the entry destroys the view and its fonts.
            Views().erase(window);
            break;
        case WM_ERASEBKGND:
            return TRUE;  // WM_PAINT fills the whole client area
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            HDC dc = BeginPaint(window, &paint);
            Paint(window, ViewOf(window), dc);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_SIZE: {
            HtmlView& view = ViewOf(window);
            // Relayout redoes the scroll range only on a width change, but the page height changes
            // too, so the range is always set again here.
            Relayout(window, view);
            ShowScrollRange(window, view);
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        }
        case WM_VSCROLL: {
            HtmlView& view = ViewOf(window);
            GdiMeasure measure(window, view);
            const int line = measure.LineHeight(HtmlStyle{});
            // A page leaves one line of overlap: 300 pixels of client with 15-pixel lines scroll
            // 285; it is never less than one line.
            const int page = std::max(PageHeight(window) - line, line);
            SCROLLINFO info{};
            info.cbSize = sizeof info;
            // SIF_TRACKPOS gives the full thumb position instead of the 16-bit one in wParam.
            info.fMask = SIF_TRACKPOS;
            GetScrollInfo(window, SB_VERT, &info);
            int position = view.scroll;
            switch (LOWORD(wparam)) {
                case SB_LINEUP:
                    position -= line;
                    break;
                case SB_LINEDOWN:
                    position += line;
                    break;
                case SB_PAGEUP:
                    position -= page;
                    break;
                case SB_PAGEDOWN:
                    position += page;
                    break;
                case SB_TOP:
                    position = 0;
                    break;
                case SB_BOTTOM:
                    // Deliberately past the end; ScrollTo clamps it to height - page.
                    position = view.layout.height;
                    break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION:
                    position = info.nTrackPos;
                    break;
                default:
                    break;
            }
            ScrollTo(window, view, position);
            return 0;
        }
        case WM_MOUSEWHEEL: {
            HtmlView& view = ViewOf(window);
            GdiMeasure measure(window, view);
            // One notch up (delta 120) gives -3 lines, one notch down +3; partial deltas truncate,
            // so 40 gives -1.
            const int lines = -GET_WHEEL_DELTA_WPARAM(wparam) * 3 / WHEEL_DELTA;
            ScrollTo(window, view, view.scroll + lines * measure.LineHeight(HtmlStyle{}));
            return 0;
        }
        case WM_KEYDOWN: {
            // Keys are turned into scroll-bar codes and sent as WM_VSCROLL, so keyboard and scroll
            // bar share one path.
            const std::map<WPARAM, WORD> keys = {{VK_UP, SB_LINEUP},    {VK_DOWN, SB_LINEDOWN},
                                                 {VK_PRIOR, SB_PAGEUP}, {VK_NEXT, SB_PAGEDOWN},
                                                 {VK_HOME, SB_TOP},     {VK_END, SB_BOTTOM}};
            if (const auto key = keys.find(wparam); key != keys.end()) {
                SendMessageA(window, WM_VSCROLL, key->second, 0);
                return 0;
            }
            break;
        }
        case WM_GETDLGCODE:
            // Lets the arrow keys reach the view inside a dialog rather than moving the focus.
            return DLGC_WANTARROWS;
        case WM_MOUSEMOVE: {
            HtmlView& view = ViewOf(window);
            view.hot_link = LinkAtPoint(window, view, lparam);
            return 0;
        }
        case WM_SETCURSOR:
            // Outside the client area DefWindowProcA sets the cursor, for borders and the scroll
            // bar.
            if (LOWORD(lparam) == HTCLIENT) {
                HtmlView& view = ViewOf(window);
                POINT point{};
                GetCursorPos(&point);
                ScreenToClient(window, &point);
                // The cursor's own position counts (a cursor set without a move, say).
                if (view.hot_link < 0) {
                    view.hot_link = LinkAtPoint(window, view, MAKELPARAM(point.x, point.y));
                }
                SetCursor(LoadCursorA(nullptr, view.hot_link >= 0 ? IDC_HAND : IDC_ARROW));
                return TRUE;
            }
            break;
        case WM_LBUTTONDOWN: {
            // Focus is taken so the keys scroll the page after a click.
            SetFocus(window);
            HtmlView& view = ViewOf(window);
            view.pressed_link = LinkAtPoint(window, view, lparam);
            return 0;
        }
        case WM_LBUTTONUP: {
            HtmlView& view = ViewOf(window);
            const int link = LinkAtPoint(window, view, lparam);
            const int pressed = view.pressed_link;
            view.pressed_link = -1;
            if (link >= 0 && link == pressed) FollowLink(window, view, link);
            return 0;
        }
        case kRefreshMessage: {
            HtmlView& view = ViewOf(window);
            auto* control = WindowedControl::FromWindow(window);
            // A different generation means a newer page was shown after the message was posted.
            if (control == nullptr || wparam != view.generation || !view.document.refresh) return 0;
            DialogControl::HtmlEventData& event = control->HtmlEvent();
            event.target = view.document.refresh->url;
            event.delay = view.document.refresh->delay;
            event.handled = false;
            control->Raise(ControlEvent::kMetaRefresh);
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

// Registers the class once and returns its name either way; after a failed registration the next
// call tries again.
const char* HtmlViewClass(HINSTANCE instance) {
    static const char* const kName = "QorHtmlView";
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXA window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.style = CS_DBLCLKS;
        window_class.lpfnWndProc = HtmlViewProc;
        window_class.hInstance = instance;
        window_class.hCursor = nullptr;  // WM_SETCURSOR chooses the arrow or the hand
        window_class.lpszClassName = kName;
        // A class registered already counts as success.
        registered =
            RegisterClassExA(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }
    return kName;
}

void ShowHtmlDocument(HWND window, const DialogControl& control) {
    HtmlView& view = ViewOf(window);
    const std::string& file = control.DocumentFile();
    std::string folder;
    if (!file.empty()) {
        const std::size_t slash = file.find_last_of("\\/");
        // The folder keeps its trailing separator: "pages\a.htm" gives "pages\"; a bare file name
        // gives an empty folder.
        if (slash != std::string::npos) folder = file.substr(0, slash + 1);
        // A page that cannot be read shows nothing (and the reason in a diagnostic line).
        const FileRead read = ReadWholeFile(file, kMaxHtmlBytes);
        if (!read.ok) LogDiagnostic("HTML viewer: " + read.error);
        // An unreadable file shows an empty document.
        view.document = read.ok ? ParseHtml(read.bytes) : HtmlDocument{};
    } else {
        view.document = ParseHtml(control.DocumentText());
    }
    view.folder = folder;
    // Picture sources are resolved against the page's folder; a non-local or unreadable source
    // yields no bytes.
    LoadHtmlImages(view.document,
                   [&folder](const std::string& source) -> std::optional<std::string> {
                       const std::string path = LocalSourcePath(source, folder);
                       if (path.empty()) return std::nullopt;
                       FileRead read = ReadWholeFile(path, kPictureFileLimit);
                       if (!read.ok) return std::nullopt;
                       return std::move(read.bytes);
                   });
    // Cached bitmaps belong to the previous document's image indexes.
    view.pictures.clear();
    // The control's font may have changed since the last page: the styled fonts are made anew.
    for (const auto& [key, font] : view.fonts) DeleteObject(font);
    view.fonts.clear();
    // Forces a new layout even when the width is unchanged.
    view.laid_width = -1;
    view.scroll = 0;
    view.hot_link = -1;
    view.pressed_link = -1;
    // Any refresh still queued for an earlier page is ignored from here on.
    ++view.generation;
    Relayout(window, view);
    ShowScrollRange(window, view);
    InvalidateRect(window, nullptr, FALSE);
    // Posted rather than raised here, so the event fires once this call has returned and the page
    // is shown.
    if (view.document.refresh) PostMessageA(window, kRefreshMessage, view.generation, 0);
}

// Returns the centre, in client coordinates, of the first text or picture box of the link to href
// that is on screen; with box x 10, width 40, y 100, height 16 and scroll 50 that is (30, 58).
// There is none when the window has no view or no such box is visible.
std::optional<POINT> HtmlLinkPoint(HWND window, std::string_view href) {
    const auto found = Views().find(window);
    if (found == Views().end()) return std::nullopt;
    HtmlView& view = *found->second;
    Relayout(window, view);
    for (const HtmlBox& box : view.layout.boxes) {
        if (box.style.link < 0 ||
            view.document.links[static_cast<std::size_t>(box.style.link)] != href)
            continue;
        // Bullets, rules and frames carry a link's style but are not clickable targets here.
        if (box.kind != HtmlBoxKind::kText && box.kind != HtmlBoxKind::kImage) continue;
        const int y = box.y - view.scroll + box.height / 2;
        if (y < 0 || y >= PageHeight(window)) continue;
        return POINT{box.x + box.width / 2, y};
    }
    return std::nullopt;
}
