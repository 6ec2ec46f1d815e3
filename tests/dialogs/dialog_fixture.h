#pragma once

// The dialog runtime with everything around it real except the windows: the variable store,
// translations, the component model, a file system in memory and the runner's fake platform.
// Controls come from a factory and the user's actions from a ControlUser, both given as a test
// parameter: the model alone (ModelUser: set the model's state, raise the event), or, over real
// windows, a factory of windowed controls with a user that types and clicks into them.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "component_model.h"
#include "dialog_runtime.h"
#include "runner_fixture.h"

namespace dialogtest {

inline const std::string kFolder = "C:\\support";

// Folders and files in memory; paths compared ignoring ASCII letter case, a trailing
// backslash ignored for folders. A file's folders exist.
class MemoryDialogFiles : public DialogFileSystem {
  public:
    void AddFolder(const std::string& path);
    void AddFile(const std::string& path, std::string bytes);
    // Files that exist but cannot be read.
    std::set<std::string> unreadable;
    std::vector<std::string> directory_changes;  // every SetCurrentFolder, in order

    bool FolderExists(const std::string& path) override;
    bool FileExists(const std::string& path) override;
    FileRead ReadFile(const std::string& path, std::uint64_t limit) override;
    std::string CurrentFolder() override { return current_; }
    bool SetCurrentFolder(const std::string& path) override;

  private:
    static std::string Key(std::string path);
    std::set<std::string> folders_;
    std::map<std::string, std::string> files_;
    std::string current_ = "C:\\start";
};

// What a user does to the controls of a shown dialog. Each action changes what the control
// shows and raises the event the control raises for it.
class ControlUser {
  public:
    virtual ~ControlUser() = default;
    // Types the characters one after another at the end of the text (one change each).
    virtual void Type(DialogControl& edit, std::string_view characters) = 0;
    // Replaces the whole text (one change).
    virtual void Replace(DialogControl& edit, std::string_view text) = 0;
    // Clicks a check box (toggles it) or a radio button (checks it, unchecks its siblings).
    virtual void Click(DialogControl& control) = 0;
    // Clicks an item of a list box, check list box or combo box (selects it).
    virtual void SelectItem(DialogControl& list, std::size_t index) = 0;
    // Ticks or clears the check mark of an item of a check list box.
    virtual void CheckItem(DialogControl& list, std::size_t index, bool checked) = 0;
    // Selects a node of a tree view.
    virtual void SelectNode(DialogControl& tree, std::size_t node) = 0;
    // Chooses a folder (or, for file lists and shell lists, an entry) in a folder control.
    virtual void ChooseFolder(DialogControl& control, const std::string& path) = 0;
    // Releases a key in the control (with nothing selected).
    virtual void ReleaseKey(DialogControl& control) = 0;
};

// The user of controls without windows.
class ModelUser : public ControlUser {
  public:
    void Type(DialogControl& edit, std::string_view characters) override;
    void Replace(DialogControl& edit, std::string_view text) override;
    void Click(DialogControl& control) override;
    void SelectItem(DialogControl& list, std::size_t index) override;
    void CheckItem(DialogControl& list, std::size_t index, bool checked) override;
    void SelectNode(DialogControl& tree, std::size_t node) override;
    void ChooseFolder(DialogControl& control, const std::string& path) override;
    void ReleaseKey(DialogControl& control) override;
};

// The screen without windows: every call is recorded as a line ("show Form1", "hide Form1",
// "lock 0", "unlock", "ask <caption>: <text>", "browse", "marquee Bar on", "menu", "tray <tip>",
// "tray hidden", "balloon <title>: <text> <flags> <ms>", "hide window <n>", "bring back <n>
// [restored]"); answers come from the fields. A modal wait runs the next of `messages` (a user's action between two window
// messages); with none left the dialog counts as having no window.
class FakeDialogScreen : public DialogScreen {
  public:
    ScreenSize size{1024, 768};
    std::deque<std::function<MessageWait()>> messages;
    std::deque<bool> yes_no_answers;            // none left: No
    std::optional<std::string> browsed;         // the folder browser's answer
    bool marquee_available = true;
    std::set<std::string> marquees;             // names of the bars with the marquee style
    std::optional<std::size_t> icon_node;       // the node whose icon the mouse was released on
    std::optional<std::size_t> menu_choice;     // the pop-up menu's answer
    std::vector<std::string> calls;
    std::function<void()> on_ask;               // runs while the question is up

    ScreenSize Size() override { return size; }
    void Show(TPoolTemplate& dialog) override;
    void Hide(TPoolTemplate& dialog) override;
    MessageWait WaitForMessage(const TPoolTemplate& dialog) override;
    void LockUpdates(std::uintptr_t window) override;
    void UnlockUpdates() override { calls.push_back("unlock"); }
    bool AskYesNo(const TPoolTemplate& owner, const std::string& text,
                  const std::string& caption) override;
    std::optional<std::string> BrowseForFolder(const TPoolTemplate& owner) override;
    bool MarqueeAvailable() override { return marquee_available; }
    bool HasMarquee(const DialogControl& bar) override;
    void SetMarquee(DialogControl& bar, bool on) override;
    void ShowComponentImages(DialogControl& tree) override;
    bool ReleasedOverNodeIcon(const DialogControl& tree, std::size_t node) override;
    std::optional<std::size_t> TrackComponentMenu(const TImageListPool& pool,
                                                  const TPoolTemplate& owner) override;
    bool tray_visible = false;
    void ShowTrayIcon(const std::string& tip) override;
    void HideTrayIcon() override;
    bool TrayIconVisible() override { return tray_visible; }
    void ShowBalloon(const BalloonMessage& balloon) override;
    void HideWindow(std::uintptr_t window) override;
    void BringBack(std::uintptr_t window, bool restore) override;
    // Recorded as "sound <path>", "start <path> | <parameters>", "open <link>",
    // "page timer <ms> on|off", "diagnostic <line>".
    void PlaySoundFile(const std::string& path) override;
    bool StartProgram(const std::string& path, const std::string& parameters) override;
    void OpenLink(const std::string& link) override;
    void PageTimerChanged(TPoolTemplate& dialog) override;
    void Diagnostic(const std::string& line) override;
};

// The test parameter: where controls come from and how the user acts on them.
struct ControlSetup {
    std::string name;
    std::function<std::unique_ptr<ControlFactory>()> factory;
    std::function<std::unique_ptr<ControlUser>()> user;
};
ControlSetup ModelControls();

// One control of a dialog built by a test: kind, name, properties as "Name=value" in the
// property text form (dotted names reach sub-objects, Items.Strings lines joined by CR LF),
// and the name of the control it is placed in (empty: the dialog window).
struct ControlRecipe {
    ControlKind kind;
    std::string name;
    std::vector<std::pair<std::string, std::string>> properties;
    std::string parent = {};
};

// Stores a dialog made of the controls under the key in any runtime (DialogBench::Build).
TPoolTemplate& BuildDialog(DialogRuntime& runtime, const std::string& key,
                           const std::string& file_name,
                           const std::vector<ControlRecipe>& controls,
                           const std::vector<std::string>& rules = {},
                           const std::string& caption = "Setup");

class DialogBench {
  public:
    // The file system in memory, or `file_system` when given (with `folder` as the dialogs
    // folder).
    explicit DialogBench(const ControlSetup& setup = ModelControls(),
                         DialogFileSystem* file_system = nullptr,
                         const std::string& folder = kFolder);

    runnertest::FakePlatform platform;
    ProgressState progress;
    VariableStore store{progress};
    runnertest::MemoryFiles translation_files;
    Translations translations{translation_files};
    ComponentModel components;
    SessionState session;
    MemoryDialogFiles files;
    std::unique_ptr<ControlFactory> factory;
    std::unique_ptr<ControlUser> user;
    FakeDialogScreen screen;
    std::unique_ptr<DialogRuntime> runtime;

    // Stores a dialog made of the controls under the key (file "<file_name>", caption as given)
    // with the rules lines; returns it.
    TPoolTemplate& Build(const std::string& key, const std::string& file_name,
                         const std::vector<ControlRecipe>& controls,
                         const std::vector<std::string>& rules = {},
                         const std::string& caption = "Setup");
    // The control of a dialog by name; a test failure (and an exception) when it is missing.
    DialogControl& Control(TPoolTemplate& dialog, std::string_view name);

    // Declares a variable (as a statement would).
    void Set(std::string_view name, std::string_view value);
    // The stored value, or nothing when the variable does not exist.
    std::optional<std::string> Value(std::string_view name) const;
};

}  // namespace dialogtest
