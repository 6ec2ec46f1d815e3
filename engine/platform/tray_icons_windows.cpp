/*
 * Puts the program's icon in the notification area and routes its clicks back. A hidden popup
 * window of a registered class receives the shell's callback messages. MessageProc finds the
 * owning TrayIcons through that window's user data and calls the click handler. Show adds the icon
 * or modifies it once visible, and Hide deletes it. ShowBalloon either asks the shell for a
 * balloon over the icon or opens the program's own balloon window. Every shell call goes through
 * the options' notify function.
 */
#include "tray_icons_windows.h"

#include <cstring>

#include "balloon_window.h"
#include "diagnostics.h"
#include "file_system.h"

namespace {

constexpr char kClassName[] = "TImageListPool";

// Copies text into a fixed field of the icon data, cut to fit with its terminating zero.
template <std::size_t N>
void CopyField(char (&field)[N], const std::string& text) {
    // Leaves room for the terminating zero: a 200-character tip going into the 128-byte szTip
    // keeps 127 characters, with the zero at index 127.
    const std::size_t length = text.size() < N ? text.size() : N - 1;
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

// The program's first icon, or nullptr when it has none.
HICON ProgramIcon() {
    const std::string path = OwnProgramPath();
    if (path.empty()) return nullptr;
    HICON icon = ExtractIconA(GetModuleHandleA(nullptr), path.c_str(), 0);
    // ExtractIconA gives 1 when the file holds no icons it can read, and null when there are none;
    // both count as no icon.
    return reinterpret_cast<std::uintptr_t>(icon) > 1 ? icon : nullptr;
}

}  // namespace

bool ShellShowsBalloons(unsigned long major, unsigned long minor) {
    // For example, 4.90 and 5.0 pass, but 4.10 does not.
    return major > 4 || (major == 4 && minor >= 90);
}

TrayIcons::TrayIcons(std::function<void()> clicked, TrayOptions options)
    : clicked_(std::move(clicked)), options_(std::move(options)) {}

TrayIcons::~TrayIcons() {
    // The icon is removed from the shell while window_ still names it. Only an extracted icon is
    // destroyed, since the system's shared icon is not owned.
    Hide();
    if (HWND balloon = CurrentBalloonWindow()) DestroyWindow(balloon);
    if (window_ != nullptr) DestroyWindow(window_);
    if (own_icon_) DestroyIcon(icon_);
}

HWND TrayIcons::MessageWindow() {
    if (window_ != nullptr) return window_;
    WNDCLASSA window_class{};
    // The class is registered once per process; a later TrayIcons finds it here and reuses it.
    if (!GetClassInfoA(GetModuleHandleA(nullptr), kClassName, &window_class)) {
        window_class.lpfnWndProc = MessageProc;
        window_class.hInstance = GetModuleHandleA(nullptr);
        window_class.lpszClassName = kClassName;
        if (RegisterClassA(&window_class) == 0) {
            LogDiagnostic(LastCallFailure("RegisterClassA"));
            return nullptr;
        }
    }
    // A top-level window that is never shown: the shell sends it the icons' messages.
    window_ = CreateWindowExA(0, kClassName, kClassName, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    if (window_ == nullptr) {
        LogDiagnostic(LastCallFailure("CreateWindowExA"));
        return nullptr;
    }
    // MessageProc reads this pointer back. Messages that arrive before it is set, such as those
    // sent during creation, find null and go to DefWindowProcA.
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return window_;
}

HWND TrayIcons::BalloonWindow() const {
    return CurrentBalloonWindow();
}

NOTIFYICONDATAA TrayIcons::IconData(UINT flags) {
    NOTIFYICONDATAA data{};
    // The size of the structure that Windows 2000 introduced: every later shell takes it, and
    // it has the balloon fields.
    data.cbSize = NOTIFYICONDATAA_V2_SIZE;
    data.hWnd = MessageWindow();
    data.uID = kTrayIcon;
    data.uFlags = flags;
    return data;
}

void TrayIcons::Show(const std::string& tip) {
    // Without the window the shell has nowhere to send clicks, so nothing is shown.
    if (MessageWindow() == nullptr) return;
    if (icon_ == nullptr) {
        icon_ = ProgramIcon();
        own_icon_ = icon_ != nullptr;
        // The system icon is left unowned, so the destructor does not destroy it.
        if (icon_ == nullptr) icon_ = LoadIconA(nullptr, IDI_APPLICATION);
    }
    NOTIFYICONDATAA data = IconData(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    data.uCallbackMessage = kCallbackMessage;
    data.hIcon = icon_;
    CopyField(data.szTip, tip);
    // The first accepted call adds the icon; later calls modify it in place, so a new tip replaces
    // the old one instead of adding a second icon.
    const DWORD action = visible_ ? NIM_MODIFY : NIM_ADD;
    if (options_.notify(action, &data)) {
        visible_ = true;
    } else {
        LogDiagnostic(
            LastCallFailure(visible_ ? "Shell_NotifyIconA (modify)" : "Shell_NotifyIconA (add)"));
    }
}

void TrayIcons::Hide() {
    // visible_ is cleared even if the delete call fails.
    if (!visible_) return;
    NOTIFYICONDATAA data = IconData(0);
    options_.notify(NIM_DELETE, &data);
    visible_ = false;
}

void TrayIcons::ShowBalloon(const BalloonMessage& balloon) {
    // The tip is refreshed and the icon added first, because the shell's balloon is a modification
    // of an icon it already holds.
    Show(balloon.tip);
    if (!options_.shell_balloons) {
        ShowBalloonWindow(balloon);
        return;
    }
    if (!visible_) return;  // the shell took no icon to show the balloon over
    NOTIFYICONDATAA data = IconData(NIF_INFO);
    CopyField(data.szInfo, balloon.text);
    CopyField(data.szInfoTitle, balloon.title);
    data.uTimeout = balloon.timeout_ms;
    data.dwInfoFlags = balloon.icon_flags;
    if (!options_.notify(NIM_MODIFY, &data)) {
        LogDiagnostic(LastCallFailure("Shell_NotifyIconA (balloon)"));
    }
}

LRESULT CALLBACK TrayIcons::MessageProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* icons = reinterpret_cast<TrayIcons*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // Only the callback for icon 1 is handled, and only once the user data points at the object.
    if (message == kCallbackMessage && icons != nullptr && wparam == kTrayIcon) {
        // TrayClick and TrayDblClick: both bring the wizard back.
        const UINT mouse = static_cast<UINT>(lparam);
        if ((mouse == WM_LBUTTONUP || mouse == WM_LBUTTONDBLCLK) && icons->clicked_) {
            icons->clicked_();
        }
        // Other mouse messages, such as moves and right clicks, are consumed without action.
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}
