#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "control_kinds.h"
#include "property_bag.h"

// The model of one control of a wizard dialog (or of the dialog window itself): its kind, name
// and parent, its properties (property_bag.h) and the state the runtime reads and sets (texts,
// items with their check marks and selection, tree nodes, the folder a folder control shows,
// the document of a viewer). The model is the truth: the binding reads and sets it, and a
// window put behind it (part of the platform layer) shows it and reports the user's actions.
//
// Contract for a window behind a control:
// - Every change of the model calls StateChanged with what changed; the window shows it. Model
//   changes never raise events.
// - A user action changes the model first (through the setters below, which report it back
//   with StateChanged: a window ignores its own echo) and then raises the control's event with
//   Raise. Tests do the same with controls that have no window.
// - TakeFocus moves the input focus to the control.

enum class ControlEvent {
    kChange,        // text, selection, position, folder or item state changed
    kClick,         // clicked; for lists: an item was clicked
    kClickCheck,    // a check mark of a check list box changed
    kKeyUp,         // a key was released
    kMouseUp,       // a mouse button was released over the control
    kMetaRefresh,   // an HTML page asked for a refresh
    kHotSpotClick,  // a link of an HTML page was clicked
};
inline constexpr std::size_t kControlEventCount = 7;

class DialogControl;

// A handler that preparation attaches to an event; `name` is the handler's name (the source tag
// of what it writes, for example "Edit1Change").
struct EventHandler {
    std::string name;
    std::function<void(DialogControl&)> run;
};

// What changed, for the window behind a control.
enum class ControlAspect {
    kProperty,       // the property named in StateChanged (texts, items, positions, the look)
    kItemChecks,     // check marks of the items
    kItemSelection,  // selected items
    kNodes,          // tree nodes: all of them replaced (cleared)
    kNodeSelection,  // the selected node
    kFolder,         // the folder or path a folder control shows, or its selected entry
    kDocument,       // the file or text a memo, rich edit, HTML viewer or Flash frame shows
};

struct TreeNode {
    std::string text;
    int image_index = -1;
    int selected_index = -1;
    // The component shown by the node: its position in the component list plus one; nothing
    // for nodes without one.
    std::optional<std::size_t> data;
    std::optional<std::size_t> parent;
    std::vector<std::size_t> children;
    bool expanded = false;
};

class DialogControl : public PropertyBag {
  public:
    // `parent` is the control the new one is placed inside (the dialog window's model for
    // top-level controls), nullptr for the dialog window itself.
    DialogControl(ControlKind kind, std::string name, DialogControl* parent);

    ControlKind Kind() const { return kind_; }
    // Whether this control is a `base` (a TBitBtn is also a TButton).
    bool Is(ControlKind base) const { return KindIs(kind_, base); }
    const std::string& Name() const { return name_; }
    DialogControl* Parent() const { return parent_; }
    // The controls placed inside this one, in creation order.
    const std::vector<DialogControl*>& Children() const { return children_; }
    void AddChild(DialogControl& child) { children_.push_back(&child); }
    std::string ReferenceName() const override { return name_; }

    // ---- Identity ----
    std::int32_t Tag() const { return static_cast<std::int32_t>(Integer("Tag")); }
    const std::string& Hint() const { return TextValue("Hint"); }
    bool Enabled() const { return Integer("Enabled") != 0; }
    std::int32_t TabOrder() const { return static_cast<std::int32_t>(Integer("TabOrder")); }

    // ---- Text: the caption, the text, or for memos and rich edits the lines joined by CR LF ----
    std::string Text() const;
    void SetText(std::string_view text);
    // Selected characters of an edit (auto-advance looks at it).
    std::size_t SelectionLength() const { return selection_length_; }
    void SetSelectionLength(std::size_t length) { selection_length_ = length; }

    // ---- Items of list boxes, combo boxes and check list boxes; lines of memos ----
    std::vector<std::string> Items() const;
    // Replaces the items; check marks and selection are cleared.
    void SetItems(std::vector<std::string> items);
    std::int32_t ItemIndex() const { return static_cast<std::int32_t>(Integer("ItemIndex")); }
    // Selects an item (-1: none); a combo box shows its text.
    void SetItemIndex(std::int32_t index);
    bool ItemChecked(std::size_t index) const;
    void SetItemChecked(std::size_t index, bool checked);
    // Selected: the item at ItemIndex, or in a multi-select list each item's own mark.
    bool ItemSelected(std::size_t index) const;
    void SetItemSelected(std::size_t index, bool selected);

    // ---- Check boxes and radio buttons ----
    bool Checked() const { return Integer("Checked") != 0; }
    void SetChecked(bool checked);

    // ---- Tree views ----
    const std::vector<TreeNode>& Nodes() const { return nodes_; }
    void ClearNodes();
    // Adds a node at the end of the children of `parent` (nothing: a top-level node).
    std::size_t AddNode(std::optional<std::size_t> parent, std::string text);
    // Changes a node (text, images, data, expansion) and reports it.
    void UpdateNode(std::size_t index, const std::function<void(TreeNode&)>& change);
    std::optional<std::size_t> SelectedNode() const { return selected_node_; }
    void SetSelectedNode(std::optional<std::size_t> node);
    // The texts from the top-level node down to this one, joined by backslashes.
    std::string NodePath(std::size_t node) const;

    // ---- Folder controls ----
    // The folder shown: Directory of a file or directory list box, the path of a shell tree or
    // shell combo, the folder of a shell list.
    std::string Folder() const;
    void SetFolder(std::string folder);
    // The selected entry: FileName of a file list box (the full name), the selected item's full
    // path in a shell list; for the other folder controls the folder itself.
    std::string SelectedPath() const;
    void SetSelectedPath(std::string path);
    // The drive letter of a drive combo box (0 when none).
    char Drive() const;
    void SetDrive(char letter);
    // Shell controls and tree views keep their selection visible when they lose the focus.
    bool SelectionKeptVisible() const { return selection_visible_; }
    void KeepSelectionVisible();

    // ---- Documents ----
    // The support file a memo, rich edit, HTML viewer or Flash frame shows (empty: none). A rich
    // edit interprets a file ending in ".rtf" as rich text; its lines hold the file's lines.
    const std::string& DocumentFile() const { return document_file_; }
    void ShowDocumentFile(std::string path);
    // The HTML viewer's document given as text (when no file is shown).
    const std::string& DocumentText() const { return document_text_; }
    void ShowDocumentText(std::string text);
    // The Flash frame: the movie playing (empty: none) and the path of the Flash player control.
    const std::string& Movie() const { return movie_; }
    void PlayMovie(std::string path);
    const std::string& PlayerPath() const { return player_path_; }
    void SetPlayerPath(std::string path);

    // ---- HTML viewer events ----
    // What the viewer's last link click (the link; the handler sets `handled` when it took the
    // link) or meta refresh (the target and the delay in seconds) carries to the handler.
    struct HtmlEventData {
        std::string target;
        std::int32_t delay = 0;
        bool handled = false;
    };
    HtmlEventData& HtmlEvent() { return html_event_; }

    // ---- Events ----
    // Attaches a handler (replacing the one attached to the same event before).
    void Attach(ControlEvent event, EventHandler handler);
    // Removes every handler.
    void DetachAll();
    const EventHandler* Handler(ControlEvent event) const;
    // Runs the handler attached to the event, if any.
    void Raise(ControlEvent event);

    // ---- Window side ----
    // Moves the input focus here; false when the control cannot take it.
    virtual bool TakeFocus() { return Enabled() && Integer("Visible") != 0; }
    // The window behind the control; 0 while there is none.
    virtual std::uintptr_t WindowHandle() const { return 0; }

  protected:
    virtual void StateChanged(ControlAspect aspect, std::string_view property) {
        (void)aspect;
        (void)property;
    }
    // One tree node was added (at the end) or changed; a window updates that node alone.
    virtual void NodeChanged(std::size_t index) { (void)index; }
    void PropertyChanged(std::string_view name) override;

  private:
    void ResetItemStates();
    void LoadStoredNodes();

    ControlKind kind_;
    std::string name_;
    DialogControl* parent_;
    std::vector<DialogControl*> children_;
    std::size_t selection_length_ = 0;
    std::vector<bool> item_checks_;
    std::vector<bool> item_selected_;
    std::vector<TreeNode> nodes_;
    std::optional<std::size_t> selected_node_;
    std::string shell_folder_;
    std::string shell_selection_;
    bool selection_visible_ = false;
    std::string document_file_;
    std::string document_text_;
    std::string movie_;
    std::string player_path_;
    HtmlEventData html_event_;
    std::array<std::optional<EventHandler>, kControlEventCount> handlers_;
    bool resetting_items_ = false;
};

// Makes the controls of a dialog (the dialog window itself has kind kForm and no parent). The
// model alone by default; the platform layer gives controls with windows behind them.
class ControlFactory {
  public:
    virtual ~ControlFactory() = default;
    virtual std::unique_ptr<DialogControl> Create(ControlKind kind, std::string name,
                                                  DialogControl* parent) {
        return std::make_unique<DialogControl>(kind, std::move(name), parent);
    }
    // Called by every preparation outside silent mode, before the controls are filled: the
    // moment to make the windows of a dialog that has none yet.
    virtual void BeforePreparation(DialogControl& form,
                                   std::span<const std::unique_ptr<DialogControl>> components) {
        (void)form;
        (void)components;
    }
};
