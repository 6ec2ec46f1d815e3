#include "dialog_runtime.h"

#include <algorithm>

#include "comma_text.h"
#include "control_preparation.h"
#include "path_parts.h"

DialogRuntime::DialogRuntime(DialogServices services) : services_(services) {}

DialogRuntime::~DialogRuntime() = default;

std::string DialogRuntime::Upper(std::string_view text) const {
    return services_.platform.UpperCase(text);
}

void DialogRuntime::InitDialogs(const std::string& folder) {
    folder_ = folder;
    folder_slash_ = WithTrailingBackslash(folder);
    centre_next_ = true;
    table_.clear();
    current_key_.clear();
    services_.progress.SetCancelRequested(false);
    pool_ = std::make_unique<TImageListPool>(services_.translations);
}

std::vector<DialogRuntime::Entry>::iterator DialogRuntime::FindEntry(std::string_view key) {
    const std::string upper = Upper(key);
    return std::find_if(table_.begin(), table_.end(),
                        [&](const Entry& entry) { return entry.key == upper; });
}

TPoolTemplate* DialogRuntime::FindDialog(std::string_view key) const {
    const std::string upper = Upper(key);
    for (const Entry& entry : table_) {
        if (entry.key == upper) return entry.dialog.get();
    }
    return nullptr;
}

void DialogRuntime::FreeDialogs() {
    table_.clear();
    current_key_.clear();
    pool_.reset();
}

// A dialog is named by the script; the name must not lead out of the dialogs folder: no drive,
// no share, no rooted path and no ".." element after the folder.
void DialogRuntime::CheckInsideDialogsFolder(const std::string& path) const {
    const std::string refused = "Dialog file outside the support folder: " + path;
    std::string_view rest = path;
    if (!folder_slash_.empty()) {
        if (rest.size() < folder_slash_.size() ||
            Upper(rest.substr(0, folder_slash_.size())) != Upper(folder_slash_)) {
            throw DialogReadError(refused);
        }
        rest.remove_prefix(folder_slash_.size());
    }
    if (!IsRelativeInside(rest)) throw DialogReadError(refused);
}

void DialogRuntime::ReadDialogInto(TPoolTemplate& dialog, const std::string& path) {
    const FileRead read = services_.files.ReadFile(path, kDialogFileLimit);
    if (!read.ok) throw DialogReadError(read.error);
    std::vector<KnownClass> classes;
    for (const ControlKindInfo& info : ControlKinds()) {
        const ControlKind kind = info.kind;
        classes.push_back({info.class_name, [&dialog, kind](DialogObject&, DialogObject& parent,
                                                            std::string_view name) {
                               auto* inside = dynamic_cast<DialogControl*>(&parent);
                               if (inside == nullptr) return static_cast<DialogObject*>(nullptr);
                               return static_cast<DialogObject*>(
                                   &dialog.CreateControl(kind, std::string(name), *inside));
                           }});
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(read.bytes.data());
    ReadDialogBytes(std::span<const std::uint8_t>(bytes, read.bytes.size()), dialog.Form(), classes,
                    services_.conversion);
}

std::unique_ptr<TPoolTemplate> DialogRuntime::NewDialog(const std::string& file_name) {
    auto dialog = std::make_unique<TPoolTemplate>(*this, services_.factory);
    dialog->file_name = file_name;
    dialog->Form().SetTextValue("Hint", file_name);
    return dialog;
}

TPoolTemplate& DialogRuntime::StoreDialog(const std::string& key,
                                          std::unique_ptr<TPoolTemplate> dialog) {
    const auto existing = FindEntry(key);
    if (existing != table_.end()) {
        existing->dialog = std::move(dialog);
        return *existing->dialog;
    }
    table_.push_back({Upper(key), std::move(dialog)});
    return *table_.back().dialog;
}

std::uintptr_t DialogRuntime::LoadDialog(const std::string& key, const std::string& path) {
    CheckInsideDialogsFolder(path);
    const CurrentDirectoryScope directory(services_.files, std::string(FolderOf(path)));

    const auto existing = FindEntry(key);
    if (existing != table_.end()) {
        if (current_key_ == existing->key) current_key_.clear();
        table_.erase(existing);
        services_.platform.ProcessPendingMessages();
    }

    std::unique_ptr<TPoolTemplate> dialog = NewDialog(std::string(FileNameOf(path)));
    ReadDialogInto(*dialog, path);
    // The file may set a hint of its own; the dialog's hint is its file name.
    dialog->Form().SetTextValue("Hint", dialog->file_name);

    const FileRead rules = services_.files.ReadFile(path + ".qorf", kDialogFileLimit);
    if (!rules.ok) throw DialogReadError(rules.error);
    dialog->rules = ToCommaText(SplitTextLines(rules.bytes));

    return StoreDialog(key, std::move(dialog)).Form().WindowHandle();
}

void DialogRuntime::WriteVariable(const DialogControl& control, std::string_view value,
                                  std::string_view handler) {
    const std::string& hint = control.Hint();
    if (hint.empty()) return;
    services_.store.Define(hint, handler);
    services_.store.Assign(hint, value, handler);
}

bool DialogRuntime::FolderExists(const std::string& path) const {
    return !path.empty() && services_.files.FolderExists(path);
}

void DialogRuntime::PrepareDialog(std::string_view key) {
    if (services_.progress.IsSilent()) return;
    target_folder_ = ComputeTargetFolder();
    TPoolTemplate* dialog = FindDialog(key);
    if (dialog == nullptr) return;

    std::vector<DialogControl*> initial;
    {
        const BindingScope binding(binding_);
        const CurrentDirectoryScope directory(services_.files, std::string());
        services_.factory.BeforePreparation(dialog->Form(), dialog->Components());
        ControlPreparation preparation(*this, *dialog);
        for (const std::unique_ptr<DialogControl>& control : dialog->Components()) {
            if (!IsFormDesigner(*control)) preparation.Prepare(*control, initial);
        }
        preparation.Prepare(dialog->Form(), initial);
        RefreshComponentInformation(*dialog);
        EvaluateDialogRules(*dialog);
    }
    RunInitialEvents(*dialog, initial);
}

// The tree views and check list boxes met by the preparation, in work-list order, report the
// selection they show.
void DialogRuntime::RunInitialEvents(TPoolTemplate& dialog,
                                     const std::vector<DialogControl*>& initial) {
    for (DialogControl* control : initial) {
        if (control->Is(ControlKind::kTreeView)) {
            dialog.TreeView1Change(*control);
        } else {
            dialog.CheckListBox1Click(*control);
            if (control->Tag() == 1 || !control->Hint().empty()) {
                dialog.CheckListBox1ClickCheck(*control);
            }
        }
    }
}

void DialogRuntime::ReleaseDialog(std::string_view key) {
    if (services_.progress.IsSilent()) return;
    TPoolTemplate* dialog = FindDialog(key);
    if (dialog == nullptr) return;
    const BindingScope binding(binding_);
    auto release = [&](DialogControl& control) {
        control.DetachAll();
        if (control.Is(ControlKind::kTreeView)) control.SetInteger("ReadOnly", 1);
        if (control.Is(ControlKind::kFlashFrame)) {
            control.PlayMovie(std::string());
            control.SetPlayerPath(folder_slash_ + "flash.ocx");
        }
    };
    for (const std::unique_ptr<DialogControl>& control : dialog->Components()) {
        if (!IsFormDesigner(*control)) release(*control);
    }
    release(dialog->Form());
    RefreshComponentInformation(*dialog);
    EvaluateDialogRules(*dialog);
}
