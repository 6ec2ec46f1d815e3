// The shell folder pickers of wizard dialogs, over the common controls and the file system:
// - the shell tree, a tree view of the drives and their folders, each folder listed when its
//   node first opens; it shows the model's folder selected and reports the folder the user
//   selects;
// - the shell list, a list view of a folder's items (its folders, then its files); it reports the
//   full path of the item the user selects, opens a folder on a double click (or Enter) and goes
//   up with Backspace;
// - the shell combo, a drop-down list of the drives with the model's folder and its ancestors
//   under its drive; it reports the path the user selects.
// A folder that cannot be read (a vanished drive, a drive without media, a path too long) shows
// no entries.
#include "control_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>

#include "control_window_kinds.h"
#include "dialog_window_factory.h"
#include "handles.h"
#include "path_parts.h"

namespace {

using K = ControlKind;

// Images of the pickers' entries.
enum PickerImage : int { kDriveImage, kFolderImage, kFileImage };

// The drive, folder and document icons of shell32, shared by every picker for the life of the
// process (as the system's own image list is).
HIMAGELIST PickerImages() {
    static const HIMAGELIST images = [] {
        const int side = GetSystemMetrics(SM_CXSMICON);
        HIMAGELIST list = ImageList_Create(side, side, ILC_COLOR32 | ILC_MASK, 3, 0);
        HMODULE shell = GetModuleHandleA("shell32.dll");
        if (shell == nullptr) shell = LoadLibraryA("shell32.dll");
        // Icon resources of shell32 in the order of PickerImage: drive, folder, document.
        for (int resource : {8, 4, 1}) {
            auto icon = static_cast<HICON>(
                shell != nullptr ? LoadImageA(shell, MAKEINTRESOURCEA(resource), IMAGE_ICON, side,
                                              side, LR_DEFAULTCOLOR)
                                 : nullptr);
            if (icon == nullptr) icon = LoadIconA(nullptr, IDI_APPLICATION);
            ImageList_AddIcon(list, icon);
        }
        return list;
    }();
    return images;
}

// Drives without media and unreadable folders bring up no system error boxes while read.
class QuietErrors {
  public:
    QuietErrors() : old_(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {}
    ~QuietErrors() { SetErrorMode(old_); }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

  private:
    UINT old_;
};

bool SameName(const std::string& a, const std::string& b) {
    return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

struct FolderEntry {
    std::string name;
    bool folder = false;
    std::uint64_t size = 0;
};

// The entries of a folder: its folders, then (unless `folders_only`) its files, each
// group sorted by name ignoring case. None when the folder cannot be read.
std::vector<FolderEntry> ReadFolder(const std::string& folder, bool folders_only) {
    std::vector<FolderEntry> entries;
    if (folder.empty()) return entries;
    const QuietErrors quiet;
    WIN32_FIND_DATAA found{};
    const FindHandle search = MakeOwned<FindHandle>(
        FindFirstFileA((WithTrailingBackslash(folder) + "*").c_str(), &found));
    if (!search) return entries;
    do {
        const std::string name = found.cFileName;
        // The system's own hidden entries ("System Volume Information") are left out; merely
        // hidden folders may hold a target (a user's AppData).
        constexpr DWORD kSystemHidden = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
        if (name == "." || name == ".." || (found.dwFileAttributes & kSystemHidden) == kSystemHidden)
            continue;
        const bool is_folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (folders_only && !is_folder) continue;
        entries.push_back({name, is_folder,
                           (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow});
    } while (FindNextFileA(search.get(), &found));
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        if (a.folder != b.folder) return a.folder;
        return lstrcmpiA(a.name.c_str(), b.name.c_str()) < 0;
    });
    return entries;
}

// The roots of the drives ("C:\").
std::vector<std::string> DriveRoots() {
    std::vector<std::string> roots;
    char drives[512] = {};
    const DWORD length = GetLogicalDriveStringsA(sizeof drives - 1, drives);
    if (length == 0 || length >= sizeof drives) return roots;
    for (const char* root = drives; *root != '\0'; root += lstrlenA(root) + 1) roots.push_back(root);
    return roots;
}

// The elements of a path between backslashes: "C:", "Tools", "Maker".
std::vector<std::string> PathElements(const std::string& path) {
    std::vector<std::string> parts;
    for (std::size_t start = 0; start < path.size();) {
        const std::size_t end = std::min(path.find('\\', start), path.size());
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// A folder's path under its parent (a drive root keeps its backslash, folders have none).
std::string ChildPath(const std::string& parent, const std::string& name) {
    return WithTrailingBackslash(parent) + name;
}

// ---- Tree items --------------------------------------------------------------------------------

HTREEITEM NextItem(HWND tree, HTREEITEM item, UINT relation) {
    return reinterpret_cast<HTREEITEM>(
        SendMessageA(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

LPARAM ItemParam(HWND tree, HTREEITEM item) {
    TVITEMA data{};
    data.mask = TVIF_PARAM | TVIF_HANDLE;
    data.hItem = item;
    data.lParam = -1;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data));
    return data.lParam;
}

// A folder node: its path is entries_[index]; it shows an expand button until it is listed.
HTREEITEM AddTreeItem(HWND tree, HTREEITEM parent, std::string text, std::size_t index,
                      int image) {
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = text.data();
    insert.item.cChildren = 1;
    insert.item.iImage = image;
    insert.item.iSelectedImage = image;
    insert.item.lParam = static_cast<LPARAM>(index);
    return reinterpret_cast<HTREEITEM>(
        SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

// ---- List items --------------------------------------------------------------------------------

void SetListColumns(HWND list, int dpi) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    if (header != nullptr && SendMessageA(header, HDM_GETITEMCOUNT, 0, 0) > 0) return;
    RECT client{};
    GetClientRect(list, &client);
    const int size_width = std::min(ScaleToDpi(64, dpi), static_cast<int>(client.right) / 3);
    const int name_width = std::max(ScaleToDpi(40, dpi), static_cast<int>(client.right) - size_width -
                                                             GetSystemMetrics(SM_CXVSCROLL));
    char name[] = "Name";
    char size[] = "Size";
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = LVCFMT_LEFT;
    column.cx = name_width;
    column.pszText = name;
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    column.fmt = LVCFMT_RIGHT;
    column.cx = size_width;
    column.pszText = size;
    SendMessageA(list, LVM_INSERTCOLUMNA, 1, reinterpret_cast<LPARAM>(&column));
}

// A file's size as Explorer shows it: whole kilobytes, rounded up.
std::string SizeText(std::uint64_t bytes) {
    return std::to_string(bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0)) + " KB";
}

void SelectListItem(HWND list, int index) {
    LVITEMA state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = index >= 0 ? LVIS_SELECTED | LVIS_FOCUSED : 0;
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index >= 0 ? index : -1),
                 reinterpret_cast<LPARAM>(&state));
    if (index >= 0) SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE);
}

}  // namespace

WindowRecipe ShellRecipe(const DialogControl& control) {
    const DWORD child = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP;
    switch (control.Kind()) {
        case K::kPTShellTree:
            return {WC_TREEVIEWA,
                    child | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                    WS_EX_CLIENTEDGE};
        case K::kPTShellList:
            return {WC_LISTVIEWA,
                    child | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS |
                        LVS_NOSORTHEADER,
                    WS_EX_CLIENTEDGE};
        default:
            return {WC_COMBOBOXA,
                    child | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 0};
    }
}

bool WindowedControl::ShowShellFolder() {
    if (Is(K::kPTShellTree)) {
        ShowShellTree();
    } else if (Is(K::kPTShellList)) {
        ShowShellList();
    } else if (Is(K::kPTShellCombo)) {
        ShowShellCombo();
    } else {
        return false;
    }
    return true;
}

// ---- The shell tree ----------------------------------------------------------------------------

// Lists the folders of a node once (a node with children has been listed); a folder without
// folders loses its expand button.
void WindowedControl::FillShellFolders(void* node) {
    auto* item = static_cast<HTREEITEM>(node);
    if (item == nullptr || NextItem(window_, item, TVGN_CHILD) != nullptr) return;
    const LPARAM index = ItemParam(window_, item);
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) return;
    const std::string folder = entries_[static_cast<std::size_t>(index)];
    const std::vector<FolderEntry> folders = ReadFolder(folder, true);
    for (const FolderEntry& entry : folders) {
        entries_.push_back(ChildPath(folder, entry.name));
        AddTreeItem(window_, item, entry.name, entries_.size() - 1, kFolderImage);
    }
    if (folders.empty()) {
        TVITEMA change{};
        change.mask = TVIF_CHILDREN | TVIF_HANDLE;
        change.hItem = item;
        change.cChildren = 0;
        SendMessageA(window_, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&change));
    }
}

// The drives at the top (made once); the model's folder opened down to it and selected, kept in
// view. A folder that is not found selects nothing.
void WindowedControl::ShowShellTree() {
    if (SendMessageA(window_, TVM_GETCOUNT, 0, 0) == 0) {
        entries_.clear();
        SendMessageA(window_, TVM_SETIMAGELIST, TVSIL_NORMAL,
                     reinterpret_cast<LPARAM>(PickerImages()));
        for (const std::string& root : DriveRoots()) {
            entries_.push_back(root);
            AddTreeItem(window_, TVI_ROOT, root, entries_.size() - 1, kDriveImage);
        }
    }
    const std::vector<std::string> parts = PathElements(Folder());
    HTREEITEM item = nullptr;
    if (!parts.empty()) {
        for (HTREEITEM root = NextItem(window_, nullptr, TVGN_ROOT); root != nullptr;
             root = NextItem(window_, root, TVGN_NEXT)) {
            const LPARAM index = ItemParam(window_, root);
            if (index >= 0 && static_cast<std::size_t>(index) < entries_.size() &&
                SameName(entries_[static_cast<std::size_t>(index)], parts[0] + "\\")) {
                item = root;
                break;
            }
        }
    }
    for (std::size_t depth = 1; item != nullptr && depth < parts.size(); ++depth) {
        FillShellFolders(item);
        HTREEITEM found = nullptr;
        for (HTREEITEM child = NextItem(window_, item, TVGN_CHILD); child != nullptr;
             child = NextItem(window_, child, TVGN_NEXT)) {
            const LPARAM index = ItemParam(window_, child);
            if (index >= 0 && static_cast<std::size_t>(index) < entries_.size() &&
                SameName(std::string(FileNameOf(entries_[static_cast<std::size_t>(index)])),
                         parts[depth])) {
                found = child;
                break;
            }
        }
        if (found != nullptr) SendMessageA(window_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
        item = found;
    }
    // The selected folder is listed too, so that its button shows whether it has folders.
    FillShellFolders(item);
    SendMessageA(window_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    if (item != nullptr) SendMessageA(window_, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
}

// ---- The shell list ----------------------------------------------------------------------------

// The model's folder listed; the model's selected path selected and kept in view.
void WindowedControl::ShowShellList() {
    SetListColumns(window_, Windows().Dpi());
    SendMessageA(window_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(PickerImages()));
    SendMessageA(window_, WM_SETREDRAW, FALSE, 0);
    SendMessageA(window_, LVM_DELETEALLITEMS, 0, 0);
    entries_.clear();
    const std::string folder = Folder();
    int selected = -1;
    for (const FolderEntry& entry : ReadFolder(folder, false)) {
        const int index = static_cast<int>(entries_.size());
        entries_.push_back(ChildPath(folder, entry.name));
        if (SameName(entries_.back(), SelectedPath())) selected = index;
        std::string name = entry.name;
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
        item.iItem = index;
        item.pszText = name.data();
        item.iImage = entry.folder ? kFolderImage : kFileImage;
        item.lParam = index;
        SendMessageA(window_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        if (!entry.folder) {
            std::string size = SizeText(entry.size);
            LVITEMA cell{};
            cell.iSubItem = 1;
            cell.pszText = size.data();
            SendMessageA(window_, LVM_SETITEMTEXTA, static_cast<WPARAM>(index),
                         reinterpret_cast<LPARAM>(&cell));
        }
    }
    SelectListItem(window_, selected);
    SendMessageA(window_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(window_, nullptr, TRUE);
}

// ---- The shell combo ---------------------------------------------------------------------------

// The drives, with the model's folder and its ancestors under its drive, each a level deeper
// (the item's data), the folder selected. A folder on no listed drive (a vanished drive, a
// network path) is shown as it is.
void WindowedControl::ShowShellCombo() {
    const std::string folder = Folder();
    const std::vector<std::string> parts = PathElements(folder);
    struct Item {
        std::string name;
        std::size_t depth;
    };
    std::vector<Item> items;
    entries_.clear();
    int selected = -1;
    for (const std::string& root : DriveRoots()) {
        items.push_back({root, 0});
        entries_.push_back(root);
        if (parts.empty() || !SameName(root, parts[0] + "\\")) continue;
        selected = static_cast<int>(items.size()) - 1;
        std::string path = root;
        for (std::size_t depth = 1; depth < parts.size(); ++depth) {
            path = ChildPath(path, parts[depth]);
            items.push_back({parts[depth], depth});
            entries_.push_back(path);
            selected = static_cast<int>(items.size()) - 1;
        }
    }
    if (selected < 0 && !folder.empty()) {
        selected = static_cast<int>(items.size());
        items.push_back({folder, 0});
        entries_.push_back(folder);
    }
    // Items as high as a line of the font or a small icon.
    HDC dc = GetDC(window_);
    HGDIOBJ old = SelectObject(dc, Font());
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(window_, dc);
    const int height = std::max<int>(metrics.tmHeight, GetSystemMetrics(SM_CYSMICON)) + 2;
    SendMessageA(window_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
    SendMessageA(window_, CB_SETITEMHEIGHT, 0, height);
    SendMessageA(window_, CB_RESETCONTENT, 0, 0);
    for (const Item& item : items) {
        const LRESULT index =
            SendMessageA(window_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.name.c_str()));
        if (index >= 0) {
            SendMessageA(window_, CB_SETITEMDATA, static_cast<WPARAM>(index),
                         static_cast<LPARAM>(item.depth));
        }
    }
    SendMessageA(window_, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// An item of the combo: in the list its icon and name indented by its depth, in the selection
// field the whole path.
bool WindowedControl::OnShellDrawItem(const DRAWITEMSTRUCT& item) {
    if (!Is(K::kPTShellCombo)) return false;
    RECT row = item.rcItem;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(item.hDC, &row,
             selected ? GetSysColorBrush(COLOR_HIGHLIGHT)
                      : (brush_ != nullptr ? brush_ : GetSysColorBrush(COLOR_WINDOW)));
    if (item.itemID == static_cast<UINT>(-1) || item.itemID >= entries_.size()) return true;
    const bool field = (item.itemState & ODS_COMBOBOXEDIT) != 0;
    const auto depth = static_cast<int>(std::min<ULONG_PTR>(field ? 0 : item.itemData, 64));
    const int dpi = Windows().Dpi();
    const int icon = GetSystemMetrics(SM_CXSMICON);
    const int left = row.left + ScaleToDpi(2 + depth * 10, dpi);
    const bool root = PathElements(entries_[item.itemID]).size() <= 1;
    ImageList_Draw(PickerImages(), root ? kDriveImage : kFolderImage, item.hDC, left,
                   row.top + (row.bottom - row.top - icon) / 2, ILD_TRANSPARENT);
    RECT text = row;
    text.left = left + icon + ScaleToDpi(4, dpi);
    std::string label = field ? entries_[item.itemID] : std::string();
    if (!field) {
        const LRESULT length = SendMessageA(window_, CB_GETLBTEXTLEN, item.itemID, 0);
        label.assign(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
        const LRESULT read = SendMessageA(window_, CB_GETLBTEXT, item.itemID,
                                          reinterpret_cast<LPARAM>(label.data()));
        label.resize(static_cast<std::size_t>(std::max<LRESULT>(read, 0)));
    }
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, selected                    ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                           : IsWindowEnabled(window_) ? TextColor()
                                                      : GetSysColor(COLOR_GRAYTEXT));
    DrawTextA(item.hDC, label.c_str(), -1, &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_PATH_ELLIPSIS);
    if ((item.itemState & ODS_FOCUS) != 0 && !field) DrawFocusRect(item.hDC, &row);
    return true;
}

// ---- The user's actions ------------------------------------------------------------------------

bool WindowedControl::OnShellCommand(WORD code) {
    if (!Is(K::kPTShellCombo)) return false;
    if (showing_ > 0 || code != CBN_SELCHANGE) return true;
    const LRESULT current = SendMessageA(window_, CB_GETCURSEL, 0, 0);
    if (current < 0 || static_cast<std::size_t>(current) >= entries_.size()) return true;
    // The items stay as they are while the user picks among them.
    {
        const StateCount taking(taking_);
        SetFolder(entries_[static_cast<std::size_t>(current)]);
    }
    Raise(ControlEvent::kChange);
    return true;
}

bool WindowedControl::OnShellNotify(const NMHDR& header, LRESULT& result) {
    if (Is(K::kPTShellTree)) {
        const auto& change = reinterpret_cast<const NMTREEVIEWA&>(header);
        if (header.code == TVN_ITEMEXPANDINGA || header.code == TVN_ITEMEXPANDINGW) {
            if ((change.action & TVE_EXPAND) != 0) FillShellFolders(change.itemNew.hItem);
            result = FALSE;
            return true;
        }
        if (header.code != TVN_SELCHANGEDA && header.code != TVN_SELCHANGEDW) return false;
        if (showing_ > 0) return true;
        // Only the mouse and the keyboard choose: the tree view also selects its first item by
        // itself when it gets the focus with nothing selected, which would write a drive as the
        // user's choice (and move the target there). The window shows the model again.
        if (change.action != TVC_BYMOUSE && change.action != TVC_BYKEYBOARD) {
            const StateCount showing(showing_);
            ShowShellTree();
            return true;
        }
        const LPARAM index = ItemParam(window_, change.itemNew.hItem);
        if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) return true;
        {
            const StateCount taking(taking_);
            SetFolder(entries_[static_cast<std::size_t>(index)]);
        }
        Raise(ControlEvent::kChange);
        return true;
    }
    if (!Is(K::kPTShellList)) return false;
    if (header.code == LVN_ITEMCHANGED) {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        if (showing_ > 0 || (change.uChanged & LVIF_STATE) == 0 ||
            ((change.uNewState ^ change.uOldState) & LVIS_SELECTED) == 0 || change.iItem < 0 ||
            static_cast<std::size_t>(change.iItem) >= entries_.size()) {
            return true;
        }
        const std::string& path = entries_[static_cast<std::size_t>(change.iItem)];
        const bool selected = (change.uNewState & LVIS_SELECTED) != 0;
        // An item losing the selection empties it only when it held it.
        if (!selected && !SameName(path, SelectedPath())) return true;
        {
            const StateCount taking(taking_);
            SetSelectedPath(selected ? path : std::string());
        }
        Raise(ControlEvent::kChange);
        return true;
    }
    std::string open;
    if (header.code == LVN_ITEMACTIVATE) {
        const auto& activate = reinterpret_cast<const NMITEMACTIVATE&>(header);
        if (activate.iItem < 0 || static_cast<std::size_t>(activate.iItem) >= entries_.size())
            return true;
        const std::string& path = entries_[static_cast<std::size_t>(activate.iItem)];
        const DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            return true;
        open = path;
    } else if (header.code == LVN_KEYDOWN &&
               reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey == VK_BACK) {
        // Backspace: the parent folder (a drive root has none).
        std::string folder = Folder();
        while (!folder.empty() && folder.back() == '\\') folder.pop_back();
        const std::string_view parent = FolderOf(folder);
        if (folder.size() <= 2 || parent.empty()) return true;
        open = std::string(parent);
    } else {
        return false;
    }
    // Opening a folder changes what the list shows; the variable keeps the last selection.
    {
        const StateCount taking(taking_);
        SetFolder(open);
        SetSelectedPath(std::string());
    }
    const StateCount showing(showing_);
    ShowShellList();
    return true;
}
