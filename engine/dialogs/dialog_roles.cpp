/*
 * Fills the dialog roles that depend on project content: the wizard suffix in the form caption,
 * support files shown in memos, rich edits, HTML viewers and Flash frames, and the component tree
 * and check list. A support-file role is chosen by control kind and Tag: SupportFiles maps each
 * pair to candidate file names tried in order and to a message shown when none of them exists. The
 * runtime's refreshes rewrite static texts with Tag 2 to 6 from the component model and disk
 * space, and bring controls with Tag 100 back in line with the variable their hint names.
 */
#include "dialog_roles.h"

#include <exception>
#include <vector>

#include "component_space.h"
#include "dialog_runtime.h"
#include "path_parts.h"
#include "script_error.h"

namespace {

// What a support file is looked for as, and what shows when it is missing.
struct SupportFile {
    ControlKind kind;
    // Together with kind, selects the entry; a control matching no entry is left untouched by
    // ShowSupportFile.
    std::int32_t tag;
    // Candidate names; "*" stands for "." + language + "." (just ".." without a language).
    std::vector<std::string_view> candidates;
    // The message: pieces with the language name between them.
    std::vector<std::string_view> message;
};

// Built once on first use; entries are scanned in this order and the first with matching kind and
// tag decides.
const std::vector<SupportFile>& SupportFiles() {
    static const std::vector<SupportFile> files = {
        {ControlKind::kMemo,
         1,
         {"readme*txt", "readme.txt"},
         {"Add a readme.",
          ".txt or readme.txt file to your project as a support file/creative "
          "to display it here."}},
        {ControlKind::kMemo,
         2,
         {"license*txt", "license.txt"},
         {"Add a license.",
          ".txt or license.txt file to your project as a support "
          "file/creative to display it here."}},
        {ControlKind::kRichEdit,
         1,
         {"readme*rtf", "readme.rtf", "readme*txt", "readme.txt"},
         {"Add a readme.", ".rtf or readme.rtf, or readme.",
          ".txt or readme.txt file to your project as a support file/creative to display it "
          "here."}},
        {ControlKind::kRichEdit,
         2,
         {"license*rtf", "license.rtf", "license*txt", "license.txt"},
         {"Add a license.", ".rtf or license.rtf, or license.",
          ".txt or license.txt file to your project as a support file/creative to display it "
          "here."}},
        {ControlKind::kHTMLViewer,
         1,
         {"index*htm", "index.htm"},
         {"Add an index.htm file to your project to display it here, along with any other "
          "additional support/linked files."}},
        {ControlKind::kFlashFrame,
         1,
         {"movie*swf", "movie.swf"},
         {"Add a movie.swf file to your project to display it here."}},
    };
    return files;
}

// For "readme*txt" and the language French this gives readme.French.txt; an empty language gives
// readme..txt; a pattern without a star is used as it stands.
std::string CandidateName(std::string_view pattern, const std::string& language) {
    const std::size_t star = pattern.find('*');
    if (star == std::string_view::npos) return std::string(pattern);
    return std::string(pattern.substr(0, star)) + "." + language + "." +
           std::string(pattern.substr(star + 1));
}

std::string MissingMessage(const SupportFile& file, const std::string& language) {
    std::string text;
    for (std::size_t i = 0; i < file.message.size(); ++i) {
        if (i > 0) text += language;
        text += file.message[i];
    }
    return text;
}

void ShowFound(DialogControl& control, const std::string& path, DialogFileSystem& files) {
    if (control.Is(ControlKind::kHTMLViewer)) {
        control.ShowDocumentFile(path);
    } else if (control.Is(ControlKind::kFlashFrame)) {
        control.PlayMovie(path);
    } else {
        // Memos and rich edits get the file's lines as items, read up to kDialogFileLimit bytes; a
        // read failure becomes a ScriptError carrying the file error text.
        const FileRead read = files.ReadFile(path, kDialogFileLimit);
        if (!read.ok) throw ScriptError(read.error);
        control.SetItems(SplitTextLines(read.bytes));
        control.ShowDocumentFile(path);
    }
}

// HTML viewers take the message as a document; every other kind, Flash frames included, gets it as
// its text.
void ShowMissing(DialogControl& control, const std::string& message) {
    if (control.Is(ControlKind::kHTMLViewer)) {
        control.ShowDocumentText(message);
    } else {
        control.SetText(message);
    }
}

}  // namespace

void ApplyWizardSuffix(DialogControl& form, bool branding) {
    std::string caption = form.Text();
    // Only the first occurrence is removed; the early returns skip SetText when the caption
    // already has the wanted form.
    const std::size_t at = caption.find(kWizardSuffix);
    if (branding) {
        if (at == std::string::npos) return;
        caption.erase(at, kWizardSuffix.size());
    } else {
        if (at != std::string::npos) return;
        caption += kWizardSuffix;
    }
    form.SetText(caption);
}

void ShowSupportFile(DialogControl& control, const std::string& folder, const std::string& language,
                     DialogFileSystem& files) {
    for (const SupportFile& file : SupportFiles()) {
        if (!control.Is(file.kind) || control.Tag() != file.tag) continue;
        for (std::string_view candidate : file.candidates) {
            // The folder is prefixed as it stands, so it must already end with a path separator.
            const std::string path = folder + CandidateName(candidate, language);
            if (files.FileExists(path)) {
                ShowFound(control, path, files);
                return;
            }
        }
        // When no candidate exists the message is shown and later table entries are not tried.
        ShowMissing(control, MissingMessage(file, language));
        return;
    }
}

void FillComponentTree(DialogControl& tree, const ComponentModel& model) {
    const ComponentTree content = model.TreeContent();
    tree.ClearNodes();
    // Maps each content index to the node index the tree returned for it.
    std::vector<std::size_t> made(content.nodes.size());
    // Parents are made before their children, so a parent's node exists when a child needs it.
    for (std::size_t i = 0; i < content.nodes.size(); ++i) {
        const ComponentTreeNode& node = content.nodes[i];
        const std::optional<std::size_t> parent =
            node.parent ? std::optional<std::size_t>(made[*node.parent]) : std::nullopt;
        made[i] = tree.AddNode(parent, node.text);
        tree.UpdateNode(made[i], [&](TreeNode& shown) {
            shown.expanded = true;
            if (!node.component) return;
            // Component nodes show image 1 when checked and 0 otherwise, in both normal and
            // selected state; their data is the component index plus one, which is what keeps 0
            // free to mean no component in TreeView1MouseUp.
            shown.image_index = node.checked ? 1 : 0;
            shown.selected_index = shown.image_index;
            shown.data = *node.component + 1;
        });
    }
    // The first root is selected; an empty tree selects nothing.
    if (!content.roots.empty()) tree.SetSelectedNode(made[content.roots.front()]);
}

void FillComponentList(DialogControl& list, const ComponentModel& model) {
    const std::vector<CheckListItem> content = model.CheckListContent();
    std::vector<std::string> texts;
    for (const CheckListItem& item : content) texts.push_back(item.text);
    list.SetItems(std::move(texts));
    // Checks are set by position after the items, so each lines up with its text.
    for (std::size_t i = 0; i < content.size(); ++i) list.SetItemChecked(i, content[i].checked);
}

std::string ComponentInformation(std::int32_t tag, const std::string& selected,
                                 const ComponentModel& model, const VariableStore& store,
                                 RunnerPlatform& platform, const Translations& translations) {
    // Any exception from the model or the disk queries yields an empty text, so one failing figure
    // does not stop the refresh of the others.
    try {
        const SizeUnitWords units = SizeUnits(translations);
        // Tag 2 shows the selected component's description with its newline escapes decoded, 3 its
        // size, 4 the total space required, 5 the space available and 6 what remains; any other
        // tag gives an empty text.
        switch (tag) {
            case 2:
                return VariableStore::NewlineDecode(model.Description(selected));
            case 3:
                return FormattedSize(model.Size(selected), units);
            case 4:
                return FormattedSize(model.SpaceRequired(), units);
            case 5:
                return FormattedSize(SpaceAvailable(store, platform), units);
            case 6:
                return FormattedSize(SpaceRemaining(model, store, platform), units);
            default:
                return {};
        }
    } catch (const std::exception&) {
        return {};
    }
}

// ---- The runtime's refreshes -------------------------------------------------------------------

void DialogRuntime::RefreshComponentInformation(TPoolTemplate& dialog) {
    for (const std::unique_ptr<DialogControl>& control : dialog.Components()) {
        // Only static texts outside the form designer with a tag from 2 to 6 are rewritten; others
        // keep their text.
        if (!control->Is(ControlKind::kStaticText) || IsFormDesigner(*control)) continue;
        const std::int32_t tag = control->Tag();
        if (tag < 2 || tag > 6) continue;
        control->SetText(ComponentInformation(tag, dialog.selected_component, services_.components,
                                              services_.store, services_.platform,
                                              services_.translations));
    }
}

void DialogRuntime::WriteBackComponentChecks(DialogControl& list) {
    const std::vector<std::string> texts = list.Items();
    std::vector<CheckListItem> items;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Each item is rebuilt from the list's text and check by position, with 0 in its middle
        // field.
        items.push_back({texts[i], 0, list.ItemChecked(i)});
    }
    services_.components.WriteBackCheckList(items);
    // The checks in items are then written back to the list by position.
    for (std::size_t i = 0; i < items.size(); ++i) list.SetItemChecked(i, items[i].checked);
}

// Controls with Tag 100 show the variable their hint names again, path-normalised.
void DialogRuntime::RefreshLinkedControls(TPoolTemplate& dialog) {
    // The binding scope is held across the whole loop, through every control change below.
    const BindingScope binding(binding_);
    for (const std::unique_ptr<DialogControl>& control : dialog.Components()) {
        if (control->Tag() != 100 || IsFormDesigner(*control)) continue;
        // The hint may hold a variable reference or a bare variable name; an empty or undefined
        // name skips the control.
        std::string name = VariableStore::ReferenceName(control->Hint());
        if (name.empty()) name = control->Hint();
        if (name.empty() || !services_.store.IsDefined(name)) continue;
        try {
            const std::string path = services_.store.PathNormalise(services_.store.Read(name));
            DialogControl& linked = *control;
            if (linked.Is(ControlKind::kEdit) || linked.Is(ControlKind::kMaskEdit)) {
                linked.SetText(path);
            } else if (linked.Is(ControlKind::kFileListBox)) {
                // An existing file sets its folder and then selects itself; an existing folder
                // only sets the folder; a path that is neither leaves the list as it was.
                if (services_.files.FileExists(path)) {
                    linked.SetFolder(std::string(FolderOf(path)));
                    linked.SetSelectedPath(path);
                } else if (FolderExists(path)) {
                    linked.SetFolder(path);
                }
            } else if (linked.Is(ControlKind::kDirectoryListBox) ||
                       linked.Is(ControlKind::kPTShellTree) ||
                       linked.Is(ControlKind::kPTShellList) ||
                       linked.Is(ControlKind::kPTShellCombo)) {
                if (FolderExists(path)) linked.SetFolder(path);
            } else if (linked.Is(ControlKind::kDriveComboBox)) {
                if (!path.empty() && FolderExists(path.substr(0, 1) + ":\\")) {
                    linked.SetDrive(path.front());
                }
            }
        } catch (const std::exception&) {
            // A linked control that cannot be refreshed keeps its content.
        }
    }
}
