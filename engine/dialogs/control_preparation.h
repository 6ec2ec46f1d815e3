#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialog_runtime.h"

// One walk of PrepareDialog over a dialog's controls: each control gets the treatment of every
// kind it belongs to, in the order of the kinds' table (a TBitBtn is treated as a TButton, then
// as a TBitBtn): its text from the template, its value from the variable its hint names, the
// role its Tag selects, its write-back handlers, and the navigation handlers of the wizard.
class ControlPreparation {
  public:
    ControlPreparation(DialogRuntime& runtime, TPoolTemplate& dialog);

    // Prepares one control. Tree views and check list boxes are added to `initial`, in work-list
    // order, for the initial events.
    void Prepare(DialogControl& control, std::vector<DialogControl*>& initial);

  private:
    using Handler = void (TPoolTemplate::*)(DialogControl&);
    struct Treatment {
        ControlKind kind;
        void (ControlPreparation::*treat)(DialogControl&);
    };
    static const Treatment kTreatments[];
    struct Navigation {
        ControlKind kind;
        ControlEvent event;
        std::string_view name;
        Handler handler;
    };
    static const Navigation kNavigation[];
    friend void AttachNavigationHandlers(TPoolTemplate& dialog, DialogControl& control);

    // The expanded value of the variable the hint names, when that variable exists.
    std::optional<std::string> Value(const DialogControl& control) const;
    void Attach(DialogControl& control, ControlEvent event, std::string_view name, Handler handler);
    bool LanguageSelected() const { return !language_.empty(); }

    // Text treatments.
    std::string RecordTemplate(const DialogControl& control, std::string_view key,
                               const std::string& text);
    void Template(DialogControl& control, std::string_view key);  // T
    void TemplateItems(DialogControl& control);                   // T-items
    void Restore(DialogControl& control);                         // R
    void RestoreTranslated(DialogControl& control);               // R+L
    void DefaultText(DialogControl& control, bool collapse);      // Tag 1 to 4 of edits
    // The folder a Tag 1 folder control is pointed at, or nothing; with `parent_too`, the target
    // folder's folder part when the target folder itself does not exist.
    std::optional<std::string> TargetFor(bool parent_too) const;

    struct FolderRole {
        bool selects_files;     // the variable names a file: its folder part is shown
        bool parent_of_target;  // see TargetFor
        bool keeps_selection_visible;
        std::string_view handler_name;
        Handler handler;
    };
    void ShowFolder(DialogControl& control, const FolderRole& role);

    // The kinds.
    void Form(DialogControl& control);
    void FileListBox(DialogControl& control);
    void ShellList(DialogControl& control);
    void DirectoryListBox(DialogControl& control);
    void ShellTree(DialogControl& control);
    void DriveComboBox(DialogControl& control);
    void ShellCombo(DialogControl& control);
    void Caption(DialogControl& control);
    void StaticText(DialogControl& control);
    void ProgressBar(DialogControl& control);
    void Gauge(DialogControl& control);
    void TrackBar(DialogControl& control);
    void Memo(DialogControl& control);
    void RichEdit(DialogControl& control);
    void CheckBox(DialogControl& control);
    void RadioButton(DialogControl& control);
    void ListBox(DialogControl& control);
    void HtmlViewer(DialogControl& control);
    void FlashFrame(DialogControl& control);
    void Animate(DialogControl& control);
    void TreeView(DialogControl& control);
    void CheckListBox(DialogControl& control);
    void ComboBox(DialogControl& control);
    void Edit(DialogControl& control);
    void MaskEdit(DialogControl& control);

    void BindLines(DialogControl& control, std::string_view handler_name, Handler handler);

    DialogRuntime& runtime_;
    TPoolTemplate& dialog_;
    DialogServices& services_;
    std::string upper_file_;
    std::string language_;
};

// Attaches the navigation handler of a label or button again (a progress update does so).
void AttachNavigationHandlers(TPoolTemplate& dialog, DialogControl& control);

// The position a progress display shows for the text of PROGRESS: the integer, 0 below 0, 100
// above 100, and 100 for a text that is no integer.
int ProgressPosition(std::string_view text);

// The second half of path-normalise: every pair of backslashes becomes one, except a pair at
// the very start.
std::string CollapseBackslashes(std::string_view text);
