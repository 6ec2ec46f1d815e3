/*
 * Runs the setup-language chooser. Choose wraps ShowModal and returns the chosen index on OK, or
 * no value otherwise. ShowModal points languages_ at the caller's list only while the dialog runs.
 * Initialise fills the combo box from that list and preselects an entry, and Close records the
 * current selection on OK before ending the dialog. xp_image_ is fixed at construction and decides
 * which of two stacked icons is visible.
 */
#include "set_language.h"

#include "fixed_dialog.h"

namespace {

constexpr int kMargin = 8;
constexpr int kImageSize = 32;
constexpr int kTextLeft = kMargin + kImageSize + kMargin;
constexpr int kLabelHeight = 28;
constexpr int kComboTop = 40;
constexpr int kComboDropHeight = 160;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

}  // namespace

// The icon choice is worked out once, from the Windows version passed in.
TSetLanguage::TSetLanguage(const Translations& messages, unsigned long windows_major,
                           unsigned long windows_minor, HWND owner)
    : messages_(messages), xp_image_(ShowsXpImage(windows_major, windows_minor)), owner_(owner) {}

std::optional<std::size_t> TSetLanguage::Choose(const std::vector<std::string>& languages,
                                                std::size_t preselected) {
    // Only OK yields a value; Cancel and a failed dialog (0) both give nullopt.
    if (ShowModal(languages, preselected) != IDOK) return std::nullopt;
    return selected_;
}

int TSetLanguage::ShowModal(const std::vector<std::string>& languages, std::size_t preselected) {
    // The pointer refers to the caller's vector, which is only guaranteed to live during this
    // call. It is cleared after the modal loop so no later use reads a dangling list.
    languages_ = &languages;
    preselected_ = preselected;
    // Cleared so that a Cancel cannot leave behind a selection from an earlier run.
    selected_.reset();
    const INT_PTR result = ShowFixedDialog(owner_, DialogProc, this);
    languages_ = nullptr;
    return result == IDOK || result == IDCANCEL ? static_cast<int>(result) : 0;
}

INT_PTR CALLBACK TSetLanguage::DialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lparam);
        reinterpret_cast<TSetLanguage*>(lparam)->Initialise(dialog);
        return FALSE;  // the focus is set
    }
    auto* self = reinterpret_cast<TSetLanguage*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (self != nullptr && message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) {
        const int id = LOWORD(wparam);
        // Both buttons go through Close, which reads the combo selection only for the first one.
        if (id == kBitBtn1 || id == kBitBtn2) {
            self->Close(dialog, id);
            return TRUE;
        }
    }
    return FALSE;
}

void TSetLanguage::Initialise(HWND dialog) {
    SetWindowTextA(dialog, messages_.Message("Select Setup Language").c_str());
    const SIZE client = CentreFixedDialog(dialog, kWidth, kHeight);
    const int width = client.cx;
    const int height = client.cy;
    const int text_width = width - kTextLeft - kMargin;

    // Both icons occupy the same 32 by 32 spot at the top left. Only one of them is created
    // visible, depending on xp_image_.
    HWND image1 = AddFixedControl(dialog, "STATIC", "", SS_ICON | (xp_image_ ? WS_VISIBLE : 0), kImage1,
                             kMargin, kMargin, kImageSize, kImageSize);
    SendMessageA(image1, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_INFORMATION)),
                 0);
    HWND image2 = AddFixedControl(dialog, "STATIC", "", SS_ICON | (xp_image_ ? 0 : WS_VISIBLE), kImage2,
                             kMargin, kMargin, kImageSize, kImageSize);
    SendMessageA(image2, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_APPLICATION)),
                 0);
    AddFixedControl(dialog, "STATIC",
               messages_.Message("Please select the language to use during the installation:"),
               SS_LEFT | WS_VISIBLE, kLabel1, kTextLeft, kMargin, text_width, kLabelHeight);
    // For a drop-down list, the height given includes the opened list, so 160 is how far the list
    // drops, not the height of the closed box.
    HWND combo =
        AddFixedControl(dialog, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE,
                   kLangCombo, kTextLeft, kComboTop, text_width, kComboDropHeight);
    const int button_top = height - kMargin - kButtonHeight;
    AddFixedControl(dialog, "BUTTON", messages_.Message("&OK"),
               BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, kBitBtn1,
               width - 2 * (kMargin + kButtonWidth), button_top, kButtonWidth, kButtonHeight);
    AddFixedControl(dialog, "BUTTON", messages_.Message("&Cancel"),
               BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, kBitBtn2, width - kMargin - kButtonWidth,
               button_top, kButtonWidth, kButtonHeight);

    for (const std::string& language : *languages_) {
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(language.c_str()));
    }
    // An out-of-range preselected index leaves the combo box with no selection; Close then falls
    // back to preselected_ itself.
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(preselected_), 0);
    SendMessageA(dialog, DM_SETDEFID, kBitBtn1, 0);
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(combo), TRUE);
}

void TSetLanguage::Close(HWND dialog, int result) {
    if (result == kBitBtn1) {
        const LRESULT index = SendDlgItemMessageA(dialog, kLangCombo, CB_GETCURSEL, 0, 0);
        // With no current selection, the preselected index is returned unchanged. For example,
        // preselected 5 with three languages gives 5.
        selected_ = index == CB_ERR ? preselected_ : static_cast<std::size_t>(index);
    }
    // The raw button id becomes the dialog result, which ShowModal maps to IDOK, IDCANCEL or 0.
    EndDialog(dialog, result);
}
