/*
 * Prepares each control of a newly read wizard dialog before it is shown. Prepare runs every
 * treatment in kTreatments whose kind the control is, attaches the kNavigation handlers, and adds
 * tree views and check list boxes to the caller's `initial` list. A text treatment records the
 * control's text as a template under the upper-cased dialog file name and a key, translates it
 * when a language is selected, and expands variables in it. A control bound to a variable names it
 * in its Hint, and Value reads it for the treatment to show. Handlers are closures holding a
 * pointer to the dialog, so the dialog must outlive them.
 */
#include "control_preparation.h"

#include "dialog_roles.h"
#include "integer_text.h"
#include "path_parts.h"
#include "script_error.h"

// The kinds in the order of their treatment.
const ControlPreparation::Treatment ControlPreparation::kTreatments[] = {
    {ControlKind::kForm, &ControlPreparation::Form},
    {ControlKind::kFileListBox, &ControlPreparation::FileListBox},
    {ControlKind::kPTShellList, &ControlPreparation::ShellList},
    {ControlKind::kDirectoryListBox, &ControlPreparation::DirectoryListBox},
    {ControlKind::kPTShellTree, &ControlPreparation::ShellTree},
    {ControlKind::kDriveComboBox, &ControlPreparation::DriveComboBox},
    {ControlKind::kPTShellCombo, &ControlPreparation::ShellCombo},
    {ControlKind::kLabel, &ControlPreparation::Caption},
    {ControlKind::kGroupBox, &ControlPreparation::Caption},
    {ControlKind::kStaticText, &ControlPreparation::StaticText},
    {ControlKind::kProgressBar, &ControlPreparation::ProgressBar},
    {ControlKind::kGauge, &ControlPreparation::Gauge},
    {ControlKind::kTrackBar, &ControlPreparation::TrackBar},
    {ControlKind::kButton, &ControlPreparation::Caption},
    {ControlKind::kRzBmpButton, &ControlPreparation::Caption},
    {ControlKind::kTabSheet, &ControlPreparation::Caption},
    {ControlKind::kSpeedButton, &ControlPreparation::Caption},
    {ControlKind::kBitBtn, &ControlPreparation::Caption},
    {ControlKind::kMemo, &ControlPreparation::Memo},
    {ControlKind::kRichEdit, &ControlPreparation::RichEdit},
    {ControlKind::kRzCheckBox, &ControlPreparation::CheckBox},
    {ControlKind::kRzRadioButton, &ControlPreparation::RadioButton},
    {ControlKind::kListBox, &ControlPreparation::ListBox},
    {ControlKind::kHTMLViewer, &ControlPreparation::HtmlViewer},
    {ControlKind::kFlashFrame, &ControlPreparation::FlashFrame},
    {ControlKind::kAnimate, &ControlPreparation::Animate},
    {ControlKind::kTreeView, &ControlPreparation::TreeView},
    {ControlKind::kCheckListBox, &ControlPreparation::CheckListBox},
    {ControlKind::kComboBox, &ControlPreparation::ComboBox},
    {ControlKind::kEdit, &ControlPreparation::Edit},
    {ControlKind::kMaskEdit, &ControlPreparation::MaskEdit},
};

// Clamps a progress text to 0..100: "42" gives 42, "-5" gives 0, and "150" gives 100. A text
// ParseIntegerText rejects also gives 100, not 0.
int ProgressPosition(std::string_view text) {
    const std::optional<std::int32_t> value = ParseIntegerText(text);
    if (!value || *value > 100) return 100;
    return *value < 0 ? 0 : *value;
}

// A leading pair of backslashes is kept as it is, and only the rest goes through
// CollapseBackslashPairs. This keeps a path that starts with two backslashes from losing its
// prefix.
std::string CollapseBackslashes(std::string_view text) {
    if (text.substr(0, 2) == "\\\\") return "\\\\" + CollapseBackslashPairs(text.substr(2));
    return CollapseBackslashPairs(text);
}

// The navigation handlers, in the order they are attached (a TBitBtn, being a TButton, is
// given Button1Click first and then BitBtn1Click, which takes its place).
const ControlPreparation::Navigation ControlPreparation::kNavigation[] = {
    {ControlKind::kLabel, ControlEvent::kClick, "Label1Click", &TPoolTemplate::Label1Click},
    {ControlKind::kButton, ControlEvent::kClick, "Button1Click", &TPoolTemplate::Button1Click},
    {ControlKind::kRzBmpButton, ControlEvent::kClick, "Button1Click",
     &TPoolTemplate::Button1Click},
    {ControlKind::kBitBtn, ControlEvent::kClick, "BitBtn1Click", &TPoolTemplate::BitBtn1Click},
    {ControlKind::kSpeedButton, ControlEvent::kClick, "SpeedButton1Click",
     &TPoolTemplate::SpeedButton1Click},
    {ControlKind::kImage, ControlEvent::kClick, "Image1Click", &TPoolTemplate::Image1Click},
    {ControlKind::kShape, ControlEvent::kMouseUp, "Shape1MouseUp", &TPoolTemplate::Shape1MouseUp},
};

// Runs the navigation entries in table order, and attaches one handler for each entry whose kind
// the control is, by KindIs. The closure captures the dialog by pointer, so the dialog must
// outlive the control.
void AttachNavigationHandlers(TPoolTemplate& dialog, DialogControl& control) {
    TPoolTemplate* owner = &dialog;
    for (const ControlPreparation::Navigation& navigation : ControlPreparation::kNavigation) {
        if (!control.Is(navigation.kind)) continue;
        const ControlPreparation::Handler handler = navigation.handler;
        control.Attach(navigation.event,
                       {std::string(navigation.name),
                        [owner, handler](DialogControl& raised) { (owner->*handler)(raised); }});
    }
}

// upper_file_ is the key under which every template of this dialog is recorded. language_ is read
// once here, so a language chosen later does not affect this preparation.
ControlPreparation::ControlPreparation(DialogRuntime& runtime, TPoolTemplate& dialog)
    : runtime_(runtime),
      dialog_(dialog),
      services_(runtime.Services()),
      upper_file_(runtime.Upper(dialog.file_name)),
      language_(services_.translations.SelectedLanguage()) {}

// Every matching row runs, not just the first, and the rows run in table order. A TBitBtn is also
// a TButton, so Caption runs for it twice: once for the kButton row and once for the kBitBtn row.
// Navigation handlers come after the treatments.
void ControlPreparation::Prepare(DialogControl& control, std::vector<DialogControl*>& initial) {
    for (const Treatment& treatment : kTreatments) {
        if (control.Is(treatment.kind)) (this->*treatment.treat)(control);
    }
    AttachNavigationHandlers(dialog_, control);
    // `initial` is only appended to here. Callers get the tree views and check list boxes in the
    // order they were prepared.
    if (control.Is(ControlKind::kTreeView) || control.Is(ControlKind::kCheckListBox)) {
        initial.push_back(&control);
    }
}

// The Hint names the variable. If ReferenceName finds a reference in it, that name is used;
// otherwise the whole Hint is used. An empty Hint, or a name the store does not define, gives
// nothing, so the control keeps what the treatment gave it.
std::optional<std::string> ControlPreparation::Value(const DialogControl& control) const {
    const std::string& hint = control.Hint();
    std::string name = VariableStore::ReferenceName(hint);
    if (name.empty()) name = hint;
    if (name.empty() || !services_.store.IsDefined(name)) return std::nullopt;
    return services_.store.Read(name);
}

void ControlPreparation::Attach(DialogControl& control, ControlEvent event, std::string_view name,
                                Handler handler) {
    // The closure holds a pointer to the dialog, not to this object, so the handler stays usable
    // after preparation ends.
    TPoolTemplate* dialog = &dialog_;
    control.Attach(event, {std::string(name), [dialog, handler](DialogControl& raised) {
                               (dialog->*handler)(raised);
                           }});
}

// ---- Text treatments ---------------------------------------------------------------------------

std::string ControlPreparation::RecordTemplate(const DialogControl& control, std::string_view key,
                                               const std::string& text) {
    (void)control;
    // The key is upper-cased like the file name, so keys that differ only in letter case share one
    // template. The result is what the store holds after recording, not necessarily `text` itself.
    const std::string upper_key = runtime_.Upper(key);
    runtime_.templates_.Record(upper_file_, upper_key, text);
    return runtime_.templates_.Lookup(upper_file_, upper_key);
}

void ControlPreparation::Template(DialogControl& control, std::string_view key) {
    const std::string text = RecordTemplate(control, key, control.Text());
    // Translation uses the recorded template text. Variables are expanded last in both branches,
    // so a translated text may contain variables too.
    if (LanguageSelected()) {
        control.SetText(services_.store.Expand(
            services_.translations.TranslateControlText(dialog_.file_name, key, text)));
    } else {
        control.SetText(services_.store.Expand(text));
    }
}

void ControlPreparation::TemplateItems(DialogControl& control) {
    // The items are joined into one text so that one template, one translation and one expansion
    // cover the whole list.
    const std::string text = RecordTemplate(control, control.Name(), JoinLines(control.Items()));
    const std::string expanded =
        LanguageSelected() ? services_.store.Expand(services_.translations.TranslateControlText(
                                 dialog_.file_name, control.Name(), text))
                           : services_.store.Expand(text);
    std::vector<std::string> items = SplitLines(expanded);
    // The loop walks backwards, so erasing an item never shifts an index not yet visited. A line
    // that expands to nothing disappears: with the items "A", "$X$" and "B", where $X$ is empty,
    // the list becomes "A", "B".
    for (std::size_t i = items.size(); i-- > 0;) {
        if (items[i].empty()) items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    }
    control.SetItems(std::move(items));
}

void ControlPreparation::Restore(DialogControl& control) {
    // Sets the recorded template without translation or expansion. BindLines does the expansion
    // later, and only for unbound controls.
    control.SetText(RecordTemplate(control, control.Name(), control.Text()));
}

void ControlPreparation::RestoreTranslated(DialogControl& control) {
    // Unlike Template, this never expands variables. Edits fill in their value or default after
    // it.
    const std::string text = RecordTemplate(control, control.Name(), control.Text());
    control.SetText(text);
    if (LanguageSelected()) {
        control.SetText(
            services_.translations.TranslateControlText(dialog_.file_name, control.Name(), text));
    }
}

void ControlPreparation::DefaultText(DialogControl& control, bool collapse) {
    static constexpr std::string_view kDefaults[] = {"$STARTMENU$", "$TARGETDIR$", "$USER$",
                                                     "$COMPANY$"};
    const std::int32_t tag = control.Tag();
    // Only Tags 1 to 4, and only a control still empty after its variable was applied. Tag 2, for
    // example, fills in the expansion of "$TARGETDIR$".
    if (tag < 1 || tag > 4 || !control.Text().empty()) return;
    const std::string text = services_.store.Expand(kDefaults[tag - 1]);
    control.SetText(collapse ? CollapseBackslashes(text) : text);
}

std::optional<std::string> ControlPreparation::TargetFor(bool parent_too) const {
    // The target folder is returned as it is when it exists.
    const std::string& target = runtime_.target_folder_;
    if (runtime_.FolderExists(target)) return target;
    if (parent_too) {
        // The last character is dropped before FolderOf, and an empty target stays empty. For a
        // target that ends in a separator, the parent is then taken from the name without it.
        std::string parent(FolderOf(target.substr(0, target.size() - (target.empty() ? 0 : 1))));
        if (runtime_.FolderExists(parent)) return parent;
    }
    return std::nullopt;
}

// ---- The kinds ---------------------------------------------------------------------------------

void ControlPreparation::Form(DialogControl& control) {
    // The dialog window's template key is the dialog file name, not a control name.
    Template(control, dialog_.file_name);
    ApplyWizardSuffix(control, services_.session.caption_branding);
}

// A folder control: its variable's folder (the folder part for controls that select files), the
// target folder with Tag 1, and its change handler.
void ControlPreparation::ShowFolder(DialogControl& control, const FolderRole& role) {
    // A control that selects files gets the folder part of the variable's value. The folder is set
    // only if it exists.
    if (const std::optional<std::string> value = Value(control)) {
        const std::string folder = role.selects_files ? std::string(FolderOf(*value)) : *value;
        if (runtime_.FolderExists(folder)) control.SetFolder(folder);
    }
    if (role.keeps_selection_visible) control.KeepSelectionVisible();
    // A Tag of 1 makes the target folder, or its parent when the role allows, take the place of
    // the variable's folder.
    if (control.Tag() == 1) {
        if (const std::optional<std::string> target = TargetFor(role.parent_of_target)) {
            control.SetFolder(*target);
        }
    }
    // The change handler is attached only after both folder assignments.
    Attach(control, ControlEvent::kChange, role.handler_name, role.handler);
}

void ControlPreparation::FileListBox(DialogControl& control) {
    ShowFolder(control,
               {true, false, false, "FileListBox1Change", &TPoolTemplate::FileListBox1Change});
}

void ControlPreparation::ShellList(DialogControl& control) {
    ShowFolder(control,
               {true, false, true, "PTShellList1Change", &TPoolTemplate::PTShellList1Change});
}

void ControlPreparation::DirectoryListBox(DialogControl& control) {
    ShowFolder(control, {false, true, false, "DirectoryListBox1Change",
                         &TPoolTemplate::DirectoryListBox1Change});
}

void ControlPreparation::ShellTree(DialogControl& control) {
    ShowFolder(control,
               {false, true, true, "PTShellTree1Change", &TPoolTemplate::PTShellTree1Change});
}

void ControlPreparation::DriveComboBox(DialogControl& control) {
    if (const std::optional<std::string> value = Value(control)) {
        // The variable's first character is taken as a drive letter: "D:\Data" is checked as
        // "D:\". The drive is set only when that root exists.
        if (!value->empty() && runtime_.FolderExists(value->substr(0, 1) + ":\\")) {
            control.SetDrive(value->front());
        }
    }
    // A Tag of 1 overrides the variable with the drive of the existing target folder.
    if (control.Tag() == 1) {
        if (const std::optional<std::string> target = TargetFor(false)) {
            control.SetDrive(target->front());
        }
    }
    Attach(control, ControlEvent::kChange, "DriveComboBox1Change",
           &TPoolTemplate::DriveComboBox1Change);
}

// With Tag 1 a shell combo shows the root of the target folder's drive (the first character of
// the target folder made a drive root; the target itself need not exist yet), when that root
// exists; otherwise what the target folder rule of the folder controls shows.
void ControlPreparation::ShellCombo(DialogControl& control) {
    // The drive root below is set after ShowFolder, so it replaces whatever ShowFolder chose.
    ShowFolder(control,
               {false, false, false, "PTShellCombo1Change", &TPoolTemplate::PTShellCombo1Change});
    if (control.Tag() == 1 && !runtime_.target_folder_.empty()) {
        const std::string root = runtime_.target_folder_.substr(0, 1) + ":\\";
        if (runtime_.FolderExists(root)) control.SetFolder(root);
    }
}

void ControlPreparation::Caption(DialogControl& control) {
    Template(control, control.Name());
}

void ControlPreparation::StaticText(DialogControl& control) {
    Template(control, control.Name());
    // A Tag of 1 replaces the translated template with the PROGRESSTEXT variable, which is empty
    // when the variable is not defined.
    if (control.Tag() == 1) control.SetText(services_.store.ReadOrEmpty("PROGRESSTEXT"));
}

void ControlPreparation::ProgressBar(DialogControl& control) {
    // Only a Tag of 1 shows progress. An empty or undefined PROGRESS leaves the bar's position as
    // the dialog file set it.
    if (control.Tag() != 1) return;
    const std::string progress = services_.store.ReadOrEmpty("PROGRESS");
    if (!progress.empty()) control.SetInteger("Position", ProgressPosition(progress));
}

void ControlPreparation::Gauge(DialogControl& control) {
    // Unlike ProgressBar, a PROGRESS that is defined but empty still reaches ProgressPosition.
    if (control.Tag() != 1 || !services_.store.IsDefined("PROGRESS")) return;
    control.SetInteger("Progress", ProgressPosition(services_.store.Read("PROGRESS")));
}

void ControlPreparation::TrackBar(DialogControl& control) {
    if (const std::optional<std::string> value = Value(control)) {
        const std::optional<std::int32_t> position = ParseIntegerText(*value);
        // A bound value that is not an integer stops preparation with a ScriptError. In that case
        // no change handler is attached.
        if (!position) throw ScriptError("'" + *value + "' is not a valid integer value");
        control.SetInteger("Position", *position);
    }
    Attach(control, ControlEvent::kChange, "TrackBar1Change", &TPoolTemplate::TrackBar1Change);
}

// Memos and rich edits: read-only exactly when they name no variable; bound ones show the
// variable's value, unbound ones their template expanded.
void ControlPreparation::BindLines(DialogControl& control, std::string_view handler_name,
                                   Handler handler) {
    // The Hint alone decides whether a control is bound. A bound control whose variable is
    // undefined keeps its unexpanded template.
    Restore(control);
    const bool bound = !control.Hint().empty();
    control.SetInteger("ReadOnly", bound ? 0 : 1);
    if (bound) {
        if (const std::optional<std::string> value = Value(control)) {
            // Backslash pairs are collapsed before newline decoding, so the decoding works on the
            // collapsed text.
            control.SetText(VariableStore::NewlineDecode(CollapseBackslashes(*value)));
        }
        Attach(control, ControlEvent::kChange, handler_name, handler);
    } else {
        control.SetText(services_.store.Expand(control.Text()));
    }
}

void ControlPreparation::Memo(DialogControl& control) {
    BindLines(control, "Memo1Change", &TPoolTemplate::Memo1Change);
    // The support file is shown after the text is bound, with the dialogs folder and the language
    // chosen at construction.
    ShowSupportFile(control, runtime_.DialogsFolderWithBackslash(), language_, services_.files);
}

void ControlPreparation::RichEdit(DialogControl& control) {
    BindLines(control, "RichEdit1Change", &TPoolTemplate::RichEdit1Change);
    control.SetInteger("ScrollBars", 3);  // ssBoth
    ShowSupportFile(control, runtime_.DialogsFolderWithBackslash(), language_, services_.files);
}

void ControlPreparation::CheckBox(DialogControl& control) {
    Template(control, control.Name());
    // The value's truth sets the check mark. Without a value, the state from the dialog file is
    // kept.
    if (const std::optional<std::string> value = Value(control)) {
        control.SetChecked(VariableStore::Truth(*value));
    }
    Attach(control, ControlEvent::kClick, "CheckBox1Click", &TPoolTemplate::CheckBox1Click);
}

void ControlPreparation::RadioButton(DialogControl& control) {
    Template(control, control.Name());
    if (const std::optional<std::string> value = Value(control)) {
        control.SetChecked(VariableStore::Truth(*value));
    }
    Attach(control, ControlEvent::kClick, "RadioButton1Click", &TPoolTemplate::RadioButton1Click);
}

void ControlPreparation::ListBox(DialogControl& control) {
    TemplateItems(control);
    // Matching ignores letter case by runtime_.Upper, and only the first matching item is
    // selected. Items are matched after translation and expansion, since TemplateItems has already
    // run.
    if (const std::optional<std::string> value = Value(control)) {
        const std::string upper = runtime_.Upper(*value);
        const std::vector<std::string> items = control.Items();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (runtime_.Upper(items[i]) == upper) {
                control.SetItemSelected(i, true);
                break;
            }
        }
    }
    Attach(control, ControlEvent::kClick, "ListBox1Click", &TPoolTemplate::ListBox1Click);
}

void ControlPreparation::HtmlViewer(DialogControl& control) {
    Attach(control, ControlEvent::kMetaRefresh, "htmlLite1MetaRefresh",
           &TPoolTemplate::htmlLite1MetaRefresh);
    Attach(control, ControlEvent::kHotSpotClick, "htmlLite1HotSpotClick",
           &TPoolTemplate::htmlLite1HotSpotClick);
    ShowSupportFile(control, runtime_.DialogsFolderWithBackslash(), language_, services_.files);
}

void ControlPreparation::FlashFrame(DialogControl& control) {
    control.SetPlayerPath(runtime_.DialogsFolderWithBackslash() + "flash.ocx");
    ShowSupportFile(control, runtime_.DialogsFolderWithBackslash(), language_, services_.files);
}

void ControlPreparation::Animate(DialogControl& control) {
    control.SetInteger("Active", 1);
}

void ControlPreparation::TreeView(DialogControl& control) {
    // Nodes() is read again on each pass, so each node's text is expanded from its current value
    // before UpdateNode stores it.
    for (std::size_t i = 0; i < control.Nodes().size(); ++i) {
        const std::string text = services_.store.Expand(control.Nodes()[i].text);
        control.UpdateNode(i, [&](TreeNode& node) { node.text = text; });
    }
    control.KeepSelectionVisible();
    control.SetInteger("ReadOnly", 1);
    // A Tag of 1 fills the component tree after the dialog file's nodes have been expanded. It
    // also adds the mouse-up handler and the component images below.
    if (control.Tag() == 1) FillComponentTree(control, services_.components);
    Attach(control, ControlEvent::kChange, "TreeView1Change", &TPoolTemplate::TreeView1Change);
    if (control.Tag() == 1) {
        Attach(control, ControlEvent::kMouseUp, "TreeView1MouseUp",
               &TPoolTemplate::TreeView1MouseUp);
        services_.screen.ShowComponentImages(control);
    }
}

void ControlPreparation::CheckListBox(DialogControl& control) {
    TemplateItems(control);
    if (const std::optional<std::string> value = Value(control)) {
        const std::vector<std::string> items = control.Items();
        // The value holds one item per line, and each line checks the first item equal to it,
        // ignoring letter case. A line that matches no item is ignored.
        for (const std::string& line : SplitLines(*value)) {
            const std::string upper = runtime_.Upper(line);
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (runtime_.Upper(items[i]) == upper) {
                    control.SetItemChecked(i, true);
                    break;
                }
            }
        }
    }
    // The component list is filled after the variable's items are checked.
    if (control.Tag() == 1) FillComponentList(control, services_.components);
    Attach(control, ControlEvent::kClick, "CheckListBox1Click", &TPoolTemplate::CheckListBox1Click);
    // The check handler is attached only for a component list or a bound control.
    if (control.Tag() == 1 || !control.Hint().empty()) {
        Attach(control, ControlEvent::kClickCheck, "CheckListBox1ClickCheck",
               &TPoolTemplate::CheckListBox1ClickCheck);
    }
}

void ControlPreparation::ComboBox(DialogControl& control) {
    TemplateItems(control);
    if (const std::optional<std::string> value = Value(control)) {
        // A drop-down list can only show one of its items, so the value selects the first item
        // equal to it, ignoring letter case. If none matches, the index is left unchanged. Other
        // styles show the value as free text.
        if (control.Integer("Style") == 2) {  // csDropDownList
            const std::string upper = runtime_.Upper(*value);
            const std::vector<std::string> items = control.Items();
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (runtime_.Upper(items[i]) == upper) {
                    control.SetItemIndex(static_cast<std::int32_t>(i));
                    break;
                }
            }
        } else {
            control.SetText(*value);
        }
    }
    Attach(control, ControlEvent::kChange, "ComboBox1Change", &TPoolTemplate::ComboBox1Change);
    if (!control.Hint().empty()) {
        Attach(control, ControlEvent::kClick, "ComboBox1Click", &TPoolTemplate::ComboBox1Click);
    }
}

void ControlPreparation::Edit(DialogControl& control) {
    RestoreTranslated(control);
    if (const std::optional<std::string> value = Value(control)) {
        // A defined but empty variable leaves the text empty, so DefaultText can still fill in a
        // default.
        control.SetText(CollapseBackslashes(*value));
    }
    DefaultText(control, true);
    Attach(control, ControlEvent::kChange, "Edit1Change", &TPoolTemplate::Edit1Change);
}

void ControlPreparation::MaskEdit(DialogControl& control) {
    RestoreTranslated(control);
    // Unlike Edit, backslash pairs are not collapsed, either in the value or in the default below.
    if (const std::optional<std::string> value = Value(control)) control.SetText(*value);
    DefaultText(control, false);
    Attach(control, ControlEvent::kChange, "MaskEdit1Change", &TPoolTemplate::MaskEdit1Change);
    Attach(control, ControlEvent::kKeyUp, "MaskEdit1KeyUp", &TPoolTemplate::MaskEdit1KeyUp);
}
