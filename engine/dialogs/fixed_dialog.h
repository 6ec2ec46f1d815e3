#pragma once

#include <windows.h>

#include <string>
#include <vector>

// What the engine's fixed dialogs (the language dialog, the download retry dialogs) are made
// of: a dialog template without controls, with the dialog border and the font Tahoma 8, whose
// controls are created in pixels when the dialog starts; and the creation of one such control.

// The template for DialogBoxIndirectParamA, aligned on 32 bits.
std::vector<DWORD> FixedDialogTemplate();

// A child control of `dialog` with the dialog's font; `style` is added to WS_CHILD.
HWND AddFixedControl(HWND dialog, const char* window_class, const std::string& text, DWORD style,
                     int id, int x, int y, int width, int height);

// Gives the dialog its outer size and centres it on the screen; returns its client size.
SIZE CentreFixedDialog(HWND dialog, int width, int height);

// Shows a fixed dialog modally: `procedure` receives `self` as the WM_INITDIALOG parameter.
// The dialog's result, or 0 when it could not be created.
INT_PTR ShowFixedDialog(HWND owner, DLGPROC procedure, void* self);

// The dialog procedure of a fixed dialog with an OK (IDOK) and a Cancel (IDCANCEL) button, for
// a class with Initialise(HWND), called on WM_INITDIALOG, and Accept(HWND), which reads its
// controls when OK is pressed. Either button (Esc and the close box are Cancel) ends the
// dialog with its identifier.
template <typename Dialog>
INT_PTR CALLBACK OkCancelDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lparam);
        reinterpret_cast<Dialog*>(lparam)->Initialise(dialog);
        return FALSE;  // the focus is set
    }
    auto* self = reinterpret_cast<Dialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (self == nullptr || message != WM_COMMAND || HIWORD(wparam) != BN_CLICKED) return FALSE;
    const int id = LOWORD(wparam);
    if (id != IDOK && id != IDCANCEL) return FALSE;
    if (id == IDOK) self->Accept(dialog);
    EndDialog(dialog, id);
    return TRUE;
}
