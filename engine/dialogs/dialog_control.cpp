/*
 * Holds the state of one wizard control and reports each change of it. The constructor seeds
 * property defaults from two tables. A write to a property comes back through PropertyChanged,
 * which rebuilds a tree view's nodes or clears list item marks when Items changes. The setters for
 * texts, items, nodes, folders and documents store the new state and call StateChanged, so the
 * window behind the control can follow. Each event has one handler slot, and Raise runs the
 * handler in that slot. Text, SetText and Items pick Lines first, then Text, then Caption.
 */
#include "dialog_control.h"

#include "ascii_case.h"
#include "tree_nodes_data.h"

namespace {

// Initial values that differ from zero, as a new control of each kind has them.
struct Default {
    std::string_view name;
    std::int64_t value;
};

// These defaults are applied to every kind before the per-kind rows, so a per-kind row or special
// case naming the same property comes after them.
constexpr Default kDefaults[] = {
    {"Visible", 1},        {"Enabled", 1},     {"ParentFont", 1},    {"ParentColor", 1},
    {"ParentShowHint", 1}, {"ParentCtl3D", 1}, {"Ctl3D", 1},         {"TabStop", 1},
    {"ItemIndex", -1},     {"TabOrder", -1},   {"AutoSize", 1},      {"HideSelection", 1},
    {"ShowLines", 1},      {"ShowRoot", 1},    {"ShowButtons", 1},   {"WantReturns", 1},
    {"WordWrap", 1},       {"Scaled", 1},      {"ShowAccelChar", 1}, {"Max", 100},
    {"MaxValue", 100},     {"ShowText", 1},    {"Repetitions", 0},   {"Color", -16777201},
};

// Initial values of single kinds, where a dialog file leaves out the value a new control of the
// kind has (a file stores only what differs from it).
struct KindDefault {
    ControlKind kind;
    std::string_view name;
    std::int64_t value;
};

constexpr std::int64_t kClWindowText = -16777208;
constexpr std::int64_t kClWhite = 0xFFFFFF;

// The rows are applied in table order, after kDefaults. This is why the last row, Visible 0 for
// kForm, comes after the general Visible 1.
constexpr KindDefault kKindDefaults[] = {
    {ControlKind::kEdit, "BorderStyle", 1},
    {ControlKind::kMaskEdit, "BorderStyle", 1},
    {ControlKind::kMemo, "BorderStyle", 1},
    {ControlKind::kRichEdit, "BorderStyle", 1},
    {ControlKind::kListBox, "BorderStyle", 1},
    {ControlKind::kCheckListBox, "BorderStyle", 1},
    {ControlKind::kTreeView, "BorderStyle", 1},
    {ControlKind::kHTMLViewer, "BorderStyle", 1},
    {ControlKind::kGauge, "BorderStyle", 1},
    {ControlKind::kForm, "BorderStyle", 2},
    {ControlKind::kForm, "BorderIcons", 7},
    {ControlKind::kPanel, "BevelOuter", 2},
    {ControlKind::kPanel, "BevelWidth", 1},
    {ControlKind::kPanel, "Alignment", 2},
    {ControlKind::kGauge, "Kind", 1},
    {ControlKind::kRzCheckBox, "Alignment", 1},
    {ControlKind::kRzRadioButton, "Alignment", 1},
    {ControlKind::kGauge, "BackColor", kClWhite},
    {ControlKind::kShape, "Brush.Color", kClWhite},
    {ControlKind::kShape, "Pen.Width", 1},
    {ControlKind::kTabSheet, "TabVisible", 1},
    {ControlKind::kTrackBar, "Frequency", 1},
    {ControlKind::kTrackBar, "LineSize", 1},
    {ControlKind::kTrackBar, "PageSize", 2},
    {ControlKind::kTrackBar, "TickStyle", 1},
    {ControlKind::kUpDown, "Increment", 1},
    {ControlKind::kUpDown, "Orientation", 1},
    {ControlKind::kUpDown, "AlignButton", 1},
    {ControlKind::kUpDown, "ArrowKeys", 1},
    {ControlKind::kUpDown, "Thousands", 1},
    {ControlKind::kProgressBar, "Step", 10},
    {ControlKind::kAnimate, "Center", 1},
    {ControlKind::kAnimate, "Transparent", 1},
    {ControlKind::kForm, "Visible", 0},
};

}  // namespace

// The order of the calls matters when a name is set twice. A track bar gets Max 100 from kDefaults
// and then Max 10, while its MaxValue stays 100. A label gets WordWrap 1 and then 0. Font.Color is
// set last, for every kind.
DialogControl::DialogControl(ControlKind kind, std::string name, DialogControl* parent)
    : PropertyBag(KindProperties(kind), kind),
      kind_(kind),
      name_(std::move(name)),
      parent_(parent) {
    for (const Default& initial : kDefaults) SetDefault(initial.name, initial.value);
    if (kind == ControlKind::kTrackBar) SetDefault("Max", 10);
    if (kind == ControlKind::kLabel) SetDefault("WordWrap", 0);
    for (const KindDefault& initial : kKindDefaults) {
        if (initial.kind == kind) SetDefault(initial.name, initial.value);
    }
    SetDefault("Font.Color", kClWindowText);
}

// When Items changes, a tree view rebuilds its nodes from the stored data, and any other kind
// drops its check marks and selection. While ResetItemStates runs, resetting_items_ stops another
// reset from starting. The window is told about the property only after the reset.
void DialogControl::PropertyChanged(std::string_view name) {
    if (EqualsIgnoringAsciiCase(name, "Items")) {
        if (kind_ == ControlKind::kTreeView) {
            LoadStoredNodes();
        } else if (!resetting_items_) {
            ResetItemStates();
        }
    }
    StateChanged(ControlAspect::kProperty, name);
}

// The nodes a dialog file stores for a tree view; damaged data leaves the tree empty.
void DialogControl::LoadStoredNodes() {
    // The nodes are cleared before the decode result is checked. A missing Items sub-bag is
    // decoded as empty text. AddNode turns a parent index that was not yet added into a top-level
    // node. Each node is reported twice: once when it is added and once when its images are set.
    const PropertyBag* items = Sub("Items");
    const std::optional<std::vector<StoredTreeNode>> stored =
        DecodeTreeNodes(items != nullptr ? items->Value("Data").text : std::string());
    ClearNodes();
    if (!stored) return;
    for (const StoredTreeNode& node : *stored) {
        const std::size_t index = AddNode(node.parent, node.text);
        UpdateNode(index, [&](TreeNode& made) {
            made.image_index = node.image_index;
            made.selected_index = node.selected_index;
        });
    }
}

// ItemIndex is written only when it is not already -1, so a list with nothing selected raises no
// extra property change.
void DialogControl::ResetItemStates() {
    item_checks_.clear();
    item_selected_.clear();
    resetting_items_ = true;
    if (Integer("ItemIndex") != -1) SetInteger("ItemIndex", -1);
    resetting_items_ = false;
}

// For example, a style-2 combo box with items {"a","b"} and ItemIndex 1 returns "b". With
// ItemIndex -1 or 5 it returns an empty string, whatever its Text property holds.
std::string DialogControl::Text() const {
    if (Has("Lines")) return JoinLines(Items());
    if (Has("Text")) {
        // A drop-down list shows its selected item.
        if (kind_ == ControlKind::kComboBox && Integer("Style") == 2) {
            const std::vector<std::string> items = Items();
            const std::int32_t index = ItemIndex();
            if (index >= 0 && static_cast<std::size_t>(index) < items.size()) {
                return items[static_cast<std::size_t>(index)];
            }
            return {};
        }
        return TextValue("Text");
    }
    return TextValue("Caption");
}

// This uses the same order as Text: lines for controls with Lines, then Text, then Caption. A
// style-2 combo box gets its Text property written, but Text() reads that combo's selected item
// instead.
void DialogControl::SetText(std::string_view text) {
    if (Has("Lines")) {
        PropertyValue lines;
        lines.lines = SplitLines(text);
        Sub("Lines")->Set("Strings", std::move(lines));
    } else if (Has("Text")) {
        SetTextValue("Text", std::string(text));
    } else {
        SetTextValue("Caption", std::string(text));
    }
}

// Memos keep their strings under Lines and lists under Items. The result is empty when the sub-bag
// or its Strings value is absent.
std::vector<std::string> DialogControl::Items() const {
    const PropertyBag* list = Sub(Has("Lines") ? "Lines" : "Items");
    if (list == nullptr || !list->Has("Strings")) return {};
    return list->Value("Strings").lines;
}

// Nothing is written when there is no list or it has no Strings value, so this only replaces
// strings that already exist.
void DialogControl::SetItems(std::vector<std::string> items) {
    PropertyBag* list = Sub(Has("Lines") ? "Lines" : "Items");
    if (list == nullptr || !list->Has("Strings")) return;
    PropertyValue lines;
    lines.lines = std::move(items);
    list->Set("Strings", std::move(lines));
}

// ItemIndex is stored unchecked. A combo box copies the item's text only for an index inside the
// item list, so -1 leaves its text unchanged.
void DialogControl::SetItemIndex(std::int32_t index) {
    SetInteger("ItemIndex", index);
    if (kind_ == ControlKind::kComboBox) {
        const std::vector<std::string> items = Items();
        if (index >= 0 && static_cast<std::size_t>(index) < items.size()) {
            SetTextValue("Text", items[static_cast<std::size_t>(index)]);
        }
    }
}

// The marks grow only as items are checked, so an index past the vector reads as unchecked.
bool DialogControl::ItemChecked(std::size_t index) const {
    return index < item_checks_.size() && item_checks_[index];
}

// Indexes at or past the item count are ignored. The marks are padded with false: with 3 items and
// no marks, checking index 2 gives {false,false,true}.
void DialogControl::SetItemChecked(std::size_t index, bool checked) {
    if (index >= Items().size()) return;
    if (item_checks_.size() <= index) item_checks_.resize(index + 1, false);
    item_checks_[index] = checked;
    StateChanged(ControlAspect::kItemChecks, {});
}

// A nonzero MultiSelect uses each item's own mark. Otherwise only the item at ItemIndex counts as
// selected.
bool DialogControl::ItemSelected(std::size_t index) const {
    if (Integer("MultiSelect") != 0) {
        return index < item_selected_.size() && item_selected_[index];
    }
    return ItemIndex() >= 0 && static_cast<std::size_t>(ItemIndex()) == index;
}

// A single-select list goes through SetItemIndex. Deselecting an item that is not the current one
// changes nothing. A multi-select list stores a per-item mark and reports kItemSelection.
void DialogControl::SetItemSelected(std::size_t index, bool selected) {
    if (index >= Items().size()) return;
    if (Integer("MultiSelect") == 0) {
        if (selected)
            SetItemIndex(static_cast<std::int32_t>(index));
        else if (ItemIndex() == static_cast<std::int32_t>(index))
            SetItemIndex(-1);
        return;
    }
    if (item_selected_.size() <= index) item_selected_.resize(index + 1, false);
    item_selected_[index] = selected;
    StateChanged(ControlAspect::kItemSelection, {});
}

void DialogControl::SetChecked(bool checked) {
    SetInteger("Checked", checked ? 1 : 0);
}

// The selection is dropped together with the nodes because the old index would no longer point at
// a node.
void DialogControl::ClearNodes() {
    nodes_.clear();
    selected_node_.reset();
    StateChanged(ControlAspect::kNodes, {});
}

// A node's index is its position in nodes_, and a parent must already exist. This is what keeps
// parents before children. For example, with 3 nodes, AddNode(1,"x") returns 3 and appends 3 to
// node 1's children. A parent index out of range makes a top-level node.
std::size_t DialogControl::AddNode(std::optional<std::size_t> parent, std::string text) {
    const std::size_t index = nodes_.size();
    TreeNode node;
    node.text = std::move(text);
    if (parent && *parent < nodes_.size()) {
        node.parent = parent;
        nodes_[*parent].children.push_back(index);
    }
    nodes_.push_back(std::move(node));
    NodeChanged(index);
    return index;
}

// An index out of range is ignored, and nothing is reported.
void DialogControl::UpdateNode(std::size_t index, const std::function<void(TreeNode&)>& change) {
    if (index >= nodes_.size()) return;
    change(nodes_[index]);
    NodeChanged(index);
}

// An out-of-range node is stored as no selection rather than rejected.
void DialogControl::SetSelectedNode(std::optional<std::size_t> node) {
    if (node && *node >= nodes_.size()) node.reset();
    selected_node_ = node;
    StateChanged(ControlAspect::kNodeSelection, {});
}

// For example, a top-level node "C:" with the child "Data" gives "C:\Data" for the child. An
// out-of-range node gives an empty string.
std::string DialogControl::NodePath(std::size_t node) const {
    if (node >= nodes_.size()) return {};
    std::string path = nodes_[node].text;
    // Parents always come before their children, so the walk up ends.
    for (std::optional<std::size_t> up = nodes_[node].parent; up; up = nodes_[*up].parent) {
        path = nodes_[*up].text + "\\" + path;
    }
    return path;
}

// A control with a Directory property keeps its folder there. Any other control keeps it in
// shell_folder_.
std::string DialogControl::Folder() const {
    if (Has("Directory")) return TextValue("Directory");
    return shell_folder_;
}

void DialogControl::SetFolder(std::string folder) {
    if (Has("Directory")) {
        SetTextValue("Directory", std::move(folder));
    } else {
        shell_folder_ = std::move(folder);
    }
    StateChanged(ControlAspect::kFolder, {});
}

// A file list box returns its FileName, a shell list returns its own selection, and every other
// kind returns its folder.
std::string DialogControl::SelectedPath() const {
    if (kind_ == ControlKind::kFileListBox) return TextValue("FileName");
    if (kind_ == ControlKind::kPTShellList) return shell_selection_;
    return Folder();
}

// The last branch returns early because SetFolder already reports kFolder. Without the return,
// that change would be reported twice.
void DialogControl::SetSelectedPath(std::string path) {
    if (kind_ == ControlKind::kFileListBox) {
        SetTextValue("FileName", std::move(path));
    } else if (kind_ == ControlKind::kPTShellList) {
        shell_selection_ = std::move(path);
    } else {
        SetFolder(std::move(path));
        return;
    }
    StateChanged(ControlAspect::kFolder, {});
}

// Only the first character of Drive counts. An empty Drive gives '\0'.
char DialogControl::Drive() const {
    const std::string& drive = TextValue("Drive");
    return drive.empty() ? '\0' : drive.front();
}

void DialogControl::SetDrive(char letter) {
    SetTextValue("Drive", std::string(1, letter));
}

// The flag is kept for every kind, but HideSelection is cleared only on controls that have that
// property.
void DialogControl::KeepSelectionVisible() {
    selection_visible_ = true;
    if (Has("HideSelection")) SetInteger("HideSelection", 0);
}

// A file and a text are never kept together: showing one clears the other, and both report
// kDocument.
void DialogControl::ShowDocumentFile(std::string path) {
    document_file_ = std::move(path);
    document_text_.clear();
    StateChanged(ControlAspect::kDocument, {});
}

void DialogControl::ShowDocumentText(std::string text) {
    document_file_.clear();
    document_text_ = std::move(text);
    StateChanged(ControlAspect::kDocument, {});
}

// The movie and the player path also report kDocument. They are kept apart from the file and the
// text.
void DialogControl::PlayMovie(std::string path) {
    movie_ = std::move(path);
    StateChanged(ControlAspect::kDocument, {});
}

void DialogControl::SetPlayerPath(std::string path) {
    player_path_ = std::move(path);
    StateChanged(ControlAspect::kDocument, {});
}

// There is one slot per event, so a second Attach for the same event replaces the first.
void DialogControl::Attach(ControlEvent event, EventHandler handler) {
    handlers_[static_cast<std::size_t>(event)] = std::move(handler);
}

void DialogControl::DetachAll() {
    for (std::optional<EventHandler>& handler : handlers_) handler.reset();
}

// The pointer points into the handler slot and stays valid only until that slot is attached or
// detached again.
const EventHandler* DialogControl::Handler(ControlEvent event) const {
    const std::optional<EventHandler>& handler = handlers_[static_cast<std::size_t>(event)];
    return handler ? &*handler : nullptr;
}

void DialogControl::Raise(ControlEvent event) {
    const EventHandler* handler = Handler(event);
    // A handler whose run function is empty is treated like no handler.
    if (handler == nullptr || !handler->run) return;
    // A copy: the handler may detach itself (a release while it runs).
    const std::function<void(DialogControl&)> run = handler->run;
    run(*this);
}
