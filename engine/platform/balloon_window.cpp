/*
 * Shows one balloon popup at a time at the bottom right of the work area. ShowBalloonWindow
 * measures the texts into a heap Balloon and creates the window. It hands the Balloon to the
 * window through GWLP_USERDATA and starts the close timer. BalloonProc paints from that Balloon
 * and destroys the window on the timer or a click. On WM_NCDESTROY, the window's last message, it
 * frees the Balloon and clears g_balloon.
 */
#include "balloon_window.h"

#include <algorithm>
#include <memory>
#include <string>

#include "diagnostics.h"

namespace {

// The class is registered once per module; later calls find it through GetClassInfoA.
constexpr char kClassName[] = "TrayExBalloon";
// The only timer id the window proc acts on; WM_TIMER with any other id goes to DefWindowProcA.
constexpr UINT_PTR kCloseTimer = 1;
constexpr int kPadding = 8;
constexpr int kIconSize = 16;
constexpr int kCloseBoxSize = 12;
// The widest the title and the text may be: text wraps at this width and a title is cut with an
// ellipsis.
constexpr int kTextWidth = 280;
constexpr int kScreenMargin = 8;

// The window that is up; only the wizard's thread touches it.
HWND g_balloon = nullptr;

// Owned by its window from SetWindowLongPtrA in ShowBalloonWindow until WM_NCDESTROY deletes it.
// Only the bold title font is created here and deleted; the text font is a stock object and is
// never deleted.
struct Balloon {
    BalloonMessage message;
    HFONT title_font = nullptr;  // bold; nullptr when it could not be made
    HFONT text_font = nullptr;   // a stock font
    RECT title{};
    RECT text{};
    RECT close_box{};
    ~Balloon() {
        if (title_font != nullptr) DeleteObject(title_font);
    }
    HFONT TitleFont() const { return title_font != nullptr ? title_font : text_font; }
};

// Only 1, 2 and 3 give an icon. For any other value, 0 included, Layout starts the text at the
// left padding and Paint draws no icon.
LPCSTR IconOfFlags(std::uint32_t flags) {
    switch (flags) {
        case 1:
            return IDI_INFORMATION;
        case 2:
            return IDI_WARNING;
        case 3:
            return IDI_ERROR;
        default:
            return nullptr;
    }
}

// DT_CALCRECT only measures. A word-wrapped text is broken at kTextWidth and `bottom` gives its
// height. A single-line title keeps its full width in `right`, which may exceed kTextWidth; Layout
// then caps it.
RECT Measure(HDC dc, HFONT font, const std::string& text, UINT flags) {
    RECT rect{0, 0, kTextWidth, 0};
    HGDIOBJ old = SelectObject(dc, font);
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rect, flags | DT_CALCRECT);
    SelectObject(dc, old);
    return rect;
}

// Places the title, the text and the close box; the window's size.
SIZE Layout(Balloon& balloon) {
    HDC dc = GetDC(nullptr);
    const RECT title = Measure(dc, balloon.TitleFont(), balloon.message.title,
                               DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    const RECT text = Measure(dc, balloon.text_font, balloon.message.text,
                              DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    ReleaseDC(nullptr, dc);
    // Worked example with an icon: left = 8 + 16 + 8 = 32. With a title 150 wide and 13 high and a
    // text 200 wide and 39 high, width = 200 and title_height = 16. The title is {32,8,232,24},
    // the text {32,28,232,67}, the close box {240,8,252,20}, and the size is 260 x 75.
    const int left =
        kPadding + (IconOfFlags(balloon.message.icon_flags) ? kIconSize + kPadding : 0);
    const int width = std::min<int>(kTextWidth, std::max(title.right, text.right));
    // The title row is at least as tall as the icon, so the icon and a short title line up.
    const int title_height = std::max<int>(title.bottom, kIconSize);
    balloon.title = {left, kPadding, left + width, kPadding + title_height};
    balloon.text = {left, balloon.title.bottom + kPadding / 2, left + width,
                    balloon.title.bottom + kPadding / 2 + text.bottom};
    const int close_left = balloon.title.right + kPadding;
    balloon.close_box = {close_left, kPadding, close_left + kCloseBoxSize,
                         kPadding + kCloseBoxSize};
    // The close box sits at the right of the title row, so the window's width is set by it plus
    // the padding.
    return {balloon.close_box.right + kPadding, balloon.text.bottom + kPadding};
}

void Paint(HWND window, const Balloon& balloon) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_INFOBK));
    if (LPCSTR icon = IconOfFlags(balloon.message.icon_flags)) {
        DrawIconEx(dc, kPadding, kPadding, LoadIconA(nullptr, icon), kIconSize, kIconSize, 0,
                   nullptr, DI_NORMAL);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    HGDIOBJ old = SelectObject(dc, balloon.TitleFont());
    RECT title = balloon.title;
    DrawTextA(dc, balloon.message.title.c_str(), static_cast<int>(balloon.message.title.size()),
              &title, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_VCENTER);
    SelectObject(dc, balloon.text_font);
    RECT text = balloon.text;
    DrawTextA(dc, balloon.message.text.c_str(), static_cast<int>(balloon.message.text.size()),
              &text, DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    // The close box: a cross.
    HPEN pen = CreatePen(PS_SOLID, 2, GetSysColor(COLOR_INFOTEXT));
    SelectObject(dc, pen);
    const RECT& box = balloon.close_box;
    MoveToEx(dc, box.left + 2, box.top + 2, nullptr);
    LineTo(dc, box.right - 2, box.bottom - 2);
    MoveToEx(dc, box.right - 2, box.top + 2, nullptr);
    LineTo(dc, box.left + 2, box.bottom - 2);
    SelectObject(dc, old);
    DeleteObject(pen);
    EndPaint(window, &paint);
}

LRESULT CALLBACK BalloonProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Stays null until ShowBalloonWindow stores the Balloon after creation. A WM_PAINT that
    // arrives before then falls through to DefWindowProcA.
    auto* balloon = reinterpret_cast<Balloon*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    switch (message) {
        case WM_PAINT:
            if (balloon == nullptr) break;
            Paint(window, *balloon);
            return 0;
        case WM_TIMER:
            if (wparam != kCloseTimer) break;
            DestroyWindow(window);
            return 0;
        // A release anywhere in the window closes it, not only on the drawn cross.
        case WM_LBUTTONUP:
            DestroyWindow(window);
            return 0;
        case WM_NCDESTROY:
            KillTimer(window, kCloseTimer);
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            delete balloon;
            // Cleared only when it still names this window, so a newer balloon's record is never
            // wiped.
            if (g_balloon == window) g_balloon = nullptr;
            break;
        default:
            break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

bool RegisterBalloonClass() {
    WNDCLASSA window_class{};
    if (GetClassInfoA(GetModuleHandleA(nullptr), kClassName, &window_class)) return true;
    // CS_DROPSHADOW gives the popup a shadow; the class has no background brush because Paint
    // fills the client area itself.
    window_class.style = CS_DROPSHADOW;
    window_class.lpfnWndProc = BalloonProc;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    window_class.lpszClassName = kClassName;
    return RegisterClassA(&window_class) != 0;
}

// The caller owns the returned font. Any failure gives nullptr, and TitleFont then falls back to
// the regular font.
HFONT BoldFont(HFONT font) {
    LOGFONTA description{};
    if (GetObjectA(font, sizeof description, &description) == 0) return nullptr;
    description.lfWeight = FW_BOLD;
    return CreateFontIndirectA(&description);
}

}  // namespace

HWND CurrentBalloonWindow() {
    return g_balloon;
}

HWND ShowBalloonWindow(const BalloonMessage& message) {
    // DestroyWindow is synchronous, so the old window's WM_NCDESTROY has freed its Balloon and
    // cleared g_balloon before the new one is built.
    if (g_balloon != nullptr) DestroyWindow(g_balloon);
    if (!RegisterBalloonClass()) {
        LogDiagnostic(LastCallFailure("RegisterClassA"));
        return nullptr;
    }
    // Held in a unique_ptr until the window exists, so every early return frees it. It passes to
    // the window only on success.
    auto balloon = std::make_unique<Balloon>();
    balloon->message = message;
    balloon->text_font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    balloon->title_font = BoldFont(balloon->text_font);
    const SIZE size = Layout(*balloon);
    RECT work{};
    // When the work area is unavailable, the whole primary screen stands in for it.
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
        work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    HWND window =
        CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClassName,
                        message.title.c_str(), WS_POPUP | WS_BORDER,
                        work.right - size.cx - kScreenMargin, work.bottom - size.cy - kScreenMargin,
                        size.cx, size.cy, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr) {
        LogDiagnostic(LastCallFailure("CreateWindowExA"));
        return nullptr;
    }
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(balloon.release()));
    SetTimer(window, kCloseTimer, message.timeout_ms, nullptr);
    // WS_EX_NOACTIVATE and SW_SHOWNOACTIVATE leave the keyboard focus where it was.
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    g_balloon = window;
    return window;
}
