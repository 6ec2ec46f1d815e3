// Lists of controls: list boxes, check list boxes (drawn by us: a check box before each item),
// combo boxes, and the folder lists (files of a folder, the folders of a path, the drives, the
// filters of a filter combo box).
#include "control_window.h"

#include <commctrl.h>

#include <algorithm>

#include "ascii_case.h"
#include "dialog_window_factory.h"
#include "handles.h"
#include "path_parts.h"

namespace {

// The list-box kinds whose notifications OnListCommand handles with LB_ messages.
bool IsListBoxKind(ControlKind kind) {
    return kind == ControlKind::kListBox || kind == ControlKind::kCheckListBox ||
           kind == ControlKind::kFileListBox || kind == ControlKind::kDirectoryListBox;
}

// The combo kinds OnListCommand handles; the shell combo is not among them.
bool IsComboKind(ControlKind kind) {
    return kind == ControlKind::kComboBox || kind == ControlKind::kDriveComboBox ||
           kind == ControlKind::kFilterComboBox;
}

// Redraw is off while the items go in, and one invalidation repaints the list once. None of the
// list or combo recipes sets a sort style, so row i stays item i, and entries_ relies on that.
void FillList(HWND window, bool combo, const std::vector<std::string>& items) {
    SendMessageA(window, WM_SETREDRAW, FALSE, 0);
    SendMessageA(window, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
    SendMessageA(window, combo ? CB_INITSTORAGE : LB_INITSTORAGE, items.size(), 0);
    for (const std::string& item : items) {
        SendMessageA(window, combo ? CB_ADDSTRING : LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(item.c_str()));
    }
    SendMessageA(window, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(window, nullptr, TRUE);
}

// Compares letter by letter through AsciiLower, so "b.txt" sorts before "C.txt".
bool NameLess(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return AsciiLower(x) < AsciiLower(y);
    });
}

// The names of the entries of `folder` matching one of the masks ("*.txt;*.doc"), folders or
// files, sorted ignoring letter case.
std::vector<std::string> FolderEntries(const std::string& folder, std::string masks, bool folders) {
    std::vector<std::string> names;
    // No mask lists every entry.
    if (masks.empty()) masks = "*.*";
    std::size_t start = 0;
    // The loop runs while start <= size so the last mask, which has no ';' after it, is read.
    // Example "*.txt;*.doc": "*.txt" sets start to 6, then "*.doc" sets start to 12, past the size
    // of 11.
    while (start <= masks.size()) {
        const std::size_t end = std::min(masks.find(';', start), masks.size());
        const std::string mask = masks.substr(start, end - start);
        start = end + 1;
        // Empty masks, as between ";;", are skipped.
        if (mask.empty()) continue;
        WIN32_FIND_DATAA found{};
        const FindHandle search =
            MakeOwned<FindHandle>(FindFirstFileA((WithTrailingBackslash(folder) + mask).c_str(), &found));
        // A mask that matches nothing, or a folder that cannot be read, adds no names.
        if (!search) continue;
        do {
            const std::string name = found.cFileName;
            const bool is_folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (is_folder != folders || name == "." || name == "..") continue;
            names.push_back(name);
        } while (FindNextFileA(search.get(), &found));
    }
    // A file matched by two masks appears twice; after the sort the copies are adjacent and unique
    // drops them.
    std::sort(names.begin(), names.end(), NameLess);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace

// Asks for the length first and leaves room for the terminator. An index out of range returns
// LB_ERR, which gives an empty string. The string is cut to the count actually copied.
std::string WindowedControl::ListItemText(int index) const {
    const LRESULT length = SendMessageA(window_, LB_GETTEXTLEN, index, 0);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const LRESULT read = SendMessageA(window_, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(read > 0 ? read : 0));
    return text;
}

void WindowedControl::ShowItems() {
    if (window_ == nullptr) return;
    // Only these kinds show the model's Items; folder lists are filled by ShowFolderList.
    if (!Is(ControlKind::kListBox) && !Is(ControlKind::kCheckListBox) && !Is(ControlKind::kComboBox))
        return;
    // Resetting the content clears the selection, so the index and the marks are shown again after
    // the fill.
    FillList(window_, Is(ControlKind::kComboBox), Items());
    ShowItemIndex();
    ShowItemSelection();
}

void WindowedControl::ShowItemIndex() {
    if (window_ == nullptr) return;
    if (Is(ControlKind::kListBox) || Is(ControlKind::kCheckListBox)) {
        // LB_SETCURSEL does not work on a multi-selection list, so that list shows its per-item
        // marks instead.
        if (Integer("MultiSelect") != 0) {
            ShowItemSelection();
        } else {
            // An ItemIndex of -1 becomes WPARAM -1, which clears the selection.
            SendMessageA(window_, LB_SETCURSEL, static_cast<WPARAM>(ItemIndex()), 0);
        }
    } else if (Is(ControlKind::kComboBox)) {
        SendMessageA(window_, CB_SETCURSEL, static_cast<WPARAM>(ItemIndex()), 0);
        // An edit-style combo box keeps its own text when no item is selected.
        if (Integer("Style") != 2 && ItemIndex() < 0) {
            const std::string text = Text();
            SetWindowTextA(window_, text.c_str());
        }
    }
}

void WindowedControl::ShowItemSelection() {
    // Only a plain list box with MultiSelect has per-item marks to show; LB_SETSEL takes the
    // item's index in lparam.
    if (window_ == nullptr || !Is(ControlKind::kListBox) || Integer("MultiSelect") == 0) return;
    const std::size_t count = Items().size();
    for (std::size_t i = 0; i < count; ++i) {
        SendMessageA(window_, LB_SETSEL, ItemSelected(i) ? TRUE : FALSE, static_cast<LPARAM>(i));
    }
}

// Folder lists show the file system as it is; the model keeps the folder, file or drive.
void WindowedControl::ShowFolderList() {
    if (window_ == nullptr) return;
    // The shell pickers are filled by ShowShellFolder, which returns true only for those kinds.
    if (ShowShellFolder()) return;
    std::vector<std::string> items;
    int selected = -1;
    // entries_ runs parallel to the rows. Row i's entry is a full path, a drive root or a filter
    // mask, and OnListCommand reads it by the selected row.
    entries_.clear();
    if (Is(ControlKind::kFileListBox)) {
        const std::string folder = Folder();
        for (const std::string& name : FolderEntries(folder, TextValue("Mask"), false)) {
            const std::string path = WithTrailingBackslash(folder) + name;
            // The row whose full path equals SelectedPath, ignoring case, becomes the selection.
            if (EqualsIgnoringAsciiCase(path, SelectedPath())) selected = static_cast<int>(items.size());
            items.push_back(name);
            entries_.push_back(path);
        }
    } else if (Is(ControlKind::kDirectoryListBox)) {
        // The folders from the drive down to the shown one, indented, then its subfolders.
        const std::string folder = WithTrailingBackslash(Folder());
        std::string path;
        std::size_t depth = 0;
        for (std::size_t start = 0; start < folder.size();) {
            const std::size_t end = std::min(folder.find('\\', start), folder.size());
            const std::string part = folder.substr(start, end - start);
            start = end + 1;
            if (part.empty()) continue;
            path += part + "\\";
            // Example: Folder "C:\Tools\Maker" gives the rows "C:\", "  Tools" and "    Maker",
            // with entries "C:\", "C:\Tools\" and "C:\Tools\Maker\". Depth ends at 3, so the
            // subfolders are indented by six spaces.
            items.push_back(std::string(depth * 2, ' ') + (depth == 0 ? path : part));
            entries_.push_back(path);
            ++depth;
        }
        // The selection is the deepest ancestor row, which is the shown folder itself.
        selected = static_cast<int>(items.size()) - 1;
        // Without a folder, the list stays empty and nothing is selected.
        if (Folder().empty()) {
            items.clear();
            entries_.clear();
            selected = -1;
        } else {
            for (const std::string& name : FolderEntries(folder, "*", true)) {
                items.push_back(std::string(depth * 2, ' ') + name);
                // Subfolder entries end with a backslash, like the ancestor rows.
                entries_.push_back(folder + name + "\\");
            }
        }
    } else if (Is(ControlKind::kDriveComboBox)) {
        char drives[512] = {};
        // GetLogicalDriveStringsA writes roots such as "C:\" each ended by a zero, plus a final
        // zero. It returns the size it needs when the buffer is too small, so the check length <
        // sizeof drives stops the loop then. Passing one byte less than the buffer keeps a last
        // zero in place.
        const DWORD length = GetLogicalDriveStringsA(sizeof drives - 1, drives);
        for (const char* root = drives; length > 0 && length < sizeof drives && *root != '\0';
             root += std::char_traits<char>::length(root) + 1) {
            // TextCase 1 shows capital drive letters; any other value shows small ones.
            const char letter = Integer("TextCase") == 1 ? AsciiUpper(root[0]) : AsciiLower(root[0]);
            if (AsciiLower(root[0]) == AsciiLower(Drive())) selected = static_cast<int>(items.size());
            // The row shows "c:" while its entry keeps the root "c:\".
            items.push_back(std::string(1, letter) + ":");
            entries_.push_back(root);
        }
    } else if (Is(ControlKind::kFilterComboBox)) {
        // "Text files (*.txt)|*.txt|All files|*.*": the descriptions.
        const std::string& filter = TextValue("Filter");
        std::size_t start = 0;
        // Parts alternate between description and mask. "Text files (*.txt)|*.txt|All files|*.*"
        // gives the rows "Text files (*.txt)" and "All files", with the entries "*.txt" and "*.*".
        for (bool description = true; start <= filter.size(); description = !description) {
            const std::size_t end = std::min(filter.find('|', start), filter.size());
            if (description) items.push_back(filter.substr(start, end - start));
            else entries_.push_back(filter.substr(start, end - start));
            start = end + 1;
        }
        if (!items.empty()) selected = 0;
    } else {
        return;
    }
    const bool combo = IsComboKind(Kind());
    FillList(window_, combo, items);
    // A selected of -1 clears the selection.
    SendMessageA(window_, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

bool WindowedControl::OnListCommand(WORD code) {
    // Returns false only for kinds that are not lists; every other path consumes the notification.
    if (!IsListBoxKind(Kind()) && !IsComboKind(Kind())) return false;
    // Notifications that arrive while the code itself fills or selects, with showing_ counted up,
    // are not written back to the model.
    if (showing_ > 0) return true;
    const bool combo = IsComboKind(Kind());
    const LRESULT current = SendMessageA(window_, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    const bool valid = current >= 0;
    const auto index = static_cast<std::size_t>(valid ? current : 0);
    if (code == LBN_SELCHANGE && !combo) {
        if (Is(ControlKind::kFileListBox)) {
            if (!valid || index >= entries_.size()) return true;
            {
                // taking_ is counted up only around the model write, so Raise runs with it back at
                // its previous value.
                const StateCount taking(taking_);
                SetSelectedPath(entries_[index]);
            }
            Raise(ControlEvent::kChange);
            return true;
        }
        if (Is(ControlKind::kDirectoryListBox)) return true;  // a double click opens a folder
        {
            const StateCount taking(taking_);
            // A multi-select list copies every item's mark from the window; a single-select list
            // copies the current row, or -1.
            if (Integer("MultiSelect") != 0) {
                const std::size_t count = Items().size();
                for (std::size_t i = 0; i < count; ++i) {
                    SetItemSelected(i, SendMessageA(window_, LB_GETSEL, i, 0) > 0);
                }
            } else {
                SetItemIndex(valid ? static_cast<std::int32_t>(current) : -1);
            }
        }
        Raise(ControlEvent::kClick);
        return true;
    }
    if (code == LBN_DBLCLK && Is(ControlKind::kDirectoryListBox)) {
        if (!valid || index >= entries_.size()) return true;
        // The folder is copied because ShowFolderList clears entries_ before the event is raised.
        const std::string folder = entries_[index];
        {
            const StateCount taking(taking_);
            SetFolder(folder);
        }
        {
            // The refill runs with showing_ counted up, so selection notifications it causes are
            // ignored.
            const StateCount showing(showing_);
            ShowFolderList();
        }
        Raise(ControlEvent::kChange);
        return true;
    }
    if (code == CBN_SELCHANGE && combo) {
        if (Is(ControlKind::kDriveComboBox)) {
            if (!valid || index >= entries_.size()) return true;
            {
                const StateCount taking(taking_);
                // The drive is the first character of the selected root.
                SetDrive(entries_[index][0]);
            }
            Raise(ControlEvent::kChange);
            return true;
        }
        // Choosing a filter does not change the model here.
        if (Is(ControlKind::kFilterComboBox)) return true;
        {
            const StateCount taking(taking_);
            SetItemIndex(valid ? static_cast<std::int32_t>(current) : -1);
        }
        // A plain combo raises Change, then Click.
        Raise(ControlEvent::kChange);
        Raise(ControlEvent::kClick);
        return true;
    }
    if (code == CBN_EDITCHANGE && Is(ControlKind::kComboBox)) {
        const int length = GetWindowTextLengthA(window_);
        // Leaves room for the terminator, then cuts the text to the count GetWindowTextA copied.
        std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
        text.resize(static_cast<std::size_t>(
            std::max(GetWindowTextA(window_, text.data(), length + 1), 0)));
        {
            const StateCount taking(taking_);
            SetTextValue("Text", text);
        }
        Raise(ControlEvent::kChange);
        return true;
    }
    // Other notifications from list kinds are consumed without action.
    return true;
}

// ---- Check list boxes --------------------------------------------------------------------------

void WindowedControl::DrawCheckListItem(const DRAWITEMSTRUCT& item) {
    // An itemID of -1 comes when the list has no items; there is nothing to draw.
    if (item.itemID == static_cast<UINT>(-1)) return;
    RECT row = item.rcItem;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const std::optional<COLORREF> background = Background();
    HBRUSH fill = selected ? GetSysColorBrush(COLOR_HIGHLIGHT)
                           : (brush_ != nullptr ? brush_ : GetSysColorBrush(COLOR_WINDOW));
    FillRect(item.hDC, &row, fill);
    // The box side is the row height less 4 pixels scaled to the DPI, with 1 as the least.
    // Example: a 20-pixel row with 4 scaled to 4 gives a side of 16, placed 2 pixels from the left
    // and (20 − 16) / 2 = 2 pixels down.
    const int side = std::max(1, static_cast<int>(row.bottom - row.top) - ScaleToDpi(4, Windows().Dpi()));
    RECT box{row.left + 2, row.top + (row.bottom - row.top - side) / 2, 0, 0};
    box.right = box.left + side;
    box.bottom = box.top + side;
    UINT state = DFCS_BUTTONCHECK | DFCS_FLAT;
    if (ItemChecked(item.itemID)) state |= DFCS_CHECKED;
    // A disabled list draws its boxes greyed.
    if (!IsWindowEnabled(window_)) state |= DFCS_INACTIVE;
    DrawFrameControl(item.hDC, &box, DFC_BUTTON, state);
    RECT text = row;
    text.left = box.right + ScaleToDpi(4, Windows().Dpi());
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : TextColor());
    const std::string label = ListItemText(static_cast<int>(item.itemID));
    DrawTextA(item.hDC, label.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(item.hDC, &row);
    (void)background;
}

// A click on an item's check box changes its mark; the list selects the item as for any click.
bool WindowedControl::OnCheckListMouse(UINT message, LPARAM lparam) {
    (void)message;
    if (showing_ > 0) return false;
    // LB_ITEMFROMPOINT sets the high word when the point lies below the last item; no mark changes
    // then.
    const LRESULT hit = SendMessageA(window_, LB_ITEMFROMPOINT, 0, lparam);
    if (HIWORD(hit) != 0) return false;
    const std::size_t index = LOWORD(hit);
    RECT row{};
    SendMessageA(window_, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&row));
    const int x = static_cast<short>(LOWORD(lparam));
    // The check zone spans the row's height plus 2 pixels from the row's left edge. Example: left
    // 0 and height 20 toggle for x below 22, while clicks further right only select.
    if (x >= row.left + (row.bottom - row.top) + 2) return false;
    if (!IsWindowEnabled(window_)) return false;
    {
        const StateCount taking(taking_);
        SetItemChecked(index, !ItemChecked(index));
    }
    // Only the clicked row is repainted.
    InvalidateRect(window_, &row, FALSE);
    Raise(ControlEvent::kClickCheck);
    return false;
}

bool WindowedControl::OnCheckListKey(WPARAM key) {
    (void)key;
    // The key is not looked at: the row under the selection toggles its mark. With no selection,
    // or during showing, nothing changes.
    const LRESULT current = SendMessageA(window_, LB_GETCURSEL, 0, 0);
    if (current < 0 || showing_ > 0) return true;
    const auto index = static_cast<std::size_t>(current);
    {
        const StateCount taking(taking_);
        SetItemChecked(index, !ItemChecked(index));
    }
    InvalidateRect(window_, nullptr, FALSE);
    Raise(ControlEvent::kClickCheck);
    return true;
}
