/*
 * Builds and runs the proxy retry dialog. ShowModal copies the caller's edits into edits_ and runs
 * DialogProc through ShowFixedDialog, passing this as the creation parameter. Initialise then lays
 * out the controls and fills the four edits from edits_. On Yes, ReadEdits copies the edit texts
 * back into edits_ before the dialog ends, so Result() holds what was typed; on No, edits_ keeps
 * the values passed in. The object must outlive the modal loop, because the window holds a pointer
 * to it.
 */
#include "qor_proxy.h"

#include <vector>

#include "fixed_dialog.h"

namespace {

constexpr int kMargin = 8;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kRowHeight = 26;
constexpr int kLabelWidth = 100;
constexpr int kEditHeight = 21;

// Asks for the length first, sizes the buffer one larger for the terminator, and keeps only as
// many characters as GetWindowTextA reports copied. A zero length or a failed copy therefore gives
// an empty string rather than a run of NULs.
std::string ControlText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    const int length = GetWindowTextLengthA(control);
    if (length <= 0) return {};
    std::vector<char> text(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(control, text.data(), length + 1);
    return std::string(text.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

}  // namespace

int TqorProxy::ShowModal(const Edits& edits) {
    // This must be set before the dialog is created, because Initialise runs from WM_INITDIALOG
    // inside ShowFixedDialog and fills the edits from edits_.
    edits_ = edits;
    const INT_PTR result = ShowFixedDialog(owner_, DialogProc, this);
    // Yes (6) and No (7) pass through unchanged; any other value, such as a failed creation, is
    // reported as 0.
    return result == kBitBtn1 || result == kBitBtn2 ? static_cast<int>(result) : 0;
}

INT_PTR CALLBACK TqorProxy::DialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
        // Stores the object pointer from the creation parameter so later messages can find it.
        // Messages that arrive before this read a null pointer and fall through to the default
        // handling.
        SetWindowLongPtrA(dialog, DWLP_USER, lparam);
        reinterpret_cast<TqorProxy*>(lparam)->Initialise(dialog);
        // FALSE stops the dialog manager from choosing a focus, since Initialise has already moved
        // it to the Server edit.
        return FALSE;  // the focus is set
    }
    auto* self = reinterpret_cast<TqorProxy*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (self != nullptr && message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) {
        const int id = LOWORD(wparam);
        if (id == kBitBtn1) {
            // The texts are read before EndDialog, while the edit controls still exist.
            self->ReadEdits(dialog);
            EndDialog(dialog, kBitBtn1);
            return TRUE;
        }
        // No, Esc and the close box (IDCANCEL) all answer No.
        if (id == kBitBtn2 || id == IDCANCEL) {
            EndDialog(dialog, kBitBtn2);
            return TRUE;
        }
    }
    return FALSE;
}

void TqorProxy::ReadEdits(HWND dialog) {
    edits_.server = ControlText(dialog, kServer);
    edits_.port = ControlText(dialog, kPort);
    edits_.user = ControlText(dialog, kUser);
    edits_.password = ControlText(dialog, kPassword);
}

void TqorProxy::Initialise(HWND dialog) {
    SetWindowTextA(dialog, messages_.Message("Retry Download?").c_str());
    // Sizes the dialog to 310 by 290 and centres it. The returned client size drives every
    // position below, so the layout follows the real client area rather than the outer size.
    const SIZE client = CentreFixedDialog(dialog, kWidth, kHeight);
    const int text_width = client.cx - 2 * kMargin;
    AddFixedControl(dialog, "STATIC",
                    messages_.Message("Downloading of installation data from the web has failed. "
                                      "Would you like to try again?"),
                    SS_LEFT | WS_VISIBLE, kLabel1, kMargin, kMargin, text_width, 30);
    // At 44 the group box sits just below Label1, which ends at 8 + 30 = 38. Its height is 4 * 26
    // + 26 = 130, enough for four rows plus the caption and padding.
    const int group_top = 44;
    AddFixedControl(dialog, "BUTTON", messages_.Message(" Proxy Information (optional) "),
                    BS_GROUPBOX | WS_VISIBLE, kGroupBox1, kMargin, group_top, text_width,
                    4 * kRowHeight + 26);
    struct Row {
        int label;
        std::string text;
        int edit;
        // Points into edits_, which lives as long as this object, so the pointer stays valid for
        // the whole of Initialise.
        const std::string* value;
        DWORD style;
    };
    const Row rows[] = {
        {kLabel2, messages_.Message("Proxy &Server:"), kServer, &edits_.server, 0},
        {kLabel3, messages_.Message("Proxy &Port:"), kPort, &edits_.port, 0},
        {kLabel5, messages_.Message("Proxy &User:"), kUser, &edits_.user, 0},
        {kLabel6, messages_.Message("Proxy Pass&word:"), kPassword, &edits_.password, ES_PASSWORD},
    };
    const int label_left = 2 * kMargin;
    const int edit_left = label_left + kLabelWidth;
    // Edits start at 16 + 100 = 116 and stop 16 pixels in from the right edge, which keeps them
    // inside the group box.
    const int edit_width = client.cx - edit_left - 2 * kMargin;
    // The first row starts at 44 + 22 = 66, under the group caption. Rows step by 26, so the
    // fourth edit starts at 144 and ends at 165, inside the box bottom at 174.
    int top = group_top + 22;
    for (const Row& row : rows) {
        AddFixedControl(dialog, "STATIC", row.text, SS_LEFT | WS_VISIBLE, row.label, label_left,
                        top + 3, kLabelWidth - 4, 16);
        HWND edit = AddFixedControl(dialog, "EDIT", *row.value,
                                    ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE | row.style,
                                    row.edit, edit_left, top, edit_width, kEditHeight);
        // Limits typing in each edit to 255 characters.
        SendMessageA(edit, EM_LIMITTEXT, 255, 0);
        top += kRowHeight;
    }
    AddFixedControl(dialog, "STATIC",
                    messages_.Message("If you choose No, setup will exit. However, you will be "
                                      "able to resume your download from where it left off when "
                                      "you re-run setup."),
                    SS_LEFT | WS_VISIBLE, kLabel4, kMargin, group_top + 4 * kRowHeight + 32,
                    text_width, 44);
    // Both buttons sit 8 pixels above the bottom. Yes spans cx - 166 to cx - 91 and No starts at
    // cx - 83, leaving an 8-pixel gap.
    const int button_top = client.cy - kMargin - kButtonHeight;
    AddFixedControl(dialog, "BUTTON", messages_.Message("&Yes"),
                    BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, kBitBtn1,
                    client.cx - 2 * (kMargin + kButtonWidth), button_top, kButtonWidth,
                    kButtonHeight);
    AddFixedControl(dialog, "BUTTON", messages_.Message("&No"),
                    BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, kBitBtn2,
                    client.cx - kMargin - kButtonWidth, button_top, kButtonWidth, kButtonHeight);
    // Makes Enter press Yes.
    SendMessageA(dialog, DM_SETDEFID, kBitBtn1, 0);
    // With TRUE in lparam, wparam is taken as a window handle, so focus lands on the Server edit
    // and typing starts there.
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kServer)),
                 TRUE);
}
