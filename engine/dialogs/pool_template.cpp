/*
 * Implements the wizard dialog model: it owns the form and every created control, and its handlers
 * copy a control's current value into a variable through DialogRuntime, naming the handler as the
 * source. Every handler except CheckListBox1ClickCheck does nothing while the runtime reports a
 * binding in progress. After writing, handlers refresh linked controls or component information as
 * their control needs. Most then evaluate the dialog rules last, so the rules see the updated
 * state.
 */
#include "pool_template.h"

#include "ascii_case.h"
#include "dialog_runtime.h"
#include "path_parts.h"

// The name is compared ignoring ASCII case, so "CMPFORMDESIGNER" counts as well.
bool IsFormDesigner(const DialogControl& control) {
    return EqualsIgnoringAsciiCase(control.Name(), kFormDesignerName);
}

// The form is made with an empty name and no parent and is kept apart from components_, so scans
// of the components never reach it.
TPoolTemplate::TPoolTemplate(DialogRuntime& runtime, ControlFactory& factory)
    : runtime_(runtime),
      factory_(factory),
      form_(factory.Create(ControlKind::kForm, std::string(), nullptr)) {}

DialogControl& TPoolTemplate::CreateControl(ControlKind kind, std::string name,
                                            DialogControl& parent) {
    std::unique_ptr<DialogControl> control = factory_.Create(kind, std::move(name), &parent);
    // The tab order is the count of windowed controls already created under the same parent, so
    // the third windowed child of a panel gets TabOrder 2. Non-windowed siblings and controls
    // under other parents do not count.
    if (KindInfo(kind).windowed) {
        std::int64_t order = 0;
        for (const std::unique_ptr<DialogControl>& sibling : components_) {
            if (sibling->Parent() == &parent && KindInfo(sibling->Kind()).windowed) ++order;
        }
        control->SetInteger("TabOrder", order);
    }
    // components_ owns each control through unique_ptr, so the returned reference stays valid when
    // the vector grows.
    parent.AddChild(*control);
    components_.push_back(std::move(control));
    return *components_.back();
}

DialogControl* TPoolTemplate::FindComponent(std::string_view name) const {
    // The form is not in components_, so it is never found. When names repeat, the first control
    // created wins.
    if (name.empty() || EqualsIgnoringAsciiCase(name, kFormDesignerName)) return nullptr;
    for (const std::unique_ptr<DialogControl>& control : components_) {
        if (EqualsIgnoringAsciiCase(control->Name(), name)) return control.get();
    }
    return nullptr;
}

void TPoolTemplate::FocusNextInTabOrder(const DialogControl& control) {
    // The value is widened to 64 bits before adding one, so the sum cannot overflow.
    const std::int64_t next = std::int64_t{control.TabOrder()} + 1;
    for (const std::unique_ptr<DialogControl>& candidate : components_) {
        // Only direct children of the form are candidates. The first one with the next tab order
        // ends the search whether or not it takes the focus, while the designer is skipped and the
        // scan goes on.
        if (candidate->Parent() != form_.get() || candidate->TabOrder() != next) continue;
        if (IsFormDesigner(*candidate)) continue;
        if (candidate->TakeFocus()) focused = candidate.get();
        return;
    }
}

void TPoolTemplate::FolderChanged(DialogControl& control, const std::string& browsed) {
    // Linked controls are refreshed before the browsed folder is applied, and the rules run last
    // so they see both.
    runtime_.RefreshLinkedControls(*this);
    if (control.Tag() == 1) runtime_.ApplyBrowsedFolder(*this, browsed);
    runtime_.EvaluateDialogRules(*this);
}

void TPoolTemplate::FileListBox1Change(DialogControl& control) {
    if (runtime_.BindingInProgress()) return;
    const std::string file = control.SelectedPath();
    runtime_.WriteVariable(control, file, "FileListBox1Change");
    // The browsed folder is the folder part of the selected file's path.
    FolderChanged(control, std::string(FolderOf(file)));
}

// A shell list reports every change of an item's state, also the loss of the selection: an
// empty path writes nothing and is not taken as a browsed folder (it would empty the target).
void TPoolTemplate::PTShellList1Change(DialogControl& control) {
    if (runtime_.BindingInProgress()) return;
    const std::string path = control.SelectedPath();
    if (!path.empty()) runtime_.WriteVariable(control, path, "PTShellList1Change");
    runtime_.RefreshLinkedControls(*this);
    if (control.Tag() == 1 && !path.empty()) runtime_.ApplyBrowsedFolder(*this, path);
    runtime_.EvaluateDialogRules(*this);
}

void TPoolTemplate::DirectoryListBox1Change(DialogControl& control) {
    if (runtime_.BindingInProgress()) return;
    const std::string folder = control.Folder();
    runtime_.WriteVariable(control, folder, "DirectoryListBox1Change");
    FolderChanged(control, folder);
}

void TPoolTemplate::PTShellTree1Change(DialogControl& control) {
    if (runtime_.BindingInProgress()) return;
    const std::string folder = control.Folder();
    runtime_.WriteVariable(control, folder, "PTShellTree1Change");
    FolderChanged(control, folder);
}

void TPoolTemplate::DriveComboBox1Change(DialogControl& control) {
    if (runtime_.BindingInProgress()) return;
    // A drive letter becomes its root path: 'D' gives "D:\".
    const std::string root = std::string(1, control.Drive()) + ":\\";
    runtime_.WriteVariable(control, root, "DriveComboBox1Change");
    FolderChanged(control, root);
}

void TPoolTemplate::PTShellCombo1Change(DialogControl& control) {
    if (runtime_.BindingInProgress()) return;
    const std::string path = control.Folder();
    runtime_.WriteVariable(control, path, "PTShellCombo1Change");
    FolderChanged(control, path);
}

void TPoolTemplate::TrackBar1Change(DialogControl& control) {
    if (runtime_.BindingInProgress()) return;
    // The position is written as decimal text, so 42 becomes "42".
    runtime_.WriteVariable(control, std::to_string(control.Integer("Position")), "TrackBar1Change");
    runtime_.EvaluateDialogRules(*this);
}

void TPoolTemplate::LinesChanged(DialogControl& control, std::string_view handler) {
    if (runtime_.BindingInProgress()) return;
    runtime_.WriteVariable(control, VariableStore::NewlineEncode(control.Text()), handler);
    runtime_.RefreshComponentInformation(*this);
    runtime_.EvaluateDialogRules(*this);
}

void TPoolTemplate::Memo1Change(DialogControl& control) {
    LinesChanged(control, "Memo1Change");
}

void TPoolTemplate::RichEdit1Change(DialogControl& control) {
    LinesChanged(control, "RichEdit1Change");
}

void TPoolTemplate::CheckBox1Click(DialogControl& control) {
    if (runtime_.BindingInProgress()) return;
    runtime_.WriteVariable(control, VariableStore::TruthText(control.Checked()), "CheckBox1Click");
    runtime_.EvaluateDialogRules(*this);
}

// Every radio button of the dialog that names a variable writes its own state.
void TPoolTemplate::RadioButton1Click(DialogControl&) {
    if (runtime_.BindingInProgress()) return;
    // The clicked control is not used. Each RzRadioButton with a non-empty Hint is rewritten, so a
    // button that was just unchecked also stores its new state.
    for (const std::unique_ptr<DialogControl>& button : components_) {
        if (!button->Is(ControlKind::kRzRadioButton) || button->Hint().empty()) continue;
        if (IsFormDesigner(*button)) continue;
        runtime_.WriteVariable(*button, VariableStore::TruthText(button->Checked()),
                               "RadioButton1Click");
    }
    runtime_.EvaluateDialogRules(*this);
}

void TPoolTemplate::ListBox1Click(DialogControl& control) {
    if (runtime_.BindingInProgress()) return;
    const std::vector<std::string> items = control.Items();
    std::string selected;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Each selected item is followed by CRLF: with items a, b, c and a and c selected, the
        // value is "a\r\nc\r\n". No selection writes an empty string.
        if (control.ItemSelected(i)) selected += items[i] + "\r\n";
    }
    runtime_.WriteVariable(control, selected, "ListBox1Click");
    runtime_.EvaluateDialogRules(*this);
}

void TPoolTemplate::TreeView1Change(DialogControl& control) {
    if (runtime_.BindingInProgress()) return;
    const std::optional<std::size_t> node = control.SelectedNode();
    // With no selected node, nothing is written and the rules are not evaluated.
    if (!node) return;
    runtime_.WriteVariable(control, control.Nodes()[*node].text, "TreeView1Change");
    if (control.Tag() == 1) {
        // With Tag 1, the node's full path becomes the selected component before the component
        // information is refreshed.
        selected_component = control.NodePath(*node);
        runtime_.RefreshComponentInformation(*this);
    }
    runtime_.EvaluateDialogRules(*this);
}

void TPoolTemplate::CheckListBox1Click(DialogControl& control) {
    if (runtime_.BindingInProgress()) return;
    const std::int32_t index = control.ItemIndex();
    const std::vector<std::string> items = control.Items();
    // Writes no variable. An index out of range, such as -1 with nothing selected, returns before
    // the rules run.
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) return;
    if (control.Tag() == 1) {
        selected_component = items[static_cast<std::size_t>(index)];
        runtime_.RefreshComponentInformation(*this);
    }
    runtime_.EvaluateDialogRules(*this);
}

// Runs also while the binding is in progress.
void TPoolTemplate::CheckListBox1ClickCheck(DialogControl& control) {
    if (control.Tag() == 1) {
        // With Tag 1, the check marks go back to the component states instead of to a variable.
        runtime_.WriteBackComponentChecks(control);
        runtime_.RefreshComponentInformation(*this);
    } else {
        const std::vector<std::string> items = control.Items();
        std::string checked;
        for (std::size_t i = 0; i < items.size(); ++i) {
            // Checked items are joined as in ListBox1Click, each followed by CRLF.
            if (control.ItemChecked(i)) checked += items[i] + "\r\n";
        }
        runtime_.WriteVariable(control, checked, "CheckListBox1ClickCheck");
    }
    runtime_.EvaluateDialogRules(*this);
}

void TPoolTemplate::ComboBox1Change(DialogControl& control) {
    if (runtime_.BindingInProgress()) return;
    runtime_.WriteVariable(control, control.Text(), "ComboBox1Change");
    runtime_.EvaluateDialogRules(*this);
}

void TPoolTemplate::ComboBox1Click(DialogControl& control) {
    if (runtime_.BindingInProgress()) return;
    runtime_.WriteVariable(control, control.Text(), "ComboBox1Click");
    runtime_.EvaluateDialogRules(*this);
}

void TPoolTemplate::Edit1Change(DialogControl& control) {
    if (runtime_.BindingInProgress()) return;
    const std::string text = control.Text();
    runtime_.WriteVariable(control, text, "Edit1Change");
    runtime_.RefreshComponentInformation(*this);
    runtime_.RefreshLinkedControls(*this);
    runtime_.EvaluateDialogRules(*this);
    // Auto-advance: when the text's length in bytes reaches a positive MaxLength, for example the
    // fourth character under MaxLength 4, the focus moves on. A MaxLength of 0 never advances.
    const std::int64_t limit = control.Integer("MaxLength");
    if (limit > 0 && static_cast<std::int64_t>(control.Text().size()) == limit) {
        FocusNextInTabOrder(control);
    }
}

void TPoolTemplate::MaskEdit1Change(DialogControl& control) {
    if (runtime_.BindingInProgress()) return;
    runtime_.WriteVariable(control, control.Text(), "MaskEdit1Change");
    runtime_.RefreshComponentInformation(*this);
    runtime_.RefreshLinkedControls(*this);
    runtime_.EvaluateDialogRules(*this);
}

void TPoolTemplate::MaskEdit1KeyUp(DialogControl& control) {
    if (runtime_.BindingInProgress()) return;
    // A key released with no text selected moves the focus to the next control in tab order.
    if (control.SelectionLength() == 0) FocusNextInTabOrder(control);
}
