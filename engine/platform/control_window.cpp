/*
 * Ties a dialog control of the property model (DialogControl) to a Win32 window and keeps the two
 * in step. MakeWindow creates the window from RecipeFor's class and styles and stores `this` as a
 * window property, which FromWindow reads. It subclasses windows that are neither drawn kinds nor
 * forms, and pushes the whole model into the window with ShowAll. LinkWindows runs once the
 * children exist: it lays out aligned children, sets the z-order and links up-down buddies. Model
 * changes reach the window through StateChanged and NodeChanged, which route each property name to
 * a Show method. Child notifications that Windows sends to a container are reflected back to the
 * child's OnReflected.
 */
#include "control_window.h"

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>

#include "ascii_case.h"
#include "control_window_kinds.h"
#include "control_window_name.h"
#include "diagnostics.h"
#include "dialog_window_factory.h"

namespace {

// The window property that maps a window to its WindowedControl. Both window procedures remove it
// at WM_NCDESTROY.
constexpr char kControlProperty[] = "QorControl";

// ASCII case is ignored, so a property "caption" takes the "Caption" branch of ShowProperty.
bool Named(std::string_view property, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) {
        if (EqualsIgnoringAsciiCase(property, name)) return true;
    }
    return false;
}

// The system cursor of a cursor value of a dialog file (crArrow -2 ... crSizeAll -22); nothing
// for crDefault (0), crNone (-1 hides it) and values without a system cursor.
std::optional<LPCSTR> SystemCursor(std::int64_t cursor) {
    // Values with no case here (-5, -12 to -17) give nullopt, so OnOwnMessage leaves WM_SETCURSOR
    // to the default handling.
    switch (cursor) {
        case -2: return IDC_ARROW;
        case -3: return IDC_CROSS;
        case -4: return IDC_IBEAM;
        case -6: return IDC_SIZENESW;
        case -7: return IDC_SIZENS;
        case -8: return IDC_SIZENWSE;
        case -9: return IDC_SIZEWE;
        case -10: return IDC_UPARROW;
        case -11: return IDC_WAIT;
        case -18: return IDC_NO;
        case -19: return IDC_APPSTARTING;
        case -20: return IDC_HELP;
        case -21: return IDC_HAND;
        case -22: return IDC_SIZEALL;
        default: return std::nullopt;
    }
}

COLORREF ColorOf(const DialogColor& color) {
    // A system colour is looked up each time, so it follows the current scheme.
    return color.system ? GetSysColor(color.system_index) : static_cast<COLORREF>(color.rgb);
}

}  // namespace

WindowedControl::WindowedControl(ControlKind kind, std::string name, DialogControl* parent,
                                 DialogWindows& windows)
    : DialogControl(kind, std::move(name), parent), windows_(windows) {}

WindowedControl::~WindowedControl() {
    // The window's last message (WM_NCDESTROY) forgets it here.
    if (window_ != nullptr) DestroyWindow(window_);
    if (brush_ != nullptr) DeleteObject(brush_);
    ReleasePicture();
}

std::uintptr_t WindowedControl::WindowHandle() const {
    return reinterpret_cast<std::uintptr_t>(window_);
}

WindowedControl* WindowedControl::FromWindow(HWND window) {
    if (window == nullptr) return nullptr;
    // nullptr for a window that carries no property, such as a child that no WindowedControl
    // created.
    return static_cast<WindowedControl*>(GetPropA(window, kControlProperty));
}

WindowedControl* WindowedControl::ParentControl() const {
    // nullptr when the parent is missing or is not a windowed control.
    return dynamic_cast<WindowedControl*>(Parent());
}

HWND WindowedControl::ParentWindow() const {
    const WindowedControl* parent = ParentControl();
    return parent != nullptr ? parent->window_ : nullptr;
}

bool WindowedControl::TakeFocus() {
    // Without a window the model alone decides. With one, the model must accept and the window
    // must be enabled, and the result is true only when the focus really landed.
    if (window_ == nullptr) return DialogControl::TakeFocus();
    if (!DialogControl::TakeFocus() || !IsWindowEnabled(window_)) return false;
    SetFocus(window_);
    return GetFocus() == window_;
}

// ---- Making the window ------------------------------------------------------------------------

bool WindowedControl::MakeWindow() {
    // Calling it again is harmless; an existing window is kept.
    if (window_ != nullptr) return true;
    HWND parent = nullptr;
    // Only a form is top level. Every other kind needs its parent's window, so parents must be
    // made before their children.
    if (Kind() != ControlKind::kForm) {
        parent = ParentWindow();
        if (parent == nullptr) {
            LogDiagnostic("dialog control " + Name() + " left out: its parent has no window");
            return false;
        }
    }
    const WindowRecipe recipe = RecipeFor(*this);
    const ControlBounds bounds = ScaledBounds();
    RECT outer{bounds.left, bounds.top, bounds.left + bounds.width, bounds.top + bounds.height};
    if (Kind() == ControlKind::kForm) {
        // The file gives the client size; the frame comes around it.
        AdjustWindowRectEx(&outer, recipe.style, FALSE, recipe.ex_style);
    }
    // Children get ids from the shared counter; OnDialogKeys later reports the default button by
    // this id through GetDlgCtrlID.
    const HMENU id =
        parent != nullptr ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(windows_.NextId())) : nullptr;
    window_ = CreateWindowExA(recipe.ex_style, recipe.class_name, "", recipe.style, outer.left,
                              outer.top, outer.right - outer.left, outer.bottom - outer.top, parent,
                              id, windows_.Instance(), this);
    if (window_ == nullptr) {
        LogDiagnostic("CreateWindowExA: cannot make dialog control " + Name() + " of class " +
                      recipe.class_name + " (err=" + std::to_string(GetLastError()) + ")");
        return false;
    }
    // Set again here so a window whose class procedure never stored it still maps back to this
    // control.
    SetPropA(window_, kControlProperty, this);
    if (!IsDrawnKind(Kind()) && Kind() != ControlKind::kForm) {
        SetWindowSubclass(window_, SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
    }
    SetControlWindowName(window_, Name());
    // Runs inside MakeWindow so a new window shows its font, colours, text and content before
    // ShowAll's last step, Visible, shows it.
    ShowAll();
    return true;
}

void WindowedControl::ShowAll() {
    // Counts this control as showing while the model is copied into the window.
    const StateCount showing(showing_);
    ShowFont();
    ShowColor();
    EnableWindow(window_, Enabled() ? TRUE : FALSE);
    ShowText();
    ShowEditState();
    ShowChecked();
    ShowItems();
    ShowFolderList();
    ShowAllNodes();
    ShowRange();
    ShowAnimation();
    ShowDocument();
    ShowMovie();
    ShowProperty("Visible");
}

void WindowedControl::LinkWindows() {
    if (window_ == nullptr) return;
    const StateCount showing(showing_);
    if (IsContainerKind(Kind())) {
        // Align layout of the children within this window's client area.
        RECT client{};
        GetClientRect(window_, &client);
        std::vector<AlignedChild> aligned;
        std::vector<WindowedControl*> owners;
        for (DialogControl* child : Children()) {
            auto* control = dynamic_cast<WindowedControl*>(child);
            // Align 0 means no alignment; such children keep their own bounds.
            if (control == nullptr || control->Integer("Align") == 0) continue;
            if (control->Integer("Align") == 6) continue;  // alCustom: placed by its owner
            // Cleared first so ScaledBounds gives the file's bounds as ApplyAlign's input and not
            // the previous aligned result.
            control->aligned_.reset();
            aligned.push_back({static_cast<int>(control->Integer("Align")), control->ScaledBounds()});
            owners.push_back(control);
        }
        // ApplyAlign rewrites each entry's bounds within the client size. `aligned` and `owners`
        // share indexes, which is how the results get back to their controls.
        ApplyAlign(aligned, client.right, client.bottom);
        for (std::size_t i = 0; i < owners.size(); ++i) {
            owners[i]->aligned_ = aligned[i].bounds;
            owners[i]->ShowBounds();
        }
        // Tab order: windowed children by TabOrder on top, the drawn ones below them (they are
        // painted under every windowed control), later ones over earlier ones.
        std::vector<WindowedControl*> windowed, drawn;
        for (DialogControl* child : Children()) {
            auto* control = dynamic_cast<WindowedControl*>(child);
            if (control == nullptr || control->window_ == nullptr) continue;
            (KindInfo(control->Kind()).windowed ? windowed : drawn).push_back(control);
        }
        // The sort is stable, so controls with equal TabOrder keep their file order.
        std::stable_sort(windowed.begin(), windowed.end(), [](auto* a, auto* b) {
            return a->TabOrder() < b->TabOrder();
        });
        std::reverse(drawn.begin(), drawn.end());
        // Each window goes just below the one before it. Windowed A (TabOrder 1) and B (0) with
        // drawn C and D end up top to bottom as B, A, D, C.
        HWND after = HWND_TOP;
        for (auto* list : {&windowed, &drawn}) {
            for (WindowedControl* control : *list) {
                SetWindowPos(control->window_, after, 0, 0, 0, 0,
                             SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
                after = control->window_;
            }
        }
    }
    // The active page and the up-down buddy wait until here because they can refer to siblings
    // made after this control.
    if (Is(ControlKind::kPageControl)) ShowActivePage();
    if (Is(ControlKind::kUpDown)) {
        auto* buddy = dynamic_cast<WindowedControl*>(Value("Associate").component);
        if (buddy != nullptr && buddy->window_ != nullptr) {
            SendMessageA(window_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy->window_), 0);
        }
        ShowRange();
    }
}

// ---- Geometry, font, colour --------------------------------------------------------------------

ControlBounds WindowedControl::ScaledBounds() const {
    // An aligned position set by the parent's LinkWindows overrides the file's bounds.
    if (aligned_) return *aligned_;
    const int dpi = windows_.Dpi();
    if (Kind() == ControlKind::kForm) {
        // A ClientWidth or ClientHeight above zero wins; otherwise Width or Height is used.
        const std::int64_t width =
            Integer("ClientWidth") > 0 ? Integer("ClientWidth") : Integer("Width");
        const std::int64_t height =
            Integer("ClientHeight") > 0 ? Integer("ClientHeight") : Integer("Height");
        ControlBounds b = ScaleBounds(ClampBounds(0, 0, width, height), dpi);
        const ControlBounds place = ClampBounds(Integer("Left"), Integer("Top"), 0, 0);
        // The position is kept on the primary screen. On a screen 1024 wide, a form 400 wide may
        // start at 0 to 624; a form wider than the screen starts at 0.
        b.left = std::clamp(place.left, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - b.width));
        b.top = std::clamp(place.top, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - b.height));
        return b;
    }
    return ScaleBounds(
        ClampBounds(Integer("Left"), Integer("Top"), Integer("Width"), Integer("Height")), dpi);
}

void WindowedControl::ShowBounds() {
    if (Kind() == ControlKind::kForm) {
        const ControlBounds b = ScaledBounds();
        RECT outer{b.left, b.top, b.left + b.width, b.top + b.height};
        // The current styles are read back from the window, so the frame matches the window as it
        // now is.
        AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrA(window_, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrA(window_, GWL_EXSTYLE)));
        SetWindowPos(window_, nullptr, outer.left, outer.top, outer.right - outer.left,
                     outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    if (Kind() == ControlKind::kTabSheet) {
        // A sheet fills its page control's display area.
        if (WindowedControl* pages = ParentControl(); pages != nullptr && pages->window_) {
            RECT area{};
            GetClientRect(pages->window_, &area);
            // With FALSE, TCM_ADJUSTRECT shrinks the page control's client rectangle to the area
            // below its tabs.
            SendMessageA(pages->window_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
            SetWindowPos(window_, nullptr, area.left, area.top, area.right - area.left,
                         area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return;
    }
    const ControlBounds b = ScaledBounds();
    SetWindowPos(window_, nullptr, b.left, b.top, b.width, b.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

HFONT WindowedControl::Font() {
    WindowedControl* parent = ParentControl();
    // With ParentFont, the font comes from the nearest ancestor without it, and at the latest from
    // the form.
    if (Kind() != ControlKind::kForm && Integer("ParentFont") != 0 && parent != nullptr) {
        return parent->Font();
    }
    const PropertyBag* font = static_cast<const DialogControl&>(*this).Sub("Font");
    std::string face = font != nullptr ? font->TextValue("Name") : std::string();
    if (face.empty()) face = "Tahoma";
    const int height = FontHeightAt(font != nullptr ? font->Integer("Height") : 0,
                                    font != nullptr ? font->Integer("Size") : 0, windows_.Dpi());
    // Only the low four style bits are passed on to FontFor.
    const int style = font != nullptr ? static_cast<int>(font->Integer("Style") & 15) : 0;
    return windows_.FontFor(face, height, style);
}

void WindowedControl::ShowFont() {
    if (window_ == nullptr) return;
    font_ = Font();
    SendMessageA(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    if (Is(ControlKind::kCheckListBox)) {
        // Items as high as the text and the check box.
        HDC dc = GetDC(window_);
        HGDIOBJ old = SelectObject(dc, font_);
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(window_, dc);
        // Example: a font 13 pixels high at 96 DPI gives items 16 pixels high.
        SendMessageA(window_, LB_SETITEMHEIGHT, 0, metrics.tmHeight + ScaleToDpi(3, windows_.Dpi()));
    }
    // A label is measured again because its auto size depends on the new font.
    if (Is(ControlKind::kLabel)) ShowText();  // an auto-sized label measures its text again
    for (DialogControl* child : Children()) {
        auto* control = dynamic_cast<WindowedControl*>(child);
        // Each child that inherits the font is shown again, and recursively its own children that
        // inherit, so one change reaches the whole subtree.
        if (control != nullptr && control->Integer("ParentFont") != 0) control->ShowFont();
    }
}

// nullopt means no colour of its own. ShowColor then makes no brush, and the WM_CTLCOLOR answer
// uses the system brush.
std::optional<COLORREF> WindowedControl::Background() const {
    const std::int64_t color = Integer("Color");
    if (HasWindowColor(Kind())) {
        // These kinds have the window colour unless the file gives another one.
        if (color == kDefaultControlColor) return std::nullopt;
    } else if (Kind() != ControlKind::kForm && Integer("ParentColor") != 0) {
        const WindowedControl* parent = ParentControl();
        // Inherits the parent's background, which may itself be inherited, and nullopt without a
        // windowed parent.
        return parent != nullptr ? parent->Background() : std::nullopt;
    }
    const std::optional<DialogColor> decoded = DecodeColor(color);
    // A value DecodeColor cannot read gives no colour rather than a wrong one.
    if (!decoded) return std::nullopt;
    return ColorOf(*decoded);
}

COLORREF WindowedControl::TextColor() const {
    const WindowedControl* parent = ParentControl();
    if (Kind() != ControlKind::kForm && Integer("ParentFont") != 0 && parent != nullptr) {
        // Text colour follows ParentFont, just as Font does.
        return parent->TextColor();
    }
    const PropertyBag* font = static_cast<const DialogControl&>(*this).Sub("Font");
    const std::optional<DialogColor> color =
        DecodeColor(font != nullptr ? font->Integer("Color") : -16777208);
    // An undecodable font colour falls back to the system window text colour.
    return color ? ColorOf(*color) : GetSysColor(COLOR_WINDOWTEXT);
}

void WindowedControl::ShowColor() {
    if (window_ == nullptr) return;
    const std::optional<COLORREF> color = Background();
    // The brush is kept while the colour is unchanged. It is deleted when the colour changes or
    // disappears, and a new one is made only when needed.
    if (brush_ != nullptr && (!color || *color != brush_color_)) {
        DeleteObject(brush_);
        brush_ = nullptr;
    }
    if (color && brush_ == nullptr) {
        brush_ = CreateSolidBrush(*color);
        brush_color_ = *color;
    }
    // These common controls take colours through their own messages. Passing -1, CLR_DEFAULT or
    // EM_SETBKGNDCOLOR's wparam 1 restores their system colour when there is no colour.
    if (Is(ControlKind::kTreeView) || Is(ControlKind::kPTShellTree)) {
        SendMessageA(window_, TVM_SETBKCOLOR, 0, color ? static_cast<LPARAM>(*color) : -1);
        SendMessageA(window_, TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(TextColor()));
    }
    if (Is(ControlKind::kPTShellList)) {
        const COLORREF back = color.value_or(GetSysColor(COLOR_WINDOW));
        SendMessageA(window_, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(back));
        SendMessageA(window_, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(back));
        SendMessageA(window_, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(TextColor()));
    }
    if (Is(ControlKind::kRichEdit)) {
        SendMessageA(window_, EM_SETBKGNDCOLOR, color ? 0 : 1, color ? *color : 0);
    }
    if (Is(ControlKind::kProgressBar)) {
        SendMessageA(window_, PBM_SETBKCOLOR, 0, color ? static_cast<LPARAM>(*color) : CLR_DEFAULT);
    }
    InvalidateRect(window_, nullptr, TRUE);
    // Children that inherit the colour are updated recursively, as in ShowFont.
    for (DialogControl* child : Children()) {
        auto* control = dynamic_cast<WindowedControl*>(child);
        if (control != nullptr && control->Integer("ParentColor") != 0) control->ShowColor();
    }
}

// ---- Model to window ---------------------------------------------------------------------------

void WindowedControl::StateChanged(ControlAspect aspect, std::string_view property) {
    // Updates are dropped while the control has no window or while taking_ is above zero.
    if (window_ == nullptr || taking_ > 0) return;
    const StateCount showing(showing_);
    switch (aspect) {
        case ControlAspect::kProperty: ShowProperty(property); break;
        case ControlAspect::kItemChecks: InvalidateRect(window_, nullptr, TRUE); break;
        case ControlAspect::kItemSelection: ShowItemSelection(); break;
        case ControlAspect::kNodes: ShowAllNodes(); break;
        case ControlAspect::kNodeSelection: ShowSelectedNode(); break;
        case ControlAspect::kFolder: ShowFolderList(); break;
        case ControlAspect::kDocument: ShowDocument(); ShowMovie(); break;
    }
}

// Refreshes one tree node instead of all of them, with the same guards as StateChanged.
void WindowedControl::NodeChanged(std::size_t index) {
    if (window_ == nullptr || taking_ > 0) return;
    const StateCount showing(showing_);
    ShowNode(index);
}

void WindowedControl::ShowProperty(std::string_view property) {
    // The first matching branch wins, so each property name belongs to exactly one branch.
    if (Named(property, {"Left", "Top", "Width", "Height", "ClientWidth", "ClientHeight"})) {
        ShowBounds();
    } else if (Named(property, {"Align"})) {
        // Alignment is the parent's business: changing Align lays out every aligned sibling again.
        if (WindowedControl* parent = ParentControl()) parent->LinkWindows();
    } else if (Named(property, {"Visible", "TabVisible"})) {
        if (Is(ControlKind::kTabSheet)) {
            // A sheet's visibility decides which page the page control shows, so the page control
            // handles it.
            if (WindowedControl* pages = ParentControl()) pages->ShowActivePage();
        } else {
            const bool visible = Integer("Visible") != 0;
            const bool was_visible = IsWindowVisible(window_) != FALSE;
            // A form is shown activated; any other control is shown without taking the activation.
            ShowWindow(window_, visible ? (Kind() == ControlKind::kForm ? SW_SHOW : SW_SHOWNA)
                                        : SW_HIDE);
            // Focuses a control only when the form goes from hidden to shown, not on every Visible
            // change.
            if (Kind() == ControlKind::kForm && visible && !was_visible) FocusFirstControl();
        }
    } else if (Named(property, {"Enabled"})) {
        EnableWindow(window_, Enabled() ? TRUE : FALSE);
    } else if (Named(property, {"Font", "ParentFont"})) {
        ShowFont();
        InvalidateRect(window_, nullptr, TRUE);
    } else if (Named(property, {"Color", "ParentColor"})) {
        ShowColor();
    } else if (Named(property, {"Caption", "Text", "Lines"})) {
        ShowText();
    } else if (Named(property, {"Items"})) {
        ShowItems();
    } else if (Named(property, {"ItemIndex"})) {
        ShowItemIndex();
    } else if (Named(property, {"Checked", "State"})) {
        ShowChecked();
    } else if (Named(property, {"ReadOnly", "MaxLength", "PasswordChar", "HideSelection"})) {
        ShowEditState();
        ShowTreeStyle();
    } else if (Named(property, {"Position", "Min", "Max", "Frequency", "LineSize", "PageSize"})) {
        ShowRange();
    } else if (Named(property, {"ActivePage"})) {
        ShowActivePage();
    } else if (Named(property, {"Directory", "FileName", "Drive", "Mask", "Filter", "TextCase"})) {
        ShowFolderList();
        ShowAnimation();
    } else if (Is(ControlKind::kAnimate)) {
        ShowAnimation();
    } else {
        // Properties that only change the drawing (pictures, shapes, gauges, bevels).
        if (Named(property, {"Picture"})) ReleasePicture();
        InvalidateRect(window_, nullptr, TRUE);
    }
}

// ---- Messages ----------------------------------------------------------------------------------

bool WindowedControl::ReflectToChild(UINT message, WPARAM wparam, LPARAM lparam,
                                     LRESULT& result) {
    // Windows sends these notifications to the parent. The child is found through lparam, NMHDR or
    // DRAWITEMSTRUCT, and its own control answers them.
    HWND child = nullptr;
    switch (message) {
        case WM_COMMAND:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
            child = reinterpret_cast<HWND>(lparam);
            break;
        case WM_NOTIFY:
            child = reinterpret_cast<const NMHDR*>(lparam)->hwndFrom;
            break;
        case WM_DRAWITEM:
            child = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam)->hwndItem;
            break;
        default:
            return false;
    }
    WindowedControl* control = FromWindow(child);
    // False when the child is not a WindowedControl, for example a window scroll bar whose lparam
    // is 0, or when it declines. The parent then handles the message as usual.
    return control != nullptr && control->OnReflected(message, wparam, lparam, result);
}

bool WindowedControl::OnReflected(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
    switch (message) {
        case WM_COMMAND: {
            const WORD code = HIWORD(wparam);
            // The text, list and shell handlers are tried in that order; the first that takes the
            // code ends the search.
            return OnTextCommand(code) || OnListCommand(code) || OnShellCommand(code);
        }
        case WM_NOTIFY: {
            const NMHDR& header = *reinterpret_cast<const NMHDR*>(lparam);
            if (Is(ControlKind::kTreeView)) {
                if (header.code == TVN_BEGINLABELEDITA || header.code == TVN_BEGINLABELEDITW) {
                    // Returning TRUE to a begin-label-edit notification cancels the edit, so
                    // ReadOnly blocks renaming nodes. Both the ANSI and the wide codes are
                    // checked.
                    result = Integer("ReadOnly") != 0 ? TRUE : FALSE;
                    return true;
                }
                return OnTreeNotify(header);
            }
            if (Is(ControlKind::kPageControl)) return OnTabNotify(header);
            return OnShellNotify(header, result);
        }
        case WM_HSCROLL:
        case WM_VSCROLL:
            return OnRangeScroll();
        case WM_DRAWITEM:
            if (OnShellDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam))) {
                result = TRUE;
                return true;
            }
            // A check list box is owner-drawn; any other drawing request not taken by the shell
            // handler goes back to the default.
            if (!Is(ControlKind::kCheckListBox)) return false;
            DrawCheckListItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
            result = TRUE;
            return true;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN: {
            HDC dc = reinterpret_cast<HDC>(wparam);
            // Disabled controls get grey text whatever their font colour.
            SetTextColor(dc, IsWindowEnabled(window_) ? TextColor() : GetSysColor(COLOR_GRAYTEXT));
            if (brush_ != nullptr) {
                SetBkColor(dc, brush_color_);
                result = reinterpret_cast<LRESULT>(brush_);
            } else {
                // Without a brush of their own, window-coloured kinds get the window colour and
                // the others the button face. The system brush is returned and must not be
                // deleted.
                const int system = HasWindowColor(Kind()) ? COLOR_WINDOW : COLOR_BTNFACE;
                SetBkColor(dc, GetSysColor(system));
                result = reinterpret_cast<LRESULT>(GetSysColorBrush(system));
            }
            return true;
        }
        default:
            return false;
    }
}

LRESULT CALLBACK WindowedControl::SubclassProc(HWND window, UINT message, WPARAM wparam,
                                               LPARAM lparam, UINT_PTR, DWORD_PTR data) {
    auto* control = reinterpret_cast<WindowedControl*>(data);
    LRESULT result = 0;
    // WM_NCDESTROY is the last message: the subclass, the property and the name go, and window_ is
    // cleared. The destructor and later updates then see no window.
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, SubclassProc, 0);
        RemovePropA(window, kControlProperty);
        ClearControlWindowName(window);
        control->window_ = nullptr;
        control->tree_items_.clear();
        return DefSubclassProc(window, message, wparam, lparam);
    }
    // Containers first reflect child notifications, then handle their own messages.
    if (IsContainerKind(control->Kind()) && ReflectToChild(message, wparam, lparam, result)) {
        return result;
    }
    if (control->OnOwnMessage(message, wparam, lparam, result)) return result;
    return DefSubclassProc(window, message, wparam, lparam);
}

bool WindowedControl::OnOwnMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
    switch (message) {
        case WM_SETCURSOR: {
            // The control's Cursor over its client area (a hand over a link-like label, say).
            const std::int64_t cursor = Integer("Cursor");
            // Only the client area counts, and 0 leaves the default cursor. Returning TRUE keeps
            // the default handling from resetting the cursor.
            if (LOWORD(lparam) != HTCLIENT || cursor == 0) return false;
            if (cursor == -1) {
                SetCursor(nullptr);
            } else if (const std::optional<LPCSTR> shape = SystemCursor(cursor)) {
                SetCursor(LoadCursorA(nullptr, *shape));
            } else {
                return false;
            }
            result = TRUE;
            return true;
        }
        case WM_ERASEBKGND:
            // A group box draws its frame and caption only: its inside is the background.
            if (!Is(ControlKind::kGroupBox)) return false;
            {
                RECT client{};
                GetClientRect(window_, &client);
                FillRect(reinterpret_cast<HDC>(wparam), &client,
                         brush_ != nullptr ? brush_ : GetSysColorBrush(COLOR_BTNFACE));
            }
            result = TRUE;
            return true;
        case WM_CHAR:
        case WM_KEYDOWN:
        case WM_PASTE:
            // A masked edit may take these keys first. Of the rest, only a space typed in a check
            // list box is taken, to toggle the check.
            if (Is(ControlKind::kMaskEdit) && OnMaskedKey(message, wparam)) return true;
            if (message != WM_CHAR) return false;
            if (Is(ControlKind::kCheckListBox) && wparam == ' ') return OnCheckListKey(wparam);
            return false;
        case WM_KEYUP:
            return OnEditKey(message, wparam);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            return Is(ControlKind::kCheckListBox) && OnCheckListMouse(message, lparam);
        default:
            return false;
    }
}

LRESULT CALLBACK WindowedControl::OwnWindowProc(HWND window, UINT message, WPARAM wparam,
                                                LPARAM lparam) {
    // The control is stored from WM_NCCREATE on. Messages that arrive before it find no control
    // and go to DefWindowProcA.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lparam);
        SetPropA(window, kControlProperty, create->lpCreateParams);
    }
    WindowedControl* control = FromWindow(window);
    if (control == nullptr) return DefWindowProcA(window, message, wparam, lparam);
    LRESULT result = 0;
    if (ReflectToChild(message, wparam, lparam, result)) return result;
    // Only a form answers the dialog-manager keys, before its own message handling.
    if (control->Kind() == ControlKind::kForm &&
        control->OnDialogKeys(message, wparam, lparam, result)) {
        return result;
    }
    if (message == WM_SETCURSOR && control->OnOwnMessage(message, wparam, lparam, result)) {
        return result;
    }
    switch (message) {
        case WM_NCDESTROY:
            RemovePropA(window, kControlProperty);
            ClearControlWindowName(window);
            control->window_ = nullptr;
            break;
        // Painting the background here would flicker, since Paint covers the whole client area.
        case WM_ERASEBKGND:
            return TRUE;  // WM_PAINT fills the whole client area
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            HDC dc = BeginPaint(window, &paint);
            RECT client{};
            GetClientRect(window, &client);
            control->Paint(dc, client);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_LBUTTONUP:
            // A click on a control raises Click and then MouseUp; a click on a form goes to the
            // default.
            if (control->Kind() != ControlKind::kForm) {
                control->Raise(ControlEvent::kClick);
                control->Raise(ControlEvent::kMouseUp);
                return 0;
            }
            break;
        case WM_CLOSE:
            // The window is never destroyed here; closing is left to close_requested, and without
            // it the window stays.
            if (control->close_requested) control->close_requested();
            return 0;
        default:
            break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

// ---- The dialog window's keyboard interface -------------------------------------------------------

WindowedControl* WindowedControl::ButtonWith(const char* property) {
    // A depth-first search over every descendant. Children are pushed in order and taken from the
    // back, so for children [A, B], B and its children are checked before A.
    std::vector<DialogControl*> pending(Children().begin(), Children().end());
    while (!pending.empty()) {
        DialogControl* control = pending.back();
        pending.pop_back();
        auto* button = dynamic_cast<WindowedControl*>(control);
        if (button != nullptr && button->Is(ControlKind::kButton) && button->window_ != nullptr &&
            button->Integer(property) != 0 && IsWindowVisible(button->window_) &&
            IsWindowEnabled(button->window_)) {
            return button;
        }
        pending.insert(pending.end(), control->Children().begin(), control->Children().end());
    }
    return nullptr;
}

// The wizard's message loop passes keys through IsDialogMessage: Enter asks for the default
// button (DM_GETDEFID) and clicks it, Escape sends IDCANCEL, which clicks the cancel button.
bool WindowedControl::OnDialogKeys(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
    if (message == DM_GETDEFID) {
        WindowedControl* button = ButtonWith("Default");
        // DC_HASDEFID marks the id as valid; a result of 0 means there is no default button.
        result = button != nullptr ? MAKELRESULT(GetDlgCtrlID(button->window_), DC_HASDEFID) : 0;
        return true;
    }
    // lparam 0 marks the IDCANCEL that IsDialogMessage sends for Escape, not a notification from a
    // button. It is answered even with no cancel button, so the default procedure does nothing
    // more.
    if (message == WM_COMMAND && lparam == 0 && LOWORD(wparam) == IDCANCEL) {
        if (WindowedControl* button = ButtonWith("Cancel")) {
            SendMessageA(button->window_, BM_CLICK, 0, 0);
        }
        result = 0;
        return true;
    }
    return false;
}

// A dialog that is shown puts the focus on its ActiveControl, or on its first control in tab
// order, so the keyboard works at once.
void WindowedControl::FocusFirstControl() {
    auto* active = dynamic_cast<WindowedControl*>(Value("ActiveControl").component);
    // ActiveControl is used only when it has a visible window. Otherwise GetNextDlgTabItem with
    // nullptr gives the form's first tab stop, or nullptr when there is none.
    HWND target = active != nullptr && active->window_ != nullptr && IsWindowVisible(active->window_)
                      ? active->window_
                      : GetNextDlgTabItem(window_, nullptr, FALSE);
    if (target != nullptr) SetFocus(target);
}
