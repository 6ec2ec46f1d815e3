// Texts of controls: captions, edits, memos and rich edits, buttons, check boxes and radio
// buttons, and the support file a rich edit shows.
#include "control_window.h"
#include "control_window_html.h"

#include <commctrl.h>
#include <richedit.h>

#include <cstring>

#include "ascii_case.h"
#include "control_window_kinds.h"
#include "edit_mask.h"
#include "handles.h"

namespace {

// Reads the window's text length first, then a buffer one larger for the terminator, and trims to
// the count actually read. A zero or negative length or a failed read gives an empty string.
std::string WindowText(HWND window) {
    const int length = GetWindowTextLengthA(window);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int read = GetWindowTextA(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(read > 0 ? read : 0));
    return text;
}

bool IsEditKind(ControlKind kind) {
    return kind == ControlKind::kEdit || kind == ControlKind::kMaskEdit ||
           kind == ControlKind::kMemo || kind == ControlKind::kRichEdit;
}

// Check boxes and radio buttons count as buttons here, so their BN_CLICKED notifications go
// through the same click path in OnTextCommand.
bool IsButtonKind(ControlKind kind) {
    switch (kind) {
        case ControlKind::kButton:
        case ControlKind::kBitBtn:
        case ControlKind::kSpeedButton:
        case ControlKind::kRzBmpButton:
        case ControlKind::kRzCheckBox:
        case ControlKind::kRzRadioButton:
            return true;
        default:
            return false;
    }
}

// The captions a TBitBtn of a standard kind shows when the file gives none.
std::string_view StandardCaption(std::int64_t kind) {
    constexpr std::string_view kCaptions[] = {"",       "OK",      "Cancel", "&Help",
                                              "&Yes",   "&No",     "&Close", "Abort",
                                              "&Retry", "&Ignore", "&All"};
    // Index 0, negative values and values past the table give an empty caption; for example, kind
    // 2 gives "Cancel" and kind 11 gives "".
    if (kind <= 0 || kind >= static_cast<std::int64_t>(std::size(kCaptions))) return {};
    return kCaptions[kind];
}

// The last four characters are compared without regard to ASCII case, so "NOTES.RTF" matches. A
// path shorter than four characters never matches.
bool EndsWithRtf(const std::string& path) {
    return path.size() >= 4 && EqualsIgnoringAsciiCase(std::string_view(path).substr(path.size() - 4),
                                                       ".rtf");
}

// The EM_STREAMIN callback receives the file handle as its cookie. A nonzero return stops the
// stream after a read error. At end of file the read yields zero bytes in given, which ends the
// stream.
DWORD CALLBACK ReadRichText(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) {
    DWORD read = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(cookie), buffer, static_cast<DWORD>(wanted), &read,
                  nullptr)) {
        *given = 0;
        return 1;
    }
    *given = static_cast<LONG>(read);
    return 0;
}

}  // namespace

void WindowedControl::ShowText() {
    // Tree views and page controls have no text to show. A tab sheet instead asks its parent to
    // show the active page.
    if (window_ == nullptr || Is(ControlKind::kTreeView) || Is(ControlKind::kPageControl)) return;
    if (Is(ControlKind::kTabSheet)) {
        if (WindowedControl* pages = ParentControl()) pages->ShowActivePage();
        return;
    }
    if (Is(ControlKind::kComboBox) && Integer("Style") == 2) {
        ShowItemIndex();  // a drop-down list shows its selected item
        return;
    }
    // ShowDocument streamed the .rtf file into this rich edit; setting plain text here would
    // overwrite it.
    if (Is(ControlKind::kRichEdit) && EndsWithRtf(DocumentFile())) return;  // shown as rich text
    std::string text = Text();
    if (Is(ControlKind::kMaskEdit)) {
        const EditMask mask(TextValue("EditMask"));
        if (!mask.empty()) text = mask.Display(text);
    }
    // A memo shows its lines without an empty one after the last.
    if (Has("Lines") && text.size() >= 2 && text.ends_with("\r\n")) text.resize(text.size() - 2);
    if (Is(ControlKind::kBitBtn) && text.empty()) text = StandardCaption(Integer("Kind"));
    // Drawn kinds paint their own text, so the window is only invalidated and the window text is
    // left unchanged.
    if (IsDrawnKind(Kind())) {
        InvalidateRect(window_, nullptr, TRUE);
        return;
    }
    // The text is compared first so an unchanged text is not written again; setting an edit's text
    // makes it report EN_CHANGE.
    if (WindowText(window_) != text) SetWindowTextA(window_, text.c_str());
    // Only an auto-sized label with Align 0 is resized.
    if (Is(ControlKind::kLabel) && Integer("AutoSize") != 0 && Integer("Align") == 0) {
        // An auto-sized label takes the size of its text (wrapped within its width).
        HDC dc = GetDC(window_);
        // The control's own font_ is used when it is set, otherwise Font(). The previous object is
        // restored before the DC is released.
        HGDIOBJ old = SelectObject(dc, font_ != nullptr ? font_ : Font());
        const ControlBounds bounds = ScaledBounds();
        // The right edge is fixed at the control's width so DT_WORDBREAK wraps within it.
        // DT_CALCRECT fills in the measured right and bottom without drawing.
        RECT measured{0, 0, bounds.width, 0};
        UINT format = DT_CALCRECT | DT_NOCLIP;
        if (Integer("WordWrap") != 0) format |= DT_WORDBREAK;
        if (Integer("ShowAccelChar") == 0) format |= DT_NOPREFIX;
        // A single space stands in for an empty text so the label still gets one line's height.
        DrawTextA(dc, text.empty() ? " " : text.c_str(), -1, &measured, format);
        SelectObject(dc, old);
        ReleaseDC(window_, dc);
        // A wrapping label keeps its width and grows only in height; otherwise it takes the
        // measured text width.
        const int width = Integer("WordWrap") != 0 ? bounds.width : measured.right;
        SetWindowPos(window_, nullptr, 0, 0, width, measured.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void WindowedControl::ShowEditState() {
    if (window_ == nullptr || !IsEditKind(Kind())) return;
    SendMessageA(window_, EM_SETREADONLY, Integer("ReadOnly") != 0 ? TRUE : FALSE, 0);
    std::int64_t limit = Integer("MaxLength");
    if (Is(ControlKind::kMaskEdit)) {
        const EditMask mask(TextValue("EditMask"));
        // A non-empty mask's own length replaces MaxLength as the limit.
        if (!mask.empty()) limit = static_cast<std::int64_t>(mask.Length());
    }
    // A zero, negative or too large limit is sent as 0, which leaves the platform's largest limit
    // in place.
    SendMessageA(window_, EM_LIMITTEXT, limit > 0 && limit < 0x7FFFFFFF ? limit : 0, 0);
    if (Is(ControlKind::kEdit) || Is(ControlKind::kMaskEdit)) {
        const std::string& mark = TextValue("PasswordChar");
        // Only a one-character PasswordChar hides the input; any other value sends 0, which shows
        // plain text.
        SendMessageA(window_, EM_SETPASSWORDCHAR,
                     mark.size() == 1 ? static_cast<unsigned char>(mark[0]) : 0, 0);
        InvalidateRect(window_, nullptr, TRUE);
    }
    // A rich edit sends EN_CHANGE only when ENM_CHANGE is in its event mask; OnTextCommand depends
    // on that notification.
    if (Is(ControlKind::kRichEdit)) SendMessageA(window_, EM_SETEVENTMASK, 0, ENM_CHANGE);
}

void WindowedControl::ShowChecked() {
    if (window_ == nullptr) return;
    if (!Is(ControlKind::kRzCheckBox) && !Is(ControlKind::kRzRadioButton)) return;
    SendMessageA(window_, BM_SETCHECK, Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
}

// A rich edit showing an ".rtf" support file reads it as rich text; other documents are shown as
// the lines the model holds (memos), or are frames of part three.
void WindowedControl::ShowDocument() {
    if (window_ == nullptr) return;
    if (Is(ControlKind::kHTMLViewer)) {
        ShowHtmlDocument(window_, *this);
        return;
    }
    if (!Is(ControlKind::kRichEdit)) {
        if (IsDrawnKind(Kind())) InvalidateRect(window_, nullptr, TRUE);
        return;
    }
    // A rich edit whose support file is not .rtf shows its text as a plain control.
    if (!EndsWithRtf(DocumentFile())) {
        ShowText();
        return;
    }
    const FileHandle file = MakeOwned<FileHandle>(CreateFileA(DocumentFile().c_str(), GENERIC_READ,
                                                              FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                              FILE_ATTRIBUTE_NORMAL, nullptr));
    // If the handle is empty, the control falls back to its plain text.
    if (!file) {
        ShowText();
        return;
    }
    EDITSTREAM stream{};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(file.get());
    stream.pfnCallback = ReadRichText;
    // SendMessageA returns only after streaming ends, so the owned handle stays open for every
    // callback and is closed after this point.
    SendMessageA(window_, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
}

void WindowedControl::PullText() {
    std::string text = WindowText(window_);
    if (Is(ControlKind::kMaskEdit)) {
        const EditMask mask(TextValue("EditMask"));
        // The mask turns the displayed text back into the model's text.
        if (!mask.empty()) text = mask.Text(text);
    }
    DWORD start = 0, end = 0;
    SendMessageA(window_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // taking_ is held by StateCount while the model takes the window's text and selection.
    const StateCount taking(taking_);
    SetText(text);
    // With a selection from 2 to 5, the selection length is 3. A reversed or empty selection gives
    // 0.
    SetSelectionLength(end > start ? end - start : 0);
}

bool WindowedControl::OnTextCommand(WORD code) {
    // While the control is being shown, notifications caused by setting its text or state are
    // swallowed. They are reported as handled for edit and button kinds, with nothing pulled or
    // raised.
    if (showing_ > 0) return IsEditKind(Kind()) || IsButtonKind(Kind());
    if (IsEditKind(Kind())) {
        if (code != EN_CHANGE) return false;
        PullText();
        Raise(ControlEvent::kChange);
        return true;
    }
    if (Is(ControlKind::kLabel) || Is(ControlKind::kStaticText)) {
        if (code != STN_CLICKED) return false;
        Raise(ControlEvent::kClick);
        return true;
    }
    if (!IsButtonKind(Kind()) || code != BN_CLICKED) return false;
    if (Is(ControlKind::kRzCheckBox)) {
        const StateCount taking(taking_);
        // The model takes the check state the window already toggled.
        SetChecked(SendMessageA(window_, BM_GETCHECK, 0, 0) == BST_CHECKED);
    } else if (Is(ControlKind::kRzRadioButton)) {
        // The window checked this button and cleared the others of its group.
        for (DialogControl* sibling : Parent() != nullptr ? Parent()->Children()
                                                           : std::vector<DialogControl*>{}) {
            // Siblings that are not windowed radio buttons are skipped. With no parent, the loop
            // runs over an empty list.
            auto* radio = dynamic_cast<WindowedControl*>(sibling);
            if (radio == nullptr || !radio->Is(ControlKind::kRzRadioButton) ||
                radio->window_ == nullptr) {
                continue;
            }
            const StateCount taking(radio->taking_);
            radio->SetChecked(SendMessageA(radio->window_, BM_GETCHECK, 0, 0) == BST_CHECKED);
        }
    }
    // Click is raised after every check state has been copied into the model.
    Raise(ControlEvent::kClick);
    return true;
}

bool WindowedControl::OnEditKey(UINT message, WPARAM wparam) {
    (void)wparam;
    // Only key-ups in a mask edit are taken, and only when the control is not being shown.
    if (message != WM_KEYUP || !Is(ControlKind::kMaskEdit) || showing_ > 0) return false;
    DWORD start = 0, end = 0;
    SendMessageA(window_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    SetSelectionLength(end > start ? end - start : 0);
    Raise(ControlEvent::kKeyUp);
    // The selection length is refreshed and KeyUp is raised before the edit processes the key.
    return false;  // the edit handles the key as usual
}

// ---- Mask edits --------------------------------------------------------------------------------

void WindowedControl::SetMaskedText(const std::string& shown, std::size_t caret) {
    // The edit reports the change (EN_CHANGE): the model takes it and the change is raised.
    if (WindowText(window_) != shown) SetWindowTextA(window_, shown.c_str());
    // The caret collapses any selection to one point.
    SendMessageA(window_, EM_SETSEL, caret, caret);
}

bool WindowedControl::OnMaskedKey(UINT message, WPARAM wparam) {
    const EditMask mask(TextValue("EditMask"));
    // Returning false lets the edit process the key itself; true means the key was consumed here.
    if (mask.empty() || Integer("ReadOnly") != 0) return false;
    DWORD start = 0, end = 0;
    SendMessageA(window_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::string shown = WindowText(window_);
    if (message == WM_KEYDOWN) {
        if (wparam != VK_DELETE) return false;
        // Delete empties the input position at the caret.
        const EditMask::Typed erased = mask.Erase(shown, start + 1);
        SetMaskedText(erased.shown, start);
        return true;
    }
    std::string typed;
    if (message == WM_PASTE) {
        // If the clipboard cannot be opened, the paste is still consumed and nothing changes.
        if (!OpenClipboard(window_)) return true;
        if (HANDLE data = GetClipboardData(CF_TEXT)) {
            if (const char* text = static_cast<const char*>(GlobalLock(data))) {
                // At most the mask's length is taken, stopping early at a terminating null.
                typed.assign(text, strnlen(text, mask.Length()));
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
    } else if (wparam == VK_BACK) {
        const EditMask::Typed erased = mask.Erase(shown, start);
        SetMaskedText(erased.shown, erased.caret);
        return true;
    } else if (wparam < 0x20) {
        // Characters below 0x20 other than backspace pass to the edit.
        return false;  // other control keys (copy, select all) as the edit handles them
    } else {
        typed.assign(1, static_cast<char>(wparam));
    }
    // Pasted characters are typed one by one from the caret. The first character the mask refuses
    // ends the input, and the text up to that point is kept.
    EditMask::Typed state{shown, start};
    for (char c : typed) {
        const std::optional<EditMask::Typed> next = mask.Type(state.shown, state.caret, c);
        if (!next) break;  // refused: nothing more is taken
        state = *next;
    }
    SetMaskedText(state.shown, state.caret);
    return true;
}
