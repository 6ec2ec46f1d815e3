#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dialog_control.h"

class DialogRuntime;

// A timer of a dialog; the window side runs it.
struct DialogTimer {
    int interval_ms = 0;
    bool enabled = false;
};

// The design-time component that the authoring tool may leave in a dialog file; every step of
// the binding ignores it.
inline constexpr std::string_view kFormDesignerName = "cmpFormDesigner";
bool IsFormDesigner(const DialogControl& control);

// One loaded wizard dialog: the model of its window and controls, and the fields the runtime
// keeps per dialog. The write-back handlers of the binding are its methods; each takes the
// control that raised the event and is attached under its own name, which is also the source
// tag of what it writes.
class TPoolTemplate {
  public:
    TPoolTemplate(DialogRuntime& runtime, ControlFactory& factory);

    TPoolTemplate(const TPoolTemplate&) = delete;
    TPoolTemplate& operator=(const TPoolTemplate&) = delete;

    // The dialog window itself.
    DialogControl& Form() { return *form_; }
    const DialogControl& Form() const { return *form_; }

    // Makes a control of the dialog inside `parent` (the dialog window or a control of this
    // dialog) and keeps it in creation order. A windowed control gets the next tab order among
    // the windowed controls of its parent until the file gives one.
    DialogControl& CreateControl(ControlKind kind, std::string name, DialogControl& parent);

    // Every component, in creation order ("cmpFormDesigner" included).
    std::span<const std::unique_ptr<DialogControl>> Components() const { return components_; }
    // The component with this name (ASCII letter case ignored), "cmpFormDesigner" and the
    // dialog window excluded; nullptr when there is none.
    DialogControl* FindComponent(std::string_view name) const;

    // ---- Fields ----
    std::string file_name;           // the dialog file's name, with extension, without folder
    std::string rules;               // the lines of the rules file as comma text
    std::int32_t result = -1;        // the code that ends a modal wait; -1 while waiting
    std::string custom_result;       // the control that ended the dialog with code 8
    bool can_close = false;          // whether a close request is honoured
    std::string selected_component;  // full path of the component selected in a list or tree
    DialogTimer refresh_timer{1000, true};
    DialogTimer page_timer{0, false};

    // The control that has the input focus (nullptr: none known).
    DialogControl* focused = nullptr;
    // Set while the rules of this dialog are being evaluated.
    bool evaluating_rules = false;

    // ---- Write-back handlers ----
    void FileListBox1Change(DialogControl& control);
    void PTShellList1Change(DialogControl& control);
    void DirectoryListBox1Change(DialogControl& control);
    void PTShellTree1Change(DialogControl& control);
    void DriveComboBox1Change(DialogControl& control);
    void PTShellCombo1Change(DialogControl& control);
    void TrackBar1Change(DialogControl& control);
    void Memo1Change(DialogControl& control);
    void RichEdit1Change(DialogControl& control);
    void CheckBox1Click(DialogControl& control);
    void RadioButton1Click(DialogControl& control);
    void ListBox1Click(DialogControl& control);
    void TreeView1Change(DialogControl& control);
    void CheckListBox1Click(DialogControl& control);
    void CheckListBox1ClickCheck(DialogControl& control);
    void ComboBox1Change(DialogControl& control);
    void ComboBox1Click(DialogControl& control);
    void Edit1Change(DialogControl& control);
    void MaskEdit1Change(DialogControl& control);
    void MaskEdit1KeyUp(DialogControl& control);

    // ---- Navigation handlers (dialog_navigation.cpp) ----
    // A click sets the result to -1 and then, unless the binding is in progress, acts by the
    // control's Tag: 1 next (6), 2 back (7), 3 the cancel question (Yes: the cancel-requested
    // flag set, the control disabled, 2), 4 the folder browser (a chosen folder goes to
    // ApplyBrowsedFolder; Button1Click and RzBmpButton1Click pass an empty path over), 5 custom
    // (8, the control's name the custom result). The rules are evaluated after every click.
    void Label1Click(DialogControl& control);
    void Button1Click(DialogControl& control);
    void BitBtn1Click(DialogControl& control);
    void SpeedButton1Click(DialogControl& control);
    void Image1Click(DialogControl& control);
    void Shape1MouseUp(DialogControl& control);
    void RzBmpButton1Click(DialogControl& control);
    // The component pop-up of a tree with Tag 1: released over the icon of the selected node
    // that carries a component that is not locked, the menu of TImageListPool opens; a choice
    // sets the component states and the node images. Then the component information is
    // refreshed and the rules evaluated.
    void TreeView1MouseUp(DialogControl& control);

    // ---- HTML viewer handlers (html_handlers.cpp) ----
    // A link click (the link in the viewer's HtmlEvent): sounds, programs, mail and web links
    // taken (HtmlEvent().handled set), others left to the viewer.
    void htmlLite1HotSpotClick(DialogControl& control);
    // A meta refresh: an existing target inside the dialogs folder is loaded when the page
    // timer elapses (delay seconds), if the viewer still shows the same document then.
    void htmlLite1MetaRefresh(DialogControl& control);
    // The page timer elapsed: stopped; the target loaded, the caption made its title.
    void MetaTimerTimer();

    // Moves the focus to the direct child of the dialog whose tab order is the control's plus
    // one (auto-advance); a control that cannot take the focus leaves it where it is.
    void FocusNextInTabOrder(const DialogControl& control);

  private:
    // A folder control's change: refresh linked controls, with Tag 1 apply the path as the
    // browsed folder, evaluate the rules.
    void FolderChanged(DialogControl& control, const std::string& browsed);
    // A memo's or rich edit's change: its lines written with "$NEWLINE$" marks.
    void LinesChanged(DialogControl& control, std::string_view handler);
    void Navigate(DialogControl& control, bool browse_empty_path);
    void AskCancel(DialogControl& control);
    void BrowseFolder(bool browse_empty_path);

    DialogRuntime& runtime_;
    ControlFactory& factory_;
    std::unique_ptr<DialogControl> form_;
    std::vector<std::unique_ptr<DialogControl>> components_;
    // The pending meta refresh: the viewer, the document it showed, the file to load.
    DialogControl* refresh_viewer_ = nullptr;
    std::string refresh_document_;
    std::string refresh_target_;
};
