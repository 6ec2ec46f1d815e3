/*
 * Test doubles and the bench that wires them into a DialogRuntime. MemoryDialogFiles keeps files
 * and folders in containers keyed by a normalised path, ModelUser imitates input by changing a
 * control's state and then raising the matching event, and FakeDialogScreen records requests as
 * lines in calls and answers from queued replies. DialogBench builds the runtime from these
 * services in its constructor, and BuildDialog creates a dialog from control recipes and stores it
 * in the runtime under a key.
 */
#include "dialog_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "ascii_case.h"
#include "comma_text.h"

namespace dialogtest {

// ---- MemoryDialogFiles -------------------------------------------------------------------------

std::string MemoryDialogFiles::Key(std::string path) {
    // Slashes become backslashes and ASCII letters lower case, then trailing backslashes go except
    // at a root: 'C:/Setup/' becomes 'c:\setup', 'C:\' stays 'c:\', and 'c:' gains its backslash.
    for (char& c : path) c = AsciiLower(c == '/' ? '\\' : c);
    while (path.size() > 3 && path.back() == '\\') path.pop_back();
    if (path.size() == 2 && path[1] == ':') path += '\\';
    return path;
}

// Inserts the folder and every ancestor up to its drive root: 'c:\a\b' adds 'c:\a\b', 'c:\a' and
// 'c:\'. The loop ends when no backslash is left or when the parent's key equals the current one,
// as at a root.
void MemoryDialogFiles::AddFolder(const std::string& path) {
    std::string key = Key(path);
    while (!key.empty()) {
        folders_.insert(key);
        const std::size_t at = key.find_last_of('\\');
        if (at == std::string::npos) break;
        std::string parent = Key(key.substr(0, at));
        if (parent == key) break;
        key = parent;
    }
}

// Adding a file again replaces its bytes; its containing folders are registered so FolderExists
// finds them.
void MemoryDialogFiles::AddFile(const std::string& path, std::string bytes) {
    const std::string key = Key(path);
    files_[key] = std::move(bytes);
    const std::size_t at = key.find_last_of('\\');
    if (at != std::string::npos) AddFolder(key.substr(0, at));
}

bool MemoryDialogFiles::FolderExists(const std::string& path) {
    // An empty path is never a folder.
    return !path.empty() && folders_.count(Key(path)) != 0;
}

bool MemoryDialogFiles::FileExists(const std::string& path) {
    return files_.count(Key(path)) != 0;
}

FileRead MemoryDialogFiles::ReadFile(const std::string& path, std::uint64_t limit) {
    const auto found = files_.find(Key(path));
    // unreadable is looked up with the path exactly as given, not its key, so a test must spell
    // the path the way the runtime asks for it.
    if (found == files_.end() || unreadable.count(path) != 0) {
        return {false, {}, "Cannot open file \"" + path + "\"."};
    }
    // A file exactly at limit is still returned; only a larger one fails.
    if (found->second.size() > limit) return {false, {}, "File too large: " + path};
    return {true, found->second, {}};
}

bool MemoryDialogFiles::SetCurrentFolder(const std::string& path) {
    // Every change is recorded in order and accepted, whether or not the folder exists.
    directory_changes.push_back(path);
    current_ = path;
    return true;
}

// ---- ModelUser ---------------------------------------------------------------------------------

void ModelUser::Type(DialogControl& edit, std::string_view characters) {
    // One change event per character, each seeing the text so far: typing 'ab' into 'x' raises
    // change with 'xa' and then 'xab'.
    for (char c : characters) {
        edit.SetText(edit.Text() + c);
        edit.Raise(ControlEvent::kChange);
    }
}

void ModelUser::Replace(DialogControl& edit, std::string_view text) {
    edit.SetText(text);
    edit.Raise(ControlEvent::kChange);
}

void ModelUser::Click(DialogControl& control) {
    // State is updated before the click is raised, so click handlers see it; a checkbox toggles, a
    // radio button first unchecks its radio siblings.
    if (control.Is(ControlKind::kRzRadioButton)) {
        // Radio buttons of one parent form a group.
        if (control.Parent() != nullptr) {
            for (DialogControl* sibling : control.Parent()->Children()) {
                if (sibling != &control && sibling->Is(ControlKind::kRzRadioButton)) {
                    sibling->SetChecked(false);
                }
            }
        }
        control.SetChecked(true);
    } else if (control.Is(ControlKind::kRzCheckBox)) {
        control.SetChecked(!control.Checked());
    }
    control.Raise(ControlEvent::kClick);
}

void ModelUser::SelectItem(DialogControl& list, std::size_t index) {
    list.SetItemIndex(static_cast<std::int32_t>(index));
    // Combo boxes get a change before the click; other lists only the click.
    if (list.Is(ControlKind::kComboBox)) list.Raise(ControlEvent::kChange);
    list.Raise(ControlEvent::kClick);
}

void ModelUser::CheckItem(DialogControl& list, std::size_t index, bool checked) {
    list.SetItemChecked(index, checked);
    list.Raise(ControlEvent::kClickCheck);
}

void ModelUser::SelectNode(DialogControl& tree, std::size_t node) {
    tree.SetSelectedNode(node);
    tree.Raise(ControlEvent::kChange);
}

void ModelUser::ChooseFolder(DialogControl& control, const std::string& path) {
    if (control.Is(ControlKind::kDriveComboBox)) {
        // Drive combo boxes take only the first character, 'D:\x' giving 'D', and '\0' for an
        // empty path.
        control.SetDrive(path.empty() ? '\0' : path.front());
    } else {
        control.SetSelectedPath(path);
    }
    control.Raise(ControlEvent::kChange);
}

void ModelUser::ReleaseKey(DialogControl& control) {
    // The selection is collapsed before the key-up event is raised.
    control.SetSelectionLength(0);
    control.Raise(ControlEvent::kKeyUp);
}

// ---- FakeDialogScreen --------------------------------------------------------------------------

void FakeDialogScreen::Show(TPoolTemplate& dialog) {
    calls.push_back("show " + dialog.file_name);
}

void FakeDialogScreen::Hide(TPoolTemplate& dialog) {
    calls.push_back("hide " + dialog.file_name);
}

void FakeDialogScreen::ShowTrayIcon(const std::string& tip) {
    tray_visible = true;
    calls.push_back("tray " + tip);
}

void FakeDialogScreen::HideTrayIcon() {
    tray_visible = false;
    calls.push_back("tray hidden");
}

void FakeDialogScreen::ShowBalloon(const BalloonMessage& balloon) {
    // A balloon also marks the tray icon as visible.
    tray_visible = true;
    calls.push_back("balloon " + balloon.title + ": " + balloon.text + " " +
                    std::to_string(balloon.icon_flags) + " " + std::to_string(balloon.timeout_ms));
}

void FakeDialogScreen::HideWindow(std::uintptr_t window) {
    calls.push_back("hide window " + std::to_string(window));
}

void FakeDialogScreen::BringBack(std::uintptr_t window, bool restore) {
    calls.push_back("bring back " + std::to_string(window) + (restore ? " restored" : ""));
}

MessageWait FakeDialogScreen::WaitForMessage(const TPoolTemplate&) {
    // With no scripted step left the wait reports the window as gone. The step is moved out and
    // popped before it runs, so it can queue further steps.
    if (messages.empty()) return MessageWait::kWindowGone;
    const std::function<MessageWait()> next = std::move(messages.front());
    messages.pop_front();
    return next();
}

void FakeDialogScreen::LockUpdates(std::uintptr_t window) {
    calls.push_back("lock " + std::to_string(window));
}

bool FakeDialogScreen::AskYesNo(const TPoolTemplate&, const std::string& text,
                                const std::string& caption) {
    calls.push_back("ask " + caption + ": " + text);
    // on_ask runs after the question is logged and before an answer is taken; with no answers
    // queued the reply is no.
    if (on_ask) on_ask();
    if (yes_no_answers.empty()) return false;
    const bool answer = yes_no_answers.front();
    yes_no_answers.pop_front();
    return answer;
}

std::optional<std::string> FakeDialogScreen::BrowseForFolder(const TPoolTemplate&) {
    calls.push_back("browse");
    return browsed;
}

// Marquee state is kept per control name, so two bars of the same name share it.
bool FakeDialogScreen::HasMarquee(const DialogControl& bar) {
    return marquees.count(bar.Name()) != 0;
}

void FakeDialogScreen::SetMarquee(DialogControl& bar, bool on) {
    calls.push_back("marquee " + bar.Name() + (on ? " on" : " off"));
    if (on) {
        marquees.insert(bar.Name());
    } else {
        marquees.erase(bar.Name());
    }
}

void FakeDialogScreen::ShowComponentImages(DialogControl& tree) {
    calls.push_back("images " + tree.Name());
}

bool FakeDialogScreen::ReleasedOverNodeIcon(const DialogControl&, std::size_t node) {
    // Only the node equal to icon_node counts as released over its icon.
    return icon_node == node;
}

std::optional<std::size_t> FakeDialogScreen::TrackComponentMenu(const TImageListPool&,
                                                                const TPoolTemplate&) {
    calls.push_back("menu");
    return menu_choice;
}

void FakeDialogScreen::PlaySoundFile(const std::string& path) {
    calls.push_back("sound " + path);
}

bool FakeDialogScreen::StartProgram(const std::string& path, const std::string& parameters) {
    calls.push_back("start " + path + " | " + parameters);
    return true;
}

void FakeDialogScreen::OpenLink(const std::string& link) {
    calls.push_back("open " + link);
}

void FakeDialogScreen::PageTimerChanged(TPoolTemplate& dialog) {
    calls.push_back("page timer " + std::to_string(dialog.page_timer.interval_ms) +
                    (dialog.page_timer.enabled ? " on" : " off"));
}

void FakeDialogScreen::Diagnostic(const std::string& line) {
    calls.push_back("diagnostic " + line);
}

ControlSetup ModelControls() {
    return {"Model", [] { return std::make_unique<ControlFactory>(); },
            [] { return std::make_unique<ModelUser>(); }};
}

// ---- DialogBench -------------------------------------------------------------------------------

DialogBench::DialogBench(const ControlSetup& setup, DialogFileSystem* file_system,
                         const std::string& folder)
    : factory(setup.factory()), user(setup.user()) {
    // The runtime uses the given file system when there is one, otherwise the bench's own files;
    // the final empty braces leave the text conversion defaulted.
    runtime = std::make_unique<DialogRuntime>(
        DialogServices{store,
                       translations,
                       progress,
                       components,
                       session,
                       platform,
                       file_system != nullptr ? *file_system : files,
                       *factory,
                       screen,
                       {}});
    // The folder is added to the bench's own files even when another file system was passed, and
    // only then are dialogs initialised for it.
    files.AddFolder(folder);
    runtime->InitDialogs(folder);
}

TPoolTemplate& DialogBench::Build(const std::string& key, const std::string& file_name,
                                  const std::vector<ControlRecipe>& controls,
                                  const std::vector<std::string>& rules,
                                  const std::string& caption) {
    return BuildDialog(*runtime, key, file_name, controls, rules, caption);
}

TPoolTemplate& BuildDialog(DialogRuntime& runtime, const std::string& key,
                           const std::string& file_name,
                           const std::vector<ControlRecipe>& controls,
                           const std::vector<std::string>& rules, const std::string& caption) {
    std::unique_ptr<TPoolTemplate> dialog = runtime.NewDialog(file_name);
    dialog->Form().SetText(caption);
    for (const ControlRecipe& recipe : controls) {
        // Parents are looked up among controls already created, so a recipe must follow its
        // parent's; a missing parent or a property that won't set throws, e.g. 'cannot set
        // Button1.Foo'.
        DialogControl* parent = &dialog->Form();
        if (!recipe.parent.empty()) parent = dialog->FindComponent(recipe.parent);
        if (parent == nullptr) throw std::logic_error("no parent " + recipe.parent);
        DialogControl& control = dialog->CreateControl(recipe.kind, recipe.name, *parent);
        for (const auto& [name, value] : recipe.properties) {
            if (!control.SetPropertyText(name, value)) {
                throw std::logic_error("cannot set " + recipe.name + "." + name);
            }
        }
    }
    // The rule lines are stored as one comma text before the dialog is handed to the runtime under
    // its key.
    dialog->rules = ToCommaText(rules);
    return runtime.StoreDialog(key, std::move(dialog));
}

DialogControl& DialogBench::Control(TPoolTemplate& dialog, std::string_view name) {
    DialogControl* control = dialog.FindComponent(name);
    if (control == nullptr) {
        // ADD_FAILURE reports the missing name; the throw then ends the test, as there is no
        // control to return.
        ADD_FAILURE() << "no control " << name;
        throw std::logic_error("no control");
    }
    return *control;
}

void DialogBench::Set(std::string_view name, std::string_view value) {
    store.Declare(name, value, "Set Variable Action");
}

std::optional<std::string> DialogBench::Value(std::string_view name) const {
    for (const auto& [stored, value] : store.Entries()) {
        // Names compare without regard to ASCII case and the first match wins; an undeclared name
        // gives nullopt.
        if (EqualsIgnoringAsciiCase(stored, name)) return value;
    }
    return std::nullopt;
}

}  // namespace dialogtest
