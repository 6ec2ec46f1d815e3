/*
 * Carries out the wizard's screen requests on Win32 windows. A dialog's window is subclassed and
 * recorded in adopted_ on first show or on a page timer change. DialogProc then turns its timer
 * ticks and minimize commands into calls on events_, and drops the record when the window is
 * destroyed. Component trees get a drawn picture strip as their image lists, and their parent is
 * subclassed so a click on a tree is raised on that tree's control. Message waits, confirmation
 * boxes, the folder browser, the marquee, the component menu and the tray each map onto a few
 * system calls.
 */
#include "dialog_screen_windows.h"

#include <commctrl.h>
#include <objbase.h>
#include <ole2.h>
#include <shlobj.h>

#include <algorithm>

#include "control_window.h"
#include "handles.h"
#include "image_list_pool.h"
#include "pool_template.h"
#include "windows_version.h"

namespace {

// Distinct identifiers let a dialog window that is also a tree's parent carry both subclasses, and
// they keep the two timers apart in WM_TIMER.
constexpr UINT_PTR kSubclassId = 0x5150;
constexpr UINT_PTR kRefreshTimerId = 0x5151;
constexpr UINT_PTR kTreeParentSubclassId = 0x5152;
constexpr UINT_PTR kPageTimerId = 0x5153;
constexpr UINT kRefreshInterval = 1000;
constexpr UINT kBrowseFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;  // 0x41
// The marquee's animation step in milliseconds, passed as the lParam of PBM_SETMARQUEE.
constexpr LPARAM kMarqueeInterval = 100;
constexpr COLORREF kPictureMask = RGB(255, 0, 255);

// A stale handle counts as no window, so callers need only one null check.
HWND WindowOf(const DialogControl& control) {
    HWND window = reinterpret_cast<HWND>(control.WindowHandle());
    return window != nullptr && IsWindow(window) ? window : nullptr;
}

struct FreeItemList {
    void operator()(ITEMIDLIST* list) const { CoTaskMemFree(list); }
};

struct DestroyMenuHandle {
    void operator()(HMENU menu) const { DestroyMenu(menu); }
};

void Line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// The six pictures, 32 by 16 pixels each, drawn side by side: 0 a component not installed (an
// empty box), 1 installed (a box with a tick), 2 unavailable (a cross), 3 unavailable with its
// subcomponents (a cross over two boxes), 4 installed on the local drive (a drive), 5 the
// entire feature installed (a drive with two boxes).
void DrawPictures(HDC dc) {
    // The whole strip starts in the mask colour; only what is drawn over it stays visible.
    RECT all{0, 0, kPoolImageWidth * kPoolImageCount, kPoolImageHeight};
    HBRUSH mask = CreateSolidBrush(kPictureMask);
    FillRect(dc, &all, mask);
    DeleteObject(mask);
    HPEN dark = CreatePen(PS_SOLID, 1, RGB(64, 64, 64));
    HPEN green = CreatePen(PS_SOLID, 2, RGB(0, 128, 0));
    HPEN red = CreatePen(PS_SOLID, 2, RGB(192, 0, 0));
    HGDIOBJ previous = SelectObject(dc, dark);
    auto box = [&](int left, int top, int size) {
        SelectObject(dc, dark);
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        Rectangle(dc, left, top, left + size, top + size);
    };
    auto drive = [&](int left) {
        SelectObject(dc, dark);
        SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
        Rectangle(dc, left + 2, 4, left + 16, 12);
        Line(dc, left + 12, 8, left + 14, 8);
    };
    auto cross = [&](int left) {
        SelectObject(dc, red);
        Line(dc, left + 4, 3, left + 13, 12);
        Line(dc, left + 13, 3, left + 4, 12);
    };
    box(2, 2, 12);
    box(kPoolImageWidth + 2, 2, 12);
    SelectObject(dc, green);
    Line(dc, kPoolImageWidth + 4, 8, kPoolImageWidth + 7, 11);
    Line(dc, kPoolImageWidth + 7, 11, kPoolImageWidth + 12, 4);
    cross(2 * kPoolImageWidth);
    box(3 * kPoolImageWidth + 17, 2, 6);
    box(3 * kPoolImageWidth + 17, 9, 6);
    cross(3 * kPoolImageWidth);
    drive(4 * kPoolImageWidth);
    drive(5 * kPoolImageWidth);
    box(5 * kPoolImageWidth + 18, 2, 6);
    box(5 * kPoolImageWidth + 18, 9, 6);
    // The original pen is put back first, so no pen is deleted while it is selected into dc.
    SelectObject(dc, previous);
    DeleteObject(dark);
    DeleteObject(green);
    DeleteObject(red);
}

}  // namespace

HWND DialogWindow(const TPoolTemplate& dialog) {
    return WindowOf(dialog.Form());
}

// events_ is declared before tray_, so it is already set when the tray callback could run; the
// callback tests tray_clicked on each call.
WindowsDialogScreen::WindowsDialogScreen(DialogScreenEvents events, TrayOptions tray)
    : events_(std::move(events)),
      tray_(
          [this] {
              if (events_.tray_clicked) events_.tray_clicked();
          },
          std::move(tray)) {}

// Subclasses are removed from windows that outlive the screen, since their reference data is this
// object.
WindowsDialogScreen::~WindowsDialogScreen() {
    for (const auto& [window, dialog] : adopted_) {
        if (IsWindow(window)) {
            KillTimer(window, kRefreshTimerId);
            RemoveWindowSubclass(window, DialogProc, kSubclassId);
        }
    }
    for (const auto& [window, tree] : trees_) {
        if (IsWindow(tree.parent)) {
            RemoveWindowSubclass(tree.parent, TreeParentProc, kTreeParentSubclassId);
        }
    }
    if (locked_) LockWindowUpdate(nullptr);
    if (pictures_ != nullptr) ImageList_Destroy(pictures_);
}

// For example, at 144 DPI a 1920-pixel-wide screen measures MulDiv(1920, 96, 144) = 1280. No
// screen DC, or a DPI of zero, falls back to 96, which leaves sizes unscaled.
ScreenSize WindowsDialogScreen::Size() {
    // Dialog positions are pixels at 96 DPI; the windows behind them are scaled by the system
    // DPI, so the screen is measured in the same units.
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    const int scale = dpi > 0 ? dpi : 96;
    return {MulDiv(GetSystemMetrics(SM_CXSCREEN), 96, scale),
            MulDiv(GetSystemMetrics(SM_CYSCREEN), 96, scale)};
}

void WindowsDialogScreen::Adopt(HWND window, TPoolTemplate& dialog) {
    adopted_[window] = &dialog;
    if (auto* form = dynamic_cast<WindowedControl*>(&dialog.Form())) {
        // can_close is read when the close is requested, not at adoption, so the dialog can change
        // it at any time.
        form->close_requested = [this, &dialog, window] {
            if (dialog.can_close) {
                ShowWindow(window, SW_HIDE);
            } else if (events_.close_refused) {
                events_.close_refused();
            }
        };
    }
    const LONG_PTR extended = GetWindowLongPtrA(window, GWL_EXSTYLE);
    if ((extended & WS_EX_APPWINDOW) == 0) {
        SetWindowLongPtrA(window, GWL_EXSTYLE, extended | WS_EX_APPWINDOW);
    }
    // Subclassing again with the same procedure and identifier only replaces the reference data,
    // so a second adoption keeps one subclass.
    SetWindowSubclass(window, DialogProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    // Only the first refresh tick uses the dialog's interval; DialogProc re-arms the timer at
    // kRefreshInterval.
    if (dialog.refresh_timer.enabled) {
        SetTimer(window, kRefreshTimerId, static_cast<UINT>(dialog.refresh_timer.interval_ms),
                 nullptr);
    }
}

void WindowsDialogScreen::PageTimerChanged(TPoolTemplate& dialog) {
    HWND window = DialogWindow(dialog);
    if (window == nullptr) return;
    if (!dialog.page_timer.enabled) {
        KillTimer(window, kPageTimerId);
        return;
    }
    // The window is adopted first so that the WM_TIMER of kPageTimerId reaches DialogProc, where
    // ticks are handled. A window recorded for another dialog is taken over by this one.
    const auto adopted = adopted_.find(window);
    if (adopted == adopted_.end() || adopted->second != &dialog) Adopt(window, dialog);
    SetTimer(window, kPageTimerId, static_cast<UINT>(std::max(dialog.page_timer.interval_ms, 0)),
             nullptr);
}

void WindowsDialogScreen::Show(TPoolTemplate& dialog) {
    HWND window = DialogWindow(dialog);
    if (window == nullptr) return;
    const auto adopted = adopted_.find(window);
    if (adopted == adopted_.end() || adopted->second != &dialog) Adopt(window, dialog);
    ShowWindow(window, SW_SHOW);
    BringWindowToTop(window);
    SetForegroundWindow(window);
    SetFocus(window);
    // The first call restores the default system menu. Close is then greyed on the menu the second
    // call returns, so every show leaves Close unavailable there.
    GetSystemMenu(window, TRUE);
    EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
}

void WindowsDialogScreen::Hide(TPoolTemplate& dialog) {
    if (HWND window = DialogWindow(dialog)) ShowWindow(window, SW_HIDE);
}

MessageWait WindowsDialogScreen::WaitForMessage(const TPoolTemplate& dialog) {
    if (DialogWindow(dialog) == nullptr) return MessageWait::kWindowGone;
    MSG message;
    // Any message of the thread is taken, not just the dialog's, so other windows keep working
    // during the wait.
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0) {
        // WM_QUIT is posted again so that the loop outside this wait still sees it and ends too.
        PostQuitMessage(static_cast<int>(message.wParam));
        return MessageWait::kQuit;
    }
    if (got == -1) return MessageWait::kWindowGone;
    TranslateMessage(&message);
    DispatchMessageA(&message);
    return MessageWait::kDispatched;
}

void WindowsDialogScreen::LockUpdates(std::uintptr_t window) {
    HWND locked = reinterpret_cast<HWND>(window);
    if (locked == nullptr || !IsWindow(locked)) return;
    // locked_ records whether the lock was taken, so UnlockUpdates and the destructor release only
    // a lock this screen holds.
    locked_ = LockWindowUpdate(locked) != FALSE;
}

void WindowsDialogScreen::UnlockUpdates() {
    if (!locked_) return;
    LockWindowUpdate(nullptr);
    locked_ = false;
}

bool WindowsDialogScreen::AskYesNo(const TPoolTemplate& owner, const std::string& text,
                                   const std::string& caption) {
    // MB_DEFBUTTON2 makes No the default button; any result but IDYES, including a failed box,
    // answers false.
    return MessageBoxA(DialogWindow(owner), text.c_str(), caption.c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

std::optional<std::string> WindowsDialogScreen::BrowseForFolder(const TPoolTemplate& owner) {
    const OleScope ole;
    char display_name[MAX_PATH] = {};
    BROWSEINFOA info{};
    info.hwndOwner = DialogWindow(owner);
    info.pszDisplayName = display_name;
    info.ulFlags = kBrowseFlags;
    const std::unique_ptr<ITEMIDLIST, FreeItemList> chosen(SHBrowseForFolderA(&info));
    // A cancelled browse gives nullopt; a chosen item with no file system path gives an empty
    // string.
    if (!chosen) return std::nullopt;
    char path[MAX_PATH] = {};
    if (!SHGetPathFromIDListA(chosen.get(), path)) return std::string();
    return std::string(path);
}

bool WindowsDialogScreen::MarqueeAvailable() {
    const WindowsVersion& version = RunningWindowsVersion();
    return version.major > 5 || (version.major == 5 && version.minor > 0);
}

bool WindowsDialogScreen::HasMarquee(const DialogControl& bar) {
    HWND window = WindowOf(bar);
    return window != nullptr && (GetWindowLongPtrA(window, GWL_STYLE) & PBS_MARQUEE) != 0;
}

void WindowsDialogScreen::SetMarquee(DialogControl& bar, bool on) {
    HWND window = WindowOf(bar);
    if (window == nullptr) return;
    const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
    // The style is set before the animation starts and cleared only after it stops, since
    // PBM_SETMARQUEE acts on a bar that has PBS_MARQUEE.
    if (on) {
        SetWindowLongPtrA(window, GWL_STYLE, style | PBS_MARQUEE);
        SendMessageA(window, PBM_SETMARQUEE, 1, kMarqueeInterval);
    } else {
        SendMessageA(window, PBM_SETMARQUEE, 0, 0);
        SetWindowLongPtrA(window, GWL_STYLE, style & ~static_cast<LONG_PTR>(PBS_MARQUEE));
    }
}

HIMAGELIST WindowsDialogScreen::Pictures() {
    // The strip is built once and cached. A failed build leaves pictures_ null, so the next call
    // tries again.
    if (pictures_ != nullptr) return pictures_;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP strip =
        CreateCompatibleBitmap(screen, kPoolImageWidth * kPoolImageCount, kPoolImageHeight);
    ReleaseDC(nullptr, screen);
    if (dc == nullptr || strip == nullptr) {
        if (strip != nullptr) DeleteObject(strip);
        if (dc != nullptr) DeleteDC(dc);
        return nullptr;
    }
    HGDIOBJ previous = SelectObject(dc, strip);
    DrawPictures(dc);
    SelectObject(dc, previous);
    DeleteDC(dc);
    pictures_ = ImageList_Create(kPoolImageWidth, kPoolImageHeight, ILC_COLOR24 | ILC_MASK,
                                 kPoolImageCount, 0);
    // ImageList_AddMasked cuts the strip into pictures of the list's width, with kPictureMask
    // pixels transparent, and copies them, so the strip can be deleted right after.
    if (pictures_ != nullptr) ImageList_AddMasked(pictures_, strip, kPictureMask);
    DeleteObject(strip);
    return pictures_;
}

void WindowsDialogScreen::ShowComponentImages(DialogControl& tree) {
    HWND window = WindowOf(tree);
    HIMAGELIST pictures = window != nullptr ? Pictures() : nullptr;
    if (pictures == nullptr) return;
    // One strip serves as both the normal and the state images, so a node's image index and its
    // state image both pick from these pictures.
    SendMessageA(window, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(pictures));
    SendMessageA(window, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(pictures));
    HWND parent = GetParent(window);
    if (parent == nullptr) return;
    // The tree is recorded by its window and its parent is subclassed, because NM_CLICK goes to
    // the parent, not to the tree.
    trees_[window] = {&tree, parent};
    SetWindowSubclass(parent, TreeParentProc, kTreeParentSubclassId,
                      reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK WindowsDialogScreen::TreeParentProc(HWND window, UINT message, WPARAM wparam,
                                                     LPARAM lparam, UINT_PTR, DWORD_PTR data) {
    auto* screen = reinterpret_cast<WindowsDialogScreen*>(data);
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lparam);
        const auto tree = screen->trees_.find(header->hwndFrom);
        // The parent's own handling of the click runs before kMouseUp is raised.
        if (header->code == static_cast<UINT>(NM_CLICK) && tree != screen->trees_.end()) {
            const LRESULT result = DefSubclassProc(window, message, wparam, lparam);
            tree->second.tree->Raise(ControlEvent::kMouseUp);
            return result;
        }
    } else if (message == WM_NCDESTROY) {
        // When the parent is destroyed, every tree recorded under it is dropped and its subclass
        // removed, so no entry outlives its window.
        std::erase_if(screen->trees_,
                      [window](const auto& entry) { return entry.second.parent == window; });
        RemoveWindowSubclass(window, TreeParentProc, kTreeParentSubclassId);
    }
    return DefSubclassProc(window, message, wparam, lparam);
}

bool WindowsDialogScreen::ReleasedOverNodeIcon(const DialogControl& tree, std::size_t node) {
    (void)node;  // the node is the selected one: its item is the tree's caret
    HWND window = WindowOf(tree);
    if (window == nullptr) return false;
    // GetMessagePos gives the cursor's screen position at the last message. The halves go through
    // short so that positions left of or above the primary monitor stay negative.
    const DWORD position = GetMessagePos();
    TVHITTESTINFO hit{};
    hit.pt = {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
    ScreenToClient(window, &hit.pt);
    const auto item = reinterpret_cast<HTREEITEM>(
        SendMessageA(window, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    const auto selected =
        reinterpret_cast<HTREEITEM>(SendMessageA(window, TVM_GETNEXTITEM, TVGN_CARET, 0));
    // True only when the point is over the icon part of the caret's own item. A release elsewhere
    // on that item, or over another item, gives false.
    return item != nullptr && item == selected && (hit.flags & TVHT_ONITEMICON) != 0;
}

std::optional<std::size_t> WindowsDialogScreen::TrackComponentMenu(const TImageListPool& pool,
                                                                   const TPoolTemplate& owner) {
    const std::unique_ptr<std::remove_pointer_t<HMENU>, DestroyMenuHandle> menu(CreatePopupMenu());
    if (!menu) return std::nullopt;
    const auto& items = pool.Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i].visible) continue;
        if (!items[i].choice) {
            AppendMenuA(menu.get(), MF_SEPARATOR, 0, nullptr);
        } else {
            // Command identifiers are pool indices plus one, because TrackPopupMenu with
            // TPM_RETURNCMD returns 0 when nothing is chosen. For example, pool item 4 gets
            // identifier 5, and choosing it returns index 4. Skipped hidden items do not shift the
            // identifiers of later items.
            AppendMenuA(menu.get(), MF_STRING, i + 1, items[i].caption.c_str());
        }
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    const int chosen = TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN,
                                      cursor.x, cursor.y, 0, DialogWindow(owner), nullptr);
    if (chosen <= 0) return std::nullopt;
    return static_cast<std::size_t>(chosen - 1);
}

void WindowsDialogScreen::ShowTrayIcon(const std::string& tip) {
    tray_.Show(tip);
}

void WindowsDialogScreen::HideTrayIcon() {
    tray_.Hide();
}

bool WindowsDialogScreen::TrayIconVisible() {
    return tray_.Visible();
}

void WindowsDialogScreen::ShowBalloon(const BalloonMessage& balloon) {
    tray_.ShowBalloon(balloon);
}

void WindowsDialogScreen::HideWindow(std::uintptr_t handle) {
    HWND window = reinterpret_cast<HWND>(handle);
    if (window != nullptr && IsWindow(window)) ShowWindow(window, SW_HIDE);
}

void WindowsDialogScreen::BringBack(std::uintptr_t handle, bool restore) {
    HWND window = reinterpret_cast<HWND>(handle);
    if (window == nullptr || !IsWindow(window)) return;
    ShowWindow(window, SW_SHOW);
    BringWindowToTop(window);
    // SC_RESTORE is sent after showing, so a minimized window is back at its normal size before it
    // takes the foreground.
    if (restore) SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    SetForegroundWindow(window);
}

LRESULT CALLBACK WindowsDialogScreen::DialogProc(HWND window, UINT message, WPARAM wparam,
                                                 LPARAM lparam, UINT_PTR, DWORD_PTR data) {
    auto* screen = reinterpret_cast<WindowsDialogScreen*>(data);
    const auto adopted = screen->adopted_.find(window);
    TPoolTemplate* dialog = adopted != screen->adopted_.end() ? adopted->second : nullptr;
    switch (message) {
        case WM_TIMER:
            // The refresh timer is stopped while refresh_tick runs and re-armed only if the window
            // still exists afterwards, since the tick may destroy it.
            if (wparam == kRefreshTimerId && dialog != nullptr) {
                KillTimer(window, kRefreshTimerId);
                if (screen->events_.refresh_tick) screen->events_.refresh_tick(*dialog);
                if (IsWindow(window)) SetTimer(window, kRefreshTimerId, kRefreshInterval, nullptr);
                return 0;
            }
            if (wparam == kPageTimerId && dialog != nullptr) {
                // The page timer fires once: it is killed before MetaTimerTimer runs.
                KillTimer(window, kPageTimerId);
                dialog->MetaTimerTimer();
                return 0;
            }
            break;
        case WM_SYSCOMMAND:
            // The low four bits of the command are masked off before comparing, as the system uses
            // them.
            if ((wparam & 0xFFF0) == SC_MINIMIZE && dialog != nullptr) {
                // The minimize proceeds first; the wizard then hides to the tray when its icon
                // is visible.
                const LRESULT result = DefSubclassProc(window, message, wparam, lparam);
                if (screen->events_.minimized) screen->events_.minimized();
                return result;
            }
            break;
        case WM_NCDESTROY:
            // WM_NCDESTROY is the window's last message. Its timers, subclass and record all go,
            // so later lookups of the handle find nothing.
            KillTimer(window, kRefreshTimerId);
            KillTimer(window, kPageTimerId);
            RemoveWindowSubclass(window, DialogProc, kSubclassId);
            screen->adopted_.erase(window);
            break;
        default:
            break;
    }
    return DefSubclassProc(window, message, wparam, lparam);
}
