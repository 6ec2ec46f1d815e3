/*
 * Gives every dialog real Win32 windows. DialogWindows is built once per factory and holds what
 * all windows share: the screen DPI, the module instance, the loaded rich edit library, two window
 * classes that route messages to WindowedControl::OwnWindowProc, and a font cache.
 * WindowControlFactory makes a WindowedControl of every kind, each tied to that shared state.
 * BeforePreparation then makes the windows of a form once: the form's window first, then each
 * component's, and links them only after all exist. Cached fonts are deleted when the factory
 * ends, so no window may keep using one after that.
 */
#include "dialog_window_factory.h"

#include <commctrl.h>

#include "control_window.h"
#include "diagnostics.h"
#include "pool_template.h"

namespace {

// Falls back to kDesignDpi when no screen device context can be had, for example without a
// display.
int SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : kDesignDpi;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return UsableDpi(dpi);
}

// A failed registration is only logged; windows of that class then fail later when they are made.
void RegisterWindowClass(HINSTANCE instance, const char* name, UINT style) {
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.style = style;
    window_class.lpfnWndProc = WindowedControl::OwnWindowProc;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    window_class.lpszClassName = name;
    // A second factory of the process finds the class registered already.
    if (RegisterClassExA(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        LogDiagnostic(std::string("RegisterClassExA: cannot register ") + name + " (err=" +
                      std::to_string(GetLastError()) + ")");
    }
}

}  // namespace

// Members are set in declaration order: the DPI first, then the module, then the rich edit
// library.
DialogWindows::DialogWindows()
    : dpi_(SystemDpi()),
      instance_(GetModuleHandleA(nullptr)),
      rich_edit_(LoadLibraryA("riched20.dll")) {
    // Registers the common control classes before any control window can be made.
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&classes);
    RegisterWindowClass(instance_, kDialogClass, CS_DBLCLKS);
    RegisterWindowClass(instance_, kDrawnClass, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    if (rich_edit_ == nullptr) {
        LogDiagnostic("LoadLibraryA: riched20.dll (err=" + std::to_string(GetLastError()) + ")");
    }
}

// Deletes every cached font; the stock fallback font never enters the cache, so it is never
// deleted here.
DialogWindows::~DialogWindows() {
    for (const auto& entry : fonts_) DeleteObject(entry.second);
    if (rich_edit_ != nullptr) FreeLibrary(rich_edit_);
}

HFONT DialogWindows::FontFor(const std::string& face, int height, int style) {
    // The face is cut to LF_FACESIZE - 1 characters before it becomes part of the key, so faces
    // that differ only beyond that share one font.
    const std::string name = face.substr(0, LF_FACESIZE - 1);
    const auto key = std::make_tuple(name, height, style);
    const auto found = fonts_.find(key);
    if (found != fonts_.end()) return found->second;
    // Width 0 lets GDI choose; style 5, for example, gives a bold, underlined font that is neither
    // italic nor struck out.
    HFONT font = CreateFontA(height, 0, 0, 0, (style & 1) ? FW_BOLD : FW_NORMAL, (style & 2) != 0,
                             (style & 4) != 0, (style & 8) != 0, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, name.c_str());
    // A failed font is not cached, so the next call with the same key tries CreateFontA again.
    if (font == nullptr) {
        LogDiagnostic("CreateFontA: " + name + " (err=" + std::to_string(GetLastError()) + ")");
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    fonts_.emplace(key, font);
    return font;
}

std::unique_ptr<DialogControl> WindowControlFactory::Create(ControlKind kind, std::string name,
                                                            DialogControl* parent) {
    return std::make_unique<WindowedControl>(kind, std::move(name), parent, windows_);
}

void WindowControlFactory::BeforePreparation(
    DialogControl& form, std::span<const std::unique_ptr<DialogControl>> components) {
    // A root that is not windowed, or already has a window, is left alone, so preparing a dialog
    // twice makes no second set of windows.
    auto* root = dynamic_cast<WindowedControl*>(&form);
    if (root == nullptr || root->Window() != nullptr) return;
    if (!root->MakeWindow()) return;  // logged; the dialog stays the model alone
    std::vector<WindowedControl*> made;
    for (const std::unique_ptr<DialogControl>& component : components) {
        auto* control = dynamic_cast<WindowedControl*>(component.get());
        // Controls that IsFormDesigner picks get no window.
        if (control == nullptr || IsFormDesigner(*control)) continue;
        if (control->MakeWindow()) made.push_back(control);
    }
    // Linking waits until every window exists; only controls whose window was made are linked.
    root->LinkWindows();
    for (WindowedControl* control : made) control->LinkWindows();
}
