/*
 * Runs the resume-or-restart retry dialog through the shared OkCancelDialogProc template.
 * ShowModal stores the starting choice in resume_, and Initialise builds the controls and checks
 * the matching radio button. Accept reads the Resume button back into resume_. If the dialog is
 * cancelled, resume_ keeps the value passed to ShowModal. ShowModal returns ShowFixedDialog's
 * result as it is.
 */
#include "qor_proxy_ex.h"

#include "fixed_dialog.h"

namespace {

constexpr int kMargin = 8;
constexpr int kRadioLeft = 24;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

}  // namespace

int TqorProxyEx::ShowModal(bool resume) {
    // This must be set before the dialog is created, because Initialise reads it to choose which
    // radio button starts checked.
    resume_ = resume;
    return static_cast<int>(ShowFixedDialog(owner_, OkCancelDialogProc<TqorProxyEx>, this));
}

void TqorProxyEx::Accept(HWND dialog) {
    // Any state other than checked counts as a new copy, including the case where neither button
    // is checked.
    resume_ = IsDlgButtonChecked(dialog, kResume) == BST_CHECKED;
}

void TqorProxyEx::Initialise(HWND dialog) {
    SetWindowTextA(dialog, messages_.Message("Retry Download?").c_str());
    const SIZE client = CentreFixedDialog(dialog, kWidth, kHeight);
    const int text_width = client.cx - 2 * kMargin;
    AddFixedControl(dialog, "STATIC",
                    messages_.Message("Downloading of installation data from the web has failed. "
                                      "Please make sure you are connected to the Internet."),
                    SS_LEFT | WS_VISIBLE, kLabel1, kMargin, kMargin, text_width, 30);
    AddFixedControl(dialog, "STATIC", messages_.Message("Would you like to:"),
                    SS_LEFT | WS_VISIBLE, kLabel2, kMargin, 40, text_width, 16);
    // WS_GROUP here starts the radio group, and WS_GROUP on the OK button closes it. Arrow keys
    // therefore move only between Resume and NewCopy, and the two auto radio buttons clear each
    // other.
    HWND resume = AddFixedControl(dialog, "BUTTON",
                                  messages_.Message("Try to &resume the broken download?"),
                                  BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE,
                                  kResume, kRadioLeft, 58, client.cx - kRadioLeft - kMargin, 18);
    HWND new_copy = AddFixedControl(dialog, "BUTTON",
                                    messages_.Message("Download a &new copy of the data instead?"),
                                    BS_AUTORADIOBUTTON | WS_VISIBLE, kNewCopy, kRadioLeft, 76,
                                    client.cx - kRadioLeft - kMargin, 18);
    AddFixedControl(dialog, "STATIC",
                    messages_.Message("If you choose Cancel, setup will exit. However, you will be "
                                      "able to resume your download from where it left off when "
                                      "you re-run setup."),
                    SS_LEFT | WS_VISIBLE, kLabel4, kMargin, 98, text_width, 44);
    // The buttons sit 8 pixels above the bottom edge: OK at cx - 166 and Cancel at cx - 83, with
    // an 8-pixel gap between them.
    const int button_top = client.cy - kMargin - kButtonHeight;
    AddFixedControl(dialog, "BUTTON", messages_.Message("&OK"),
                    BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, kBitBtn1,
                    client.cx - 2 * (kMargin + kButtonWidth), button_top, kButtonWidth,
                    kButtonHeight);
    AddFixedControl(dialog, "BUTTON", messages_.Message("&Cancel"),
                    BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, kBitBtn2,
                    client.cx - kMargin - kButtonWidth, button_top, kButtonWidth, kButtonHeight);
    // Exactly one radio button starts checked, chosen by resume_.
    SendMessageA(resume_ ? resume : new_copy, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(dialog, DM_SETDEFID, kBitBtn1, 0);
    // Focus goes to OK rather than to a radio button, so Enter accepts the preselected choice
    // straight away.
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kBitBtn1)),
                 TRUE);
}
