// Ranges (track bars, progress bars, up-downs), page controls with their sheets, and the kinds we
// draw ourselves: panels, bevels, shapes, gauges, images, form shapes and the Flash frame's
// caption.
#include "control_window.h"

#include <commctrl.h>

#include <algorithm>
#include <limits>

#include "control_window_kinds.h"
#include "dialog_window_factory.h"
#include "picture_bitmap.h"

namespace {

// Narrows a 64-bit model value to int by clamping, so out-of-range values saturate instead of
// wrapping; e.g. 5000000000 becomes INT_MAX and -5000000000 becomes INT_MIN.
int Int32(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// Turns a model colour into a COLORREF: a system colour is looked up through GetSysColor, any
// other uses its rgb part, and a value DecodeColor rejects gives the fallback.
COLORREF ColorValue(std::int64_t value, COLORREF fallback) {
    const std::optional<DialogColor> color = DecodeColor(value);
    if (!color) return fallback;
    return color->system ? GetSysColor(color->system_index) : static_cast<COLORREF>(color->rgb);
}

// Paints the rectangle in one colour by drawing an empty opaque text run, which fills it with the
// DC's background colour and needs no brush; the DC keeps that background colour afterwards.
void Fill(HDC dc, const RECT& rect, COLORREF color) {
    SetBkColor(dc, color);
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

}  // namespace

// ---- Ranges ------------------------------------------------------------------------------------

void WindowedControl::ShowRange() {
    // Without a window the control is the model alone, so there is nothing to show.
    if (window_ == nullptr) return;
    const int low = Int32(Integer("Min")), high = Int32(Integer("Max"));
    const int position = Int32(Integer("Position"));
    if (Is(ControlKind::kTrackBar)) {
        // The range and tick settings pass FALSE so they do not redraw; only the final TBM_SETPOS
        // passes TRUE, so the bar repaints once.
        SendMessageA(window_, TBM_SETRANGEMIN, FALSE, low);
        SendMessageA(window_, TBM_SETRANGEMAX, FALSE, high);
        // A Frequency below 1 is raised to 1, so the tick interval stays positive.
        SendMessageA(window_, TBM_SETTICFREQ, std::max(1, Int32(Integer("Frequency"))), 0);
        SendMessageA(window_, TBM_SETLINESIZE, 0, Int32(Integer("LineSize")));
        SendMessageA(window_, TBM_SETPAGESIZE, 0, Int32(Integer("PageSize")));
        SendMessageA(window_, TBM_SETPOS, TRUE, position);
    } else if (Is(ControlKind::kProgressBar)) {
        // PBM_SETRANGE32 and UDM_SETRANGE32 take low in wParam and high in lParam, but
        // UDM_SETPOS32 takes the position in lParam, unlike PBM_SETPOS.
        SendMessageA(window_, PBM_SETRANGE32, low, high);
        SendMessageA(window_, PBM_SETPOS, position, 0);
    } else if (Is(ControlKind::kUpDown)) {
        SendMessageA(window_, UDM_SETRANGE32, low, high);
        SendMessageA(window_, UDM_SETPOS32, 0, position);
    } else if (Is(ControlKind::kGauge)) {
        // A gauge is drawn by Paint from the model, so invalidating with erase is enough to show
        // new values.
        InvalidateRect(window_, nullptr, TRUE);
    }
}

// Handles scrolling reflected from a track bar or up-down; other kinds return false so the caller
// can try other handlers.
bool WindowedControl::OnRangeScroll() {
    if (!Is(ControlKind::kTrackBar) && !Is(ControlKind::kUpDown)) return false;
    // Scroll notifications caused by ShowRange are not user actions; they are swallowed as
    // handled.
    if (showing_ > 0) return true;
    const LRESULT position = Is(ControlKind::kTrackBar) ? SendMessageA(window_, TBM_GETPOS, 0, 0)
                                                         : SendMessageA(window_, UDM_GETPOS32, 0, 0);
    // An unchanged position raises no event, e.g. a click that leaves the thumb where it was.
    if (position == Integer("Position")) return true;
    {
        // Inside this scope the model's echo is not shown back to the window; the scope closes
        // before Raise, so changes made by handlers are shown again.
        const StateCount taking(taking_);
        SetInteger("Position", position);
    }
    Raise(ControlEvent::kChange);
    return true;
}

// ---- Animations ----------------------------------------------------------------------------------

// An animation of a file, or one of the system's (shell32's AVI resources); played while Active.
// An animation that cannot be opened or played shows nothing (the runtime ignores the failure).
void WindowedControl::ShowAnimation() {
    // Only an animate control with a window opens or plays a clip.
    if (window_ == nullptr || !Is(ControlKind::kAnimate)) return;
    // Resource numbers of the common animations in shell32, by CommonAVI (aviNone first).
    constexpr int kCommonAvi[] = {0, 150, 151, 152, 160, 161, 162, 163, 164};
    const std::string& file = TextValue("FileName");
    const std::int64_t common = Integer("CommonAVI");
    // Stays FALSE when neither FileName nor a usable CommonAVI is given, so nothing plays.
    BOOL opened = FALSE;
    if (!file.empty()) {
        opened = static_cast<BOOL>(SendMessageA(window_, ACM_OPENA, 0, reinterpret_cast<LPARAM>(file.c_str())));
    } else if (common > 0 && common < static_cast<std::int64_t>(std::size(kCommonAvi))) {
        // The resources are read from shell32's module, which is loaded when the process does not
        // have it yet.
        HMODULE shell = GetModuleHandleA("shell32.dll");
        if (shell == nullptr) shell = LoadLibraryA("shell32.dll");
        opened = static_cast<BOOL>(SendMessageA(window_, ACM_OPENA, reinterpret_cast<WPARAM>(shell),
                                                static_cast<LPARAM>(kCommonAvi[common])));
    } else {
        // Opening with no name closes any open clip, so clearing FileName and CommonAVI leaves the
        // control empty.
        SendMessageA(window_, ACM_OPENA, 0, 0);
    }
    // An opened clip plays only while Active is non-zero.
    if (!opened || Integer("Active") == 0) return;
    const std::int64_t times = Integer("Repetitions");
    const int stop = Int32(Integer("StopFrame"));
    // Repetitions above 0 are capped at 32767 and 0 or less becomes -1, which ACM_PLAY repeats
    // without end; StartFrame is clamped to 0..65535 and a StopFrame of 0 or less becomes 0xFFFF,
    // the last frame. E.g. Repetitions 3, StartFrame 2, StopFrame 0 plays from frame 2 to the end
    // three times.
    SendMessageA(window_, ACM_PLAY, times > 0 ? static_cast<WPARAM>(std::min<std::int64_t>(times, 32767)) : static_cast<WPARAM>(-1),
                 MAKELPARAM(static_cast<WORD>(std::clamp(Int32(Integer("StartFrame")), 0, 65535)),
                            static_cast<WORD>(stop > 0 ? std::min(stop, 65535) : 0xFFFF)));
}

// ---- Page controls -----------------------------------------------------------------------------

void WindowedControl::ShowActivePage() {
    if (window_ == nullptr || !Is(ControlKind::kPageControl)) return;
    // Only tab sheets that have a window and are TabVisible get a tab, in child order, so tab i is
    // sheets[i]; OnTabNotify counts the same way.
    std::vector<WindowedControl*> sheets;
    for (DialogControl* child : Children()) {
        auto* sheet = dynamic_cast<WindowedControl*>(child);
        if (sheet != nullptr && sheet->Is(ControlKind::kTabSheet) && sheet->window_ != nullptr &&
            sheet->Integer("TabVisible") != 0) {
            sheets.push_back(sheet);
        }
    }
    // An ActivePage that is not a shown sheet (null, hidden or without a window) falls back to the
    // first shown sheet, or to none when there is none.
    auto* active = dynamic_cast<WindowedControl*>(Value("ActivePage").component);
    if (std::find(sheets.begin(), sheets.end(), active) == sheets.end()) {
        active = sheets.empty() ? nullptr : sheets.front();
    }
    // The tabs are rebuilt from scratch each time, so caption and TabVisible changes are all
    // picked up.
    SendMessageA(window_, TCM_DELETEALLITEMS, 0, 0);
    int selected = -1;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        std::string caption = sheets[i]->Text();
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        // pszText points into caption, so caption must outlive the insert call.
        item.pszText = caption.data();
        SendMessageA(window_, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
        if (sheets[i] == active) selected = static_cast<int>(i);
    }
    // selected stays -1 when there is no active sheet, which leaves no tab selected.
    SendMessageA(window_, TCM_SETCURSEL, static_cast<WPARAM>(selected), 0);
    // Every sheet with a window, TabVisible or not, is laid out again and hidden unless it is the
    // active one; SW_SHOWNA shows it without activating it.
    for (DialogControl* child : Children()) {
        auto* sheet = dynamic_cast<WindowedControl*>(child);
        if (sheet == nullptr || !sheet->Is(ControlKind::kTabSheet) || sheet->window_ == nullptr)
            continue;
        sheet->ShowBounds();
        ShowWindow(sheet->window_, sheet == active ? SW_SHOWNA : SW_HIDE);
    }
}

bool WindowedControl::OnTabNotify(const NMHDR& header) {
    // Only TCN_SELCHANGE is handled; other tab notifications go back to the caller.
    if (header.code != TCN_SELCHANGE) return false;
    if (showing_ > 0) return true;
    const LRESULT selected = SendMessageA(window_, TCM_GETCURSEL, 0, 0);
    // Counts sheets with the same filter as ShowActivePage so the index matches the tab position;
    // e.g. with sheets A (not TabVisible), B and C, tab 1 is C.
    int index = 0;
    for (DialogControl* child : Children()) {
        auto* sheet = dynamic_cast<WindowedControl*>(child);
        if (sheet == nullptr || !sheet->Is(ControlKind::kTabSheet) || sheet->window_ == nullptr ||
            sheet->Integer("TabVisible") == 0) {
            continue;
        }
        // A selection that matches no sheet, such as -1, sets nothing but still counts as handled.
        if (index++ == selected) {
            PropertyValue page;
            page.component = sheet;
            {
                // ActivePage is set while taking, so the model's echo does not rebuild the tabs
                // under the user's click.
                const StateCount taking(taking_);
                Set("ActivePage", std::move(page));
            }
            // ShowActivePage then shows the new sheet and hides the others; the showing count
            // keeps the tab messages it sends from being taken as user actions.
            const StateCount showing(showing_);
            ShowActivePage();
            break;
        }
    }
    return true;
}

// ---- Drawing -----------------------------------------------------------------------------------

void WindowedControl::ReleasePicture() {
    // Drops the bitmap cached by Paint, so the next paint builds it again from the picture and the
    // current background.
    if (picture_ != nullptr) DeleteObject(picture_);
    picture_ = nullptr;
}

// Draws the kinds without a native look into the DC; the font and text colour are set first and
// the old font is restored at the end, so each case restores only the pen, brush or DC it selects
// itself.
void WindowedControl::Paint(HDC dc, const RECT& client) {
    // With no background of its own or its parent's, the button face colour is used.
    const COLORREF background = Background().value_or(GetSysColor(COLOR_BTNFACE));
    const int dpi = Windows().Dpi();
    HGDIOBJ old_font = SelectObject(dc, font_ != nullptr ? font_ : Font());
    SetTextColor(dc, TextColor());
    RECT rect = client;
    switch (Kind()) {
        case ControlKind::kPanel: {
            Fill(dc, rect, background);
            // Bevel kind 1 draws a sunken line and 2 a raised one, any other nothing; BF_ADJUST
            // shrinks rect past each edge so the next one is drawn inside it.
            auto bevel = [&](std::int64_t kind) {
                if (kind == 1) DrawEdge(dc, &rect, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
                if (kind == 2) DrawEdge(dc, &rect, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
            };
            if (Integer("BorderStyle") == 1) DrawEdge(dc, &rect, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
            bevel(Integer("BevelOuter"));
            // BorderWidth, clamped to 0..64, separates the outer and inner bevels; e.g. a 100x50
            // client with BevelOuter 1 and BorderWidth 4 leaves 90x40 for the inner bevel and
            // caption.
            InflateRect(&rect, -Int32(std::clamp<std::int64_t>(Integer("BorderWidth"), 0, 64)),
                        -Int32(std::clamp<std::int64_t>(Integer("BorderWidth"), 0, 64)));
            bevel(Integer("BevelInner"));
            const std::string caption = Text();
            // Alignment 0 is left, 1 right and any other centred; the caption is one line, centred
            // vertically in what the bevels leave.
            UINT align = Integer("Alignment") == 0 ? DT_LEFT
                         : Integer("Alignment") == 1 ? DT_RIGHT
                                                     : DT_CENTER;
            SetBkMode(dc, TRANSPARENT);
            DrawTextA(dc, caption.c_str(), -1, &rect, align | DT_VCENTER | DT_SINGLELINE);
            break;
        }
        case ControlKind::kBevel: {
            Fill(dc, rect, background);
            // Style 1 draws raised edges, any other etched; Shape 2 to 5 draw a single side, and 0
            // and 1 a full frame.
            const bool raised = Integer("Style") == 1;
            const UINT edge = raised ? EDGE_RAISED : EDGE_ETCHED;
            switch (Integer("Shape")) {
                case 0: DrawEdge(dc, &rect, raised ? BDR_RAISEDOUTER : BDR_SUNKENOUTER, BF_RECT); break;
                case 1: DrawEdge(dc, &rect, raised ? EDGE_BUMP : EDGE_ETCHED, BF_RECT); break;
                case 2: DrawEdge(dc, &rect, edge, BF_TOP); break;
                case 3: DrawEdge(dc, &rect, edge, BF_BOTTOM); break;
                case 4: DrawEdge(dc, &rect, edge, BF_LEFT); break;
                case 5: DrawEdge(dc, &rect, edge, BF_RIGHT); break;
                default: break;  // bsSpacer
            }
            break;
        }
        case ControlKind::kShape: {
            Fill(dc, rect, background);
            const PropertyBag* brush_data = static_cast<const DialogControl&>(*this).Sub("Brush");
            const PropertyBag* pen_data = static_cast<const DialogControl&>(*this).Sub("Pen");
            // Pen width is clamped to 0..64, scaled to the DPI and never below 1; a missing Pen
            // gives width 1.
            const int pen_width = std::max(
                1, ScaleToDpi(Int32(std::clamp<std::int64_t>(pen_data ? pen_data->Integer("Width") : 1, 0, 64)), dpi));
            const int pen_style = pen_data ? Int32(pen_data->Integer("Style")) : 0;
            // Pen style 5 draws no outline through the stock null pen, 6 becomes PS_INSIDEFRAME,
            // and any other goes to GDI as it stands.
            HPEN pen = pen_style == 5 ? static_cast<HPEN>(GetStockObject(NULL_PEN))
                                      : CreatePen(pen_style == 6 ? PS_INSIDEFRAME : pen_style,
                                                  pen_width, ColorValue(pen_data ? pen_data->Integer("Color") : 0, 0));
            // Brush style 1 leaves the inside unpainted; otherwise a solid brush of the brush
            // colour is made, white when there is no Brush or its colour does not decode.
            const bool clear = brush_data != nullptr && brush_data->Integer("Style") == 1;
            HBRUSH brush = clear ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))
                                 : CreateSolidBrush(ColorValue(brush_data ? brush_data->Integer("Color") : 0xFFFFFF, 0xFFFFFF));
            HGDIOBJ old_pen = SelectObject(dc, pen);
            HGDIOBJ old_brush = SelectObject(dc, brush);
            // Insetting by half the pen width keeps a wide outline inside the client; e.g. width 6
            // insets by 3 pixels.
            const int inset = pen_width / 2;
            RECT r{rect.left + inset, rect.top + inset, rect.right - inset, rect.bottom - inset};
            const std::int64_t shape = Integer("Shape");
            // E.g. 120x80 gives side 80, moved 20 pixels right so it is centred.
            if (shape == 1 || shape == 3 || shape == 5) {  // square forms: the largest square, centred
                const int side = std::min(r.right - r.left, r.bottom - r.top);
                r.left += (r.right - r.left - side) / 2;
                r.top += (r.bottom - r.top - side) / 2;
                r.right = r.left + side;
                r.bottom = r.top + side;
            }
            // Rounded forms use a quarter of the shorter side for the corner size.
            const int corner = std::min(r.right - r.left, r.bottom - r.top) / 4;
            if (shape == 4 || shape == 5) Ellipse(dc, r.left, r.top, r.right, r.bottom);
            else if (shape == 2 || shape == 3) RoundRect(dc, r.left, r.top, r.right, r.bottom, corner, corner);
            else Rectangle(dc, r.left, r.top, r.right, r.bottom);
            SelectObject(dc, old_pen);
            SelectObject(dc, old_brush);
            // Stock objects are not deleted; created ones are deleted only after being deselected.
            if (!clear) DeleteObject(brush);
            if (pen_style != 5) DeleteObject(pen);
            break;
        }
        case ControlKind::kGauge: {
            Fill(dc, rect, background);
            if (Integer("BorderStyle") == 1) DrawEdge(dc, &rect, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
            const std::int64_t low = Integer("MinValue"), high = Integer("MaxValue");
            // Progress is clamped into the range even when MinValue exceeds MaxValue, and percent
            // is 0 unless MaxValue is above MinValue; e.g. 0..200 with Progress 50 gives 25.
            const std::int64_t value = std::clamp(Integer("Progress"), std::min(low, high), std::max(low, high));
            const std::int64_t percent = high > low ? (value - low) * 100 / (high - low) : 0;
            // BackColor, white by default, fills the area inside the border.
            Fill(dc, rect, ColorValue(Integer("BackColor"), 0xFFFFFF));
            RECT bar = rect;
            // Kind 2 grows the bar up from the bottom, any other non-zero Kind from the left, and
            // Kind 0 draws no bar; e.g. 25 percent of a 160-pixel width is 40 pixels.
            if (Integer("Kind") == 2) bar.top = bar.bottom - Int32((bar.bottom - bar.top) * percent / 100);
            else bar.right = bar.left + Int32((bar.right - bar.left) * percent / 100);
            if (Integer("Kind") != 0) Fill(dc, bar, ColorValue(Integer("ForeColor"), 0));
            if (Integer("ShowText") != 0) {
                const std::string text = std::to_string(percent) + "%";
                SetBkMode(dc, TRANSPARENT);
                // The percentage text is always grey, whatever TextColor is.
                SetTextColor(dc, RGB(128, 128, 128));
                DrawTextA(dc, text.c_str(), -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            }
            break;
        }
        case ControlKind::kImage:
        case ControlKind::kRzFormShape: {
            Fill(dc, rect, background);
            const PropertyBag* data = static_cast<const DialogControl&>(*this).Sub("Picture");
            // Without a Picture or picture data only the background is drawn.
            if (data == nullptr) break;
            const Picture& picture = data->Value("Data").picture;
            if (picture.empty()) break;
            // A picture without a size of its own takes the client size.
            const int width = picture.width > 0 ? picture.width : rect.right;
            const int height = picture.height > 0 ? picture.height : rect.bottom;
            // By default the picture keeps its own size scaled to the DPI, at the top left.
            RECT target{0, 0, ScaleToDpi(width, dpi), ScaleToDpi(height, dpi)};
            // Stretch, or any form shape, fills the client; Proportional keeps the aspect ratio,
            // e.g. 200x100 in 150x150 scales by 0.75 to 150x75.
            if (Integer("Stretch") != 0 || Is(ControlKind::kRzFormShape)) {
                target = rect;
                if (Integer("Proportional") != 0 && width > 0 && height > 0) {
                    const double scale = std::min(double(rect.right) / width, double(rect.bottom) / height);
                    target.right = static_cast<int>(width * scale);
                    target.bottom = static_cast<int>(height * scale);
                }
            }
            if (Integer("Center") != 0) {
                OffsetRect(&target, (rect.right - target.right) / 2, (rect.bottom - target.bottom) / 2);
            }
            // Metafiles are drawn straight into the target on each paint, without the cached
            // bitmap.
            if (picture.format == PictureFormat::EnhancedMetafile ||
                picture.format == PictureFormat::WindowsMetafile) {
                DrawMetafilePicture(dc, picture, target);
                break;
            }
            // Raster pictures are blended against the background once and kept in picture_ until
            // ReleasePicture; if that fails only the background shows.
            if (picture_ == nullptr) picture_ = CreateBlendedBitmap(picture, background).release();
            if (picture_ == nullptr) break;
            HDC source = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(source, picture_);
            SetStretchBltMode(dc, HALFTONE);
            // The whole picture, picture.width by picture.height, is stretched into the target,
            // with HALFTONE for smoother scaling.
            StretchBlt(dc, target.left, target.top, target.right - target.left,
                       target.bottom - target.top, source, 0, 0, picture.width, picture.height, SRCCOPY);
            SelectObject(source, old);
            DeleteDC(source);
            break;
        }
        case ControlKind::kFlashFrame:
            // The Flash frame draws its caption area through PaintMovieFrame.
            PaintMovieFrame(dc, rect);
            break;
        default:
            // Any other kind shows just its background.
            Fill(dc, rect, background);
            break;
    }
    SelectObject(dc, old_font);
}
