#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "component_model.h"
#include "dialog_files.h"
#include "dialog_reader.h"
#include "dialog_screen.h"
#include "image_list_pool.h"
#include "pool_template.h"
#include "progress.h"
#include "run_context.h"
#include "runner_platform.h"
#include "template_texts.h"
#include "translations.h"
#include "variable_store.h"

// The dialog runtime's loading and binding: the table of loaded dialogs, their preparation
// before every display (texts back from their templates, translated and expanded; controls
// filled from the variables they name and made to write the user's input back), their release,
// and the author's rules that enable, hide or change controls as the user types.
//
// Controls name their variable in `Hint` (read as NAME or $NAME$, written under the whole hint
// upper-cased); `Tag` chooses a role that depends on the kind. The write-back handlers are
// methods of TPoolTemplate; they do nothing while the binding-in-progress flag is set (during
// preparation, release and the refresh of linked controls), so filling a control never writes
// a variable back.
//
// Rules file: one rule a line, "xxxx" C1 "." P1 " = " V1 ")  THEN  " C2 "." P2 " := " V2 ";"
// (four characters not interpreted; " <> " instead of " = " tests for a difference). A value
// with a "." is a reference to a property of a control. Rules run after every preparation and
// release, every write-back and every navigation click; they are never undone.
//
// Against endless loops: the rules of a dialog are not evaluated again while they are being
// evaluated (an assignment that raises a change handler does not start a new pass), and a rule
// assigns only a value that differs from the property's current text.

// What the runtime uses of the rest of the engine.
struct DialogServices {
    VariableStore& store;
    Translations& translations;
    ProgressState& progress;          // the silent and cancel-requested flags
    ComponentModel& components;       // shown by component lists, trees and information texts
    const SessionState& session;      // the caption-branding flag
    RunnerPlatform& platform;         // free disk space, pending messages, letter case
    DialogFileSystem& files;          // folders, files, the current directory
    ControlFactory& factory;          // the controls of loaded dialogs
    DialogScreen& screen;             // the windows of shown dialogs, questions, menus
    DialogTextConversion conversion;  // wide texts of dialog files to the code page
};

// The caption suffix of every wizard dialog (and of the message caption).
inline constexpr std::string_view kWizardSuffix = " - Corvelle Wizard";

// Largest dialog or rules file read.
inline constexpr std::uint64_t kDialogFileLimit = std::uint64_t{64} << 20;

class DialogRuntime {
  public:
    explicit DialogRuntime(DialogServices services);
    ~DialogRuntime();

    DialogRuntime(const DialogRuntime&) = delete;
    DialogRuntime& operator=(const DialogRuntime&) = delete;

    // ---- Loading ----
    // Start-up, once: the dialogs folder (the support folder), an empty table, no current
    // dialog, the cancel-requested flag cleared, the next dialog to be centred, the form of
    // pictures made.
    void InitDialogs(const std::string& folder);
    // Reads the dialog file `path` (the dialogs folder + name + ".dfm") and its rules file
    // (path + ".qorf") into a new dialog stored under `key` (a dialog already under the key is
    // destroyed first). Returns the dialog's window handle. Fails (DialogReadError) with the
    // reader's error, the file error of either file, or for a path that leaves the dialogs
    // folder.
    std::uintptr_t LoadDialog(const std::string& key, const std::string& path);
    // A new, empty dialog for the dialog file `file_name` (its hint is the file name).
    std::unique_ptr<TPoolTemplate> NewDialog(const std::string& file_name);
    // Stores a dialog under a key, in place of one already there; returns it.
    TPoolTemplate& StoreDialog(const std::string& key, std::unique_ptr<TPoolTemplate> dialog);
    // The dialog under a key (upper-cased), or nullptr.
    TPoolTemplate* FindDialog(std::string_view key) const;
    // Destroys every dialog, the table and the form of pictures (TImageListPool), which
    // InitDialogs makes.
    void FreeDialogs();
    // The form of pictures and the component menu; nullptr outside InitDialogs and FreeDialogs.
    TImageListPool* ImageListPool() const { return pool_.get(); }

    // ---- Binding ----
    // Prepares a dialog for display (nothing in silent mode or for an unknown key). May raise a
    // ScriptError (a TTrackBar bound to a text that is no integer, a translation beyond its
    // list); the binding-in-progress flag is cleared on every exit.
    void PrepareDialog(std::string_view key);
    // Removes the handlers preparation attached, makes tree views read-only again, stops a Flash
    // movie, then refreshes component information and evaluates the rules (nothing in silent
    // mode).
    void ReleaseDialog(std::string_view key);
    void EvaluateDialogRules(TPoolTemplate& dialog);
    // Puts a browsed folder into every TEdit with Tag 2 of the dialog (below the target tail).
    void ApplyBrowsedFolder(TPoolTemplate& dialog, const std::string& path);
    // The target base (TARGETDIR, path-normalised) and its tail below the deepest existing
    // ancestor.
    void ComputeTargetTail();

    // ---- For the handlers of TPoolTemplate and the navigation of shown dialogs ----
    bool BindingInProgress() const { return binding_; }
    // define and assign the variable named by the control's hint (nothing for an empty hint).
    void WriteVariable(const DialogControl& control, std::string_view value,
                       std::string_view handler);
    void RefreshComponentInformation(TPoolTemplate& dialog);
    void RefreshLinkedControls(TPoolTemplate& dialog);
    // Component states from the check marks of a component check list.
    void WriteBackComponentChecks(DialogControl& list);
    // Whether the folder exists (through the file system interface).
    bool FolderExists(const std::string& path) const;

    // ---- State ----
    const std::string& DialogsFolder() const { return folder_; }
    const std::string& DialogsFolderWithBackslash() const { return folder_slash_; }
    const std::string& CurrentDialogKey() const { return current_key_; }
    void SetCurrentDialogKey(std::string key) { current_key_ = std::move(key); }
    bool CentreNextDialog() const { return centre_next_; }
    void SetCentreNextDialog(bool centre) { centre_next_ = centre; }
    struct Placement {
        std::int32_t left = 0, top = 0, width = 0, height = 0;
    };
    Placement& LastPlacement() { return last_placement_; }
    const std::string& TargetFolder() const { return target_folder_; }
    const std::string& TargetBase() const { return target_base_; }
    const std::string& TargetTail() const { return target_tail_; }
    const TemplateTexts& Templates() const { return templates_; }
    DialogServices& Services() { return services_; }

  private:
    struct Entry {
        std::string key;  // upper-cased
        std::unique_ptr<TPoolTemplate> dialog;
    };
    // Sets the binding-in-progress flag for its lifetime and puts back what it found, also when
    // the work inside fails.
    class BindingScope {
      public:
        explicit BindingScope(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
        ~BindingScope() { flag_ = previous_; }
        BindingScope(const BindingScope&) = delete;
        BindingScope& operator=(const BindingScope&) = delete;

      private:
        bool& flag_;
        bool previous_;
    };

    friend class ControlPreparation;

    std::string Upper(std::string_view text) const;
    std::vector<Entry>::iterator FindEntry(std::string_view key);
    void ReadDialogInto(TPoolTemplate& dialog, const std::string& path);
    void CheckInsideDialogsFolder(const std::string& path) const;
    std::string ComputeTargetFolder();
    void RunInitialEvents(TPoolTemplate& dialog, const std::vector<DialogControl*>& initial);

    DialogServices services_;
    std::string folder_;
    std::string folder_slash_;
    std::vector<Entry> table_;
    std::string current_key_;
    bool binding_ = false;
    bool centre_next_ = true;
    Placement last_placement_;
    std::string target_folder_;
    std::string target_base_;
    std::string target_tail_;
    TemplateTexts templates_;
    std::unique_ptr<TImageListPool> pool_;
};
