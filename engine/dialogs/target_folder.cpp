#include "control_preparation.h"
#include "dialog_runtime.h"
#include "path_parts.h"

namespace {

// The folder of a path without its last element, as a directory name: "C:\A\B" and "C:\A\B\"
// give "C:\A", "C:\A" gives "C:\", a root stays as it is; a name without a separator gives "".
std::string ParentFolder(const std::string& path) {
    const std::size_t at = path.find_last_of("\\:");
    if (at == std::string::npos) return {};
    std::size_t end = at + 1;
    if (at > 0 && path[at] == '\\' && path[at - 1] != '\\' && path[at - 1] != ':') end = at;
    return path.substr(0, end);
}

// Whether `text` begins with the folder `path` (letter case ignored) at a path boundary: the
// whole text, or followed by a backslash, or `path` itself ends in one.
bool BeginsWithFolder(const std::string& upper_text, const std::string& upper_path) {
    if (upper_text.compare(0, upper_path.size(), upper_path) != 0) return false;
    return upper_text.size() == upper_path.size() || upper_path.back() == '\\' ||
           upper_path.back() == ':' || upper_text[upper_path.size()] == '\\';
}

}  // namespace

// TARGETDIR expanded and collapsed, then replaced by its parent while it is not an existing
// folder, until it exists or no longer changes.
std::string DialogRuntime::ComputeTargetFolder() {
    std::string folder = CollapseBackslashes(services_.store.ReadOrEmpty("TARGETDIR"));
    while (!folder.empty() && !FolderExists(folder)) {
        std::string trimmed = folder;
        if (trimmed.back() == '\\') trimmed.pop_back();
        const std::string parent = WithTrailingBackslash(FolderOf(trimmed));
        if (parent == folder) break;
        folder = parent;
    }
    return folder;
}

void DialogRuntime::ComputeTargetTail() {
    target_base_ = services_.store.IsDefined("TARGETDIR")
                       ? services_.store.PathNormalise(services_.store.Read("TARGETDIR"))
                       : std::string();
    std::string ancestor = target_base_;
    for (;;) {
        const std::string up = ParentFolder(ancestor);
        if (up == ancestor) break;
        ancestor = up;
        if (FolderExists(ancestor)) break;
    }
    target_tail_ = target_base_.substr(ancestor.size());
    if (!target_tail_.empty() && target_tail_.front() == '\\') target_tail_.erase(0, 1);
}

void DialogRuntime::ApplyBrowsedFolder(TPoolTemplate& dialog, const std::string& path) {
    std::string text = target_base_.empty() ? path : target_base_;
    if (path.empty()) {
        text.clear();
    } else if (!BeginsWithFolder(Upper(text), Upper(path))) {
        text = WithTrailingBackslash(path) + target_tail_;
    }
    for (const std::unique_ptr<DialogControl>& control : dialog.Components()) {
        if (!control->Is(ControlKind::kEdit) || control->Tag() != 2 || IsFormDesigner(*control)) {
            continue;
        }
        control->SetText(text);
        dialog.Edit1Change(*control);
    }
    RefreshComponentInformation(dialog);
    EvaluateDialogRules(dialog);
}
