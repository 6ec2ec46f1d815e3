/*
 * Builds and runs a fixed-layout modal dialog that asks whether to download the installation data
 * again or to retry extracting the existing download. ShowModal resets the choice to download and
 * passes this object to ShowFixedDialog along with OkCancelDialogProc. Initialise creates every
 * control in code, and Accept reads the choice back from the Download radio button into download_.
 */
#include "qor_extract.h"

#include "fixed_dialog.h"

namespace {

constexpr int kMargin = 8;
constexpr int kRadioLeft = 16;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

}  // namespace

int TqorExtract::ShowModal() {
    // Reset on every showing; after this, only Accept changes download_.
    download_ = true;
    return static_cast<int>(ShowFixedDialog(owner_, OkCancelDialogProc<TqorExtract>, this));
}

void TqorExtract::Accept(HWND dialog) {
    // True when Download is checked; false when Extract is checked or neither is.
    download_ = IsDlgButtonChecked(dialog, kDownload) == BST_CHECKED;
}

void TqorExtract::Initialise(HWND dialog) {
    SetWindowTextA(dialog, messages_.Message("Retry Extraction?").c_str());
    const SIZE client = CentreFixedDialog(dialog, kWidth, kHeight);
    // Texts span the client width less the margin on each side.
    const int text_width = client.cx - 2 * kMargin;
    AddFixedControl(dialog, "STATIC",
                    messages_.Message("Extraction of installation data downloaded from the web "
                                      "has failed. What would you like to do?"),
                    SS_LEFT | WS_VISIBLE, kLabel1, kMargin, kMargin, text_width, 30);
    const int radio_width = client.cx - kRadioLeft - kMargin;
    // WS_GROUP on this radio button and again on OK makes the two auto radio buttons one group, so
    // checking one clears the other.
    HWND download = AddFixedControl(
        dialog, "BUTTON", messages_.Message("&Download a fresh copy of the installation data."),
        BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, kDownload, kRadioLeft, 44,
        radio_width, 18);
    AddFixedControl(dialog, "BUTTON",
                    messages_.Message("Try to &extract the existing download data again."),
                    BS_AUTORADIOBUTTON | WS_VISIBLE, kExtract, kRadioLeft, 64, radio_width, 18);
    AddFixedControl(dialog, "STATIC",
                    messages_.Message("If you choose Cancel, setup will exit. Your existing "
                                      "download data will be preserved."),
                    SS_LEFT | WS_VISIBLE, kLabel2, kMargin, 90, text_width, 30);
    // OK starts at client.cx minus 166 and Cancel at client.cx minus 83, which leaves an 8-unit
    // gap between them and an 8-unit right margin.
    const int button_top = client.cy - kMargin - kButtonHeight;
    AddFixedControl(dialog, "BUTTON", messages_.Message("&OK"),
                    BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, kBitBtn1,
                    client.cx - 2 * (kMargin + kButtonWidth), button_top, kButtonWidth,
                    kButtonHeight);
    AddFixedControl(dialog, "BUTTON", messages_.Message("&Cancel"),
                    BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, kBitBtn2,
                    client.cx - kMargin - kButtonWidth, button_top, kButtonWidth, kButtonHeight);
    // Download starts checked, matching the download_ value that ShowModal set.
    SendMessageA(download, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(dialog, DM_SETDEFID, kBitBtn1, 0);
    // With lParam TRUE, wParam is the handle of the control to focus, so OK gets the initial
    // focus.
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kBitBtn1)),
                 TRUE);
}
