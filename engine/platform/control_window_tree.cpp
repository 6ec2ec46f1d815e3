// Tree views: the model's nodes as tree items (each item's lParam is its node's index), added
// and changed one node at a time, the selection both ways.
#include "control_window.h"

#include <commctrl.h>


namespace {

// Tree item handles are kept as void* in tree_items_; this turns one back into the HTREEITEM that
// tree messages take.
HTREEITEM Item(void* item) {
    return static_cast<HTREEITEM>(item);
}

}  // namespace

// Rebuilds the whole tree with redraw turned off: every item is deleted, tree_items_ is emptied
// and each node is inserted in index order. The selection and the edit and selection styles are
// applied again after redraw resumes.
void WindowedControl::ShowAllNodes() {
    if (window_ == nullptr || !Is(ControlKind::kTreeView)) return;
    SendMessageA(window_, WM_SETREDRAW, FALSE, 0);
    SendMessageA(window_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    tree_items_.clear();
    for (std::size_t i = 0; i < Nodes().size(); ++i) ShowNode(i);
    SendMessageA(window_, WM_SETREDRAW, TRUE, 0);
    ShowSelectedNode();
    ShowTreeStyle();
}

// tree_items_ holds one handle per node shown, in node order. With 3 items shown, index 3 inserts
// a new item, index 1 rewrites item 1 in place, and index 5 triggers the rebuild.
void WindowedControl::ShowNode(std::size_t index) {
    if (window_ == nullptr || !Is(ControlKind::kTreeView) || index >= Nodes().size()) return;
    if (index > tree_items_.size()) {
        ShowAllNodes();  // nodes the window missed: show them all again
        return;
    }
    const TreeNode& node = Nodes()[index];
    TVITEMA item{};
    item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    item.pszText = const_cast<char*>(node.text.c_str());
    item.iImage = node.image_index;
    item.iSelectedImage = node.selected_index;
    item.lParam = static_cast<LPARAM>(index);
    if (index == tree_items_.size()) {
        TVINSERTSTRUCTA insert{};
        // A parent whose index is not yet below the item count has no item, so the node goes to
        // the root.
        insert.hParent = node.parent && *node.parent < tree_items_.size()
                             ? Item(tree_items_[*node.parent])
                             : TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item = item;
        tree_items_.push_back(reinterpret_cast<void*>(
            SendMessageA(window_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert))));
        // A node added below an expanded one shows as its parent says.
        if (node.parent && *node.parent < tree_items_.size() && Nodes()[*node.parent].expanded) {
            SendMessageA(window_, TVM_EXPAND, TVE_EXPAND,
                         reinterpret_cast<LPARAM>(tree_items_[*node.parent]));
        }
    } else {
        item.hItem = Item(tree_items_[index]);
        item.mask |= TVIF_HANDLE;
        SendMessageA(window_, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    if (!node.children.empty()) {
        SendMessageA(window_, TVM_EXPAND, node.expanded ? TVE_EXPAND : TVE_COLLAPSE,
                     reinterpret_cast<LPARAM>(tree_items_[index]));
    }
}

void WindowedControl::ShowSelectedNode() {
    if (window_ == nullptr || !Is(ControlKind::kTreeView)) return;
    const std::optional<std::size_t> node = SelectedNode();
    void* item = node && *node < tree_items_.size() ? tree_items_[*node] : nullptr;
    SendMessageA(window_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

void WindowedControl::ShowTreeStyle() {
    if (window_ == nullptr || !Is(ControlKind::kTreeView)) return;
    LONG_PTR style = GetWindowLongPtrA(window_, GWL_STYLE);
    style = Integer("ReadOnly") != 0 ? style & ~LONG_PTR{TVS_EDITLABELS} : style | TVS_EDITLABELS;
    style = Integer("HideSelection") != 0 ? style & ~LONG_PTR{TVS_SHOWSELALWAYS}
                                          : style | TVS_SHOWSELALWAYS;
    SetWindowLongPtrA(window_, GWL_STYLE, style);
}

bool WindowedControl::OnTreeNotify(const NMHDR& header) {
    if (header.code == TVN_SELCHANGEDA || header.code == TVN_SELCHANGEDW) {
        // Selection changes made while showing_ is above zero are swallowed, so they never come
        // back as user changes.
        if (showing_ > 0) return true;
        // lParam sits at the same place in both forms of the notification.
        const auto& change = reinterpret_cast<const NMTREEVIEWA&>(header);
        const auto index = static_cast<std::size_t>(change.itemNew.lParam);
        if (change.itemNew.hItem == nullptr || index >= Nodes().size()) return true;
        {
            // taking lives only for the SetSelectedNode call, so it has ended before kChange is
            // raised.
            const StateCount taking(taking_);
            SetSelectedNode(index);
        }
        Raise(ControlEvent::kChange);
        return true;
    }
    if (header.code == TVN_ENDLABELEDITA) {
        const auto& edit = reinterpret_cast<const NMTVDISPINFOA&>(header);
        const auto index = static_cast<std::size_t>(edit.item.lParam);
        // A cancelled edit has a null pszText and leaves the node unchanged.
        if (edit.item.pszText == nullptr || index >= Nodes().size()) return true;
        const std::string text = edit.item.pszText;
        // The text is copied out before UpdateNode, since pszText belongs to the tree control.
        UpdateNode(index, [&](TreeNode& node) { node.text = text; });
        return true;
    }
    return false;
}
