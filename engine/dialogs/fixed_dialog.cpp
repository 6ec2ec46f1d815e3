#include "fixed_dialog.h"

#include <cstring>
#include <string_view>

std::vector<DWORD> FixedDialogTemplate() {
    // DLGTEMPLATE, then menu, class and caption (all empty), then the point size and the face
    // name, all as 16-bit words.
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    // clang-format off
    std::vector<WORD> words = {
        LOWORD(style), HIWORD(style),
        0, 0,           // extended style
        0,              // number of controls
        0, 0, 160, 80,  // position and size in dialog units; set in pixels later
        0,              // no menu
        0,              // the standard dialog class
        0,              // empty caption
        8,              // point size
    };
    // clang-format on
    for (const char c : std::string_view("Tahoma")) words.push_back(static_cast<WORD>(c));
    words.push_back(0);
    std::vector<DWORD> storage((words.size() + 1) / 2, 0);
    std::memcpy(storage.data(), words.data(), words.size() * sizeof(WORD));
    return storage;
}

HWND AddFixedControl(HWND dialog, const char* window_class, const std::string& text, DWORD style,
                     int id, int x, int y, int width, int height) {
    HWND control = CreateWindowExA(0, window_class, text.c_str(), WS_CHILD | style, x, y, width,
                                   height, dialog, reinterpret_cast<HMENU>(INT_PTR{id}),
                                   GetModuleHandleA(nullptr), nullptr);
    if (control != nullptr) {
        SendMessageA(control, WM_SETFONT, SendMessageA(dialog, WM_GETFONT, 0, 0), FALSE);
    }
    return control;
}

SIZE CentreFixedDialog(HWND dialog, int width, int height) {
    const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    SetWindowPos(dialog, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{};
    GetClientRect(dialog, &client);
    return {client.right - client.left, client.bottom - client.top};
}

INT_PTR ShowFixedDialog(HWND owner, DLGPROC procedure, void* self) {
    const std::vector<DWORD> dialog_template = FixedDialogTemplate();
    const INT_PTR result = DialogBoxIndirectParamA(
        GetModuleHandleA(nullptr), reinterpret_cast<LPCDLGTEMPLATEA>(dialog_template.data()),
        owner, procedure, reinterpret_cast<LPARAM>(self));
    return result < 0 ? 0 : result;
}
