/*
 * Real-window versions of the test user's actions and the control factory. Each WindowUser action
 * looks up the control's HWND and, when there is none, runs ModelUser's version instead. Otherwise
 * it acts through SendMessageA, so the control's own handling runs before the call returns. Where
 * a real control would tell its parent of the change, Notify then sends the WM_COMMAND.
 * ShownWindowFactory runs the base preparation and then, if asked, makes the form visible.
 */
#include "window_controls.h"

#include <commctrl.h>

#include "ascii_case.h"

namespace dialogtest {

namespace {

// Sends a notification to the control's parent as the control itself does after a click.
void Notify(HWND control, WORD code) {
    // WM_COMMAND packs the control ID into the low word of wParam and the code into the high word,
    // with the control's handle in lParam, as the parent gets from a real control.
    SendMessageA(GetParent(control), WM_COMMAND,
                 MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code),
                 reinterpret_cast<LPARAM>(control));
}

// Equal start and end give an empty selection at the end of the text, so typed characters append;
// with "abc" the caret sits at 3.
void CaretToEnd(HWND edit) {
    const int length = GetWindowTextLengthA(edit);
    SendMessageA(edit, EM_SETSEL, length, length);
}

// Depth-first and in preorder: it walks siblings through TVGN_NEXT and recurses into each item's
// first child through TVGN_CHILD. It returns the first item whose lParam equals node, or nullptr.
void* FindItem(HWND tree, HTREEITEM item, std::size_t node) {
    for (; item != nullptr;
         item = reinterpret_cast<HTREEITEM>(
             SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        TVITEMA data{};
        // TVIF_HANDLE says hItem names the item; TVIF_PARAM asks for its lParam.
        data.mask = TVIF_PARAM | TVIF_HANDLE;
        data.hItem = item;
        SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data));
        if (static_cast<std::size_t>(data.lParam) == node) return item;
        auto* child = reinterpret_cast<HTREEITEM>(
            SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
        if (void* found = FindItem(tree, child, node)) return found;
    }
    return nullptr;
}

}  // namespace

void PumpMessages(DWORD milliseconds) {
    // The deadline is fixed once; with 0 milliseconds the loop never runs and nothing is
    // dispatched.
    const DWORD end = GetTickCount() + milliseconds;
    while (GetTickCount() < end) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(10);
    }
}

void ShownWindowFactory::BeforePreparation(
    DialogControl& form, std::span<const std::unique_ptr<DialogControl>> components) {
    // The base preparation runs first, so Visible is set on the form it prepared.
    WindowControlFactory::BeforePreparation(form, components);
    if (show_) form.SetInteger("Visible", 1);
}

HWND WindowOf(const DialogControl& control) {
    return reinterpret_cast<HWND>(control.WindowHandle());
}

std::string WindowText(HWND window) {
    // The zeroed buffer makes a failed read return ""; longer text is cut to 4095 characters.
    char text[4096] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

HWND TreeOf(const DialogControl& tree) {
    return WindowOf(tree);
}

void* TreeItemOfNode(HWND tree, std::size_t node) {
    // TVGN_ROOT gives the first top-level item; FindItem then covers its siblings and all their
    // descendants.
    auto* root = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    return FindItem(tree, root, node);
}

void WindowUser::Type(DialogControl& edit, std::string_view characters) {
    HWND window = WindowOf(edit);
    if (window == nullptr) return ModelUser::Type(edit, characters);
    for (char c : characters) {
        CaretToEnd(window);
        // The caret moves to the end before each character, in case the control has moved it. The
        // unsigned char cast keeps bytes above 127 from sign-extending into a huge WPARAM.
        SendMessageA(window, WM_CHAR, static_cast<unsigned char>(c), 1);
    }
}

void WindowUser::Replace(DialogControl& edit, std::string_view text) {
    HWND window = WindowOf(edit);
    if (window == nullptr) return ModelUser::Replace(edit, text);
    // Selects the whole text, so the replacement takes all of it. The string copy gives
    // EM_REPLACESEL a null-terminated text, which a string_view need not have.
    SendMessageA(window, EM_SETSEL, 0, -1);
    const std::string replacement(text);
    SendMessageA(window, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(replacement.c_str()));
}

void WindowUser::Click(DialogControl& control) {
    HWND window = WindowOf(control);
    if (window == nullptr) return ModelUser::Click(control);
    // A click lands inside the control: one that the test made without a size gets one.
    RECT client{};
    GetClientRect(window, &client);
    // The point (1,1) used below must lie inside the control, so a zero-size window is given
    // 80x20.
    if (IsRectEmpty(&client)) {
        SetWindowPos(window, nullptr, 0, 0, 80, 20, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    char class_name[64] = {};
    GetClassNameA(window, class_name, sizeof class_name);
    // A Button gets BM_CLICK and reports the click itself; other classes get a press and release
    // at (1,1).
    if (EqualsIgnoringAsciiCase(class_name, "Button")) {
        SendMessageA(window, BM_CLICK, 0, 0);
    } else {
        SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
        SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    }
}

void WindowUser::SelectItem(DialogControl& list, std::size_t index) {
    HWND window = WindowOf(list);
    if (window == nullptr) return ModelUser::SelectItem(list, index);
    // Setting the selection by message does not send the change notification, so Notify sends it
    // as a user's click would.
    if (list.Is(ControlKind::kComboBox)) {
        SendMessageA(window, CB_SETCURSEL, index, 0);
        Notify(window, CBN_SELCHANGE);
    } else {
        SendMessageA(window, LB_SETCURSEL, index, 0);
        Notify(window, LBN_SELCHANGE);
    }
}

// The space bar ticks or clears the selected item, as a user with the keyboard does.
void WindowUser::CheckItem(DialogControl& list, std::size_t index, bool checked) {
    HWND window = WindowOf(list);
    if (window == nullptr) return ModelUser::CheckItem(list, index, checked);
    SendMessageA(window, LB_SETCURSEL, index, 0);
    // Space toggles the selected item, so it is sent only when the state differs; asking for
    // checked on an item already checked sends nothing.
    if (list.ItemChecked(index) != checked) SendMessageA(window, WM_CHAR, ' ', 1);
}

void WindowUser::SelectNode(DialogControl& tree, std::size_t node) {
    HWND window = WindowOf(tree);
    if (window == nullptr) return ModelUser::SelectNode(tree, node);
    SendMessageA(window, TVM_SELECTITEM, TVGN_CARET,
                 reinterpret_cast<LPARAM>(TreeItemOfNode(window, node)));
}

void WindowUser::ChooseFolder(DialogControl& control, const std::string& path) {
    HWND window = WindowOf(control);
    // Shell pickers always go to the model user, as do controls without a window.
    if (window == nullptr || control.Is(ControlKind::kPTShellTree) ||
        control.Is(ControlKind::kPTShellList) || control.Is(ControlKind::kPTShellCombo)) {
        return ModelUser::ChooseFolder(control, path);
    }
    if (control.Is(ControlKind::kDriveComboBox)) {
        // A drive combo is matched by "letter:" in lower case, so "D:\Setup" looks for "d:".
        const std::string item = std::string(1, AsciiLower(path.empty() ? '\0' : path[0])) + ":";
        const LRESULT found =
            SendMessageA(window, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(item.c_str()));
        SendMessageA(window, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
        Notify(window, CBN_SELCHANGE);
        return;
    }
    // A file or folder of the list: its item is the last element of the path.
    std::string name = path;
    while (!name.empty() && name.back() == '\\') name.pop_back();
    // Trailing backslashes are stripped first, so "C:\Demo\Bin\" yields "Bin"; with no backslash
    // npos + 1 wraps to 0 and the whole name stays.
    name = name.substr(name.find_last_of('\\') + 1);
    const LRESULT count = SendMessageA(window, LB_GETCOUNT, 0, 0);
    // When no item matches, nothing is selected and no notification is sent.
    for (LRESULT i = 0; i < count; ++i) {
        char text[MAX_PATH] = {};
        SendMessageA(window, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        std::string_view shown = text;
        // Leading spaces are dropped before comparing; all-space text gives npos, which min clamps
        // to the size, leaving it empty.
        shown.remove_prefix(std::min(shown.find_first_not_of(' '), shown.size()));
        if (!EqualsIgnoringAsciiCase(shown, name)) continue;
        SendMessageA(window, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        // A directory list gets LBN_DBLCLK, the notification of a double-click on a folder; any
        // other list gets a selection change.
        Notify(window, control.Is(ControlKind::kDirectoryListBox) ? LBN_DBLCLK : LBN_SELCHANGE);
        return;
    }
}

void WindowUser::ReleaseKey(DialogControl& control) {
    HWND window = WindowOf(control);
    if (window == nullptr) return ModelUser::ReleaseKey(control);
    CaretToEnd(window);
    // Places the caret at the end first, then sends the release of the right-arrow key.
    SendMessageA(window, WM_KEYUP, VK_RIGHT, 0xC0000001);
}

// The factory lambda captures shown, so every factory it makes shows or hides its dialogs alike.
ControlSetup WindowControls(bool shown) {
    return {"Windows", [shown] { return std::make_unique<ShownWindowFactory>(shown); },
            [] { return std::make_unique<WindowUser>(); }};
}

}  // namespace dialogtest
