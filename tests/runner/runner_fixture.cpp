#include "runner_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "prepare_pass.h"
#include "script_compiler.h"
#include "script_loader.h"

namespace runnertest {

// Every call is counted, found or not. A missing file gives a default stamp; for a present one the
// third field is always 1, so two stamps of a file differ only by its size.
FileStamp MemoryFiles::Stamp(const std::string& path) const {
    ++stamps;
    const auto it = files.find(path);
    if (it == files.end()) return {};
    return {true, it->second.size(), 1};
}

FileRead MemoryFiles::Read(const std::string& path, std::uint64_t limit) const {
    const auto it = files.find(path);
    if (it == files.end()) return {false, {}, "missing"};
    // Strictly greater: a file of exactly `limit` bytes is still read.
    if (it->second.size() > limit) return {false, {}, "too large"};
    return {true, it->second, {}};
}

std::optional<std::string> FakePlatform::BrowseForFolder(const std::string& prompt,
                                                         std::uintptr_t) {
    browse_prompts.push_back(prompt);
    // The queue holds optionals, so a test can queue a nullopt answer as well as running out of
    // answers.
    if (browse_answers.empty()) return std::nullopt;
    std::optional<std::string> answer = browse_answers.front();
    browse_answers.pop_front();
    return answer;
}

int FakePlatform::ShowMessageBox(const std::string& text, const std::string& caption,
                                 std::uint32_t flags, std::uintptr_t owner) {
    boxes.push_back({text, caption, flags, owner});
    // With nothing queued every box answers 1.
    if (box_answers.empty()) return 1;
    const int answer = box_answers.front();
    box_answers.pop_front();
    return answer;
}

std::string FakePlatform::WriteRunValue(bool all_users, const std::string& name,
                                        const std::string& command) {
    // On failure nothing is recorded; success is an empty message.
    if (run_value_fails) return "cannot write the Run value \"" + name + "\"";
    run_values.push_back({all_users, name, command});
    return {};
}

namespace {

// Only A to Z change; bytes from 0x80 up are left as they are.
std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

// Raises the shared counter for as long as it lives; the counted int must outlive every scope.
class CountedScope : public FileSystemScope {
  public:
    explicit CountedScope(int& held) : held_(held) { ++held_; }
    ~CountedScope() override { --held_; }

  private:
    int& held_;
};

}  // namespace

std::unique_ptr<FileSystemScope> FakePlatform::GuardRedirection(std::string_view platform_mode) {
    guard_modes.emplace_back(platform_mode);
    return std::make_unique<CountedScope>(guards_held);
}

std::optional<std::string> FakePlatform::CreateTemporaryFile(const std::string& folder,
                                                             const std::string& prefix) {
    guards_held_by_file_calls.push_back(guards_held);
    temporary_folders.push_back(folder);
    if (temporary_file_fails) return std::nullopt;
    // The number rises only on success and the folder is joined without a separator, so "C:\\t\\"
    // with prefix "qor" gives "C:\\t\\qor1.tmp", then "C:\\t\\qor2.tmp".
    return folder + prefix + std::to_string(++temporary_files) + ".tmp";
}

std::optional<std::string> FakePlatform::ShortPathName(const std::string& path) {
    guards_held_by_file_calls.push_back(guards_held);
    // The path is lowered before lookup, so `short_paths` and `found_names` must be keyed in lower
    // case.
    const auto found = short_paths.find(AsciiLower(path));
    if (found == short_paths.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> FakePlatform::FoundName(const std::string& path) {
    guards_held_by_file_calls.push_back(guards_held);
    const auto found = found_names.find(AsciiLower(path));
    if (found == found_names.end()) return std::nullopt;
    return found->second;
}

std::vector<std::string> FakePlatform::FindAllFiles(ProgressState&,
                                                   const FileSearchRequest& request,
                                                   const GuardMaker& guard) {
    searches.push_back(request);
    // The guard is made before the count is taken, so a guard from GuardRedirection is included in
    // the recorded figure.
    const std::unique_ptr<FileSystemScope> scope = guard();
    guards_held_by_file_calls.push_back(guards_held);
    const auto found = found_files.find(request.pattern);
    return found == found_files.end() ? std::vector<std::string>{} : found->second;
}

std::int32_t FakePlatform::RunProgram(ProgressState&, const ProgramStart& start,
                                      const GuardMaker& guard, const ProgressRefresh& refresh) {
    program_starts.push_back(start);
    return FinishProgram(guard, refresh);
}

std::string FakePlatform::ExtractArchive(ProgressState&, const ArchiveExtraction& request,
                                         const GuardMaker&,
                                         const std::function<void(const WorkerProgress&)>& show) {
    extractions.push_back(request);
    show(extraction_report);
    // Every extraction shows `extraction_report` once, before its result; with no failure queued
    // it succeeds with an empty message.
    if (extraction_failures.empty()) return {};
    std::string failure = std::move(extraction_failures.front());
    extraction_failures.pop_front();
    return failure;
}

std::int32_t FakePlatform::RunProgramAs(ProgressState&, const RunAsRequest& request,
                                        const GuardMaker& guard, const ProgressRefresh& refresh) {
    run_as_requests.push_back(request);
    return FinishProgram(guard, refresh);
}

std::int32_t FakePlatform::RunLightModeSetup(ProgressState&, const ProgramStart& start,
                                             const GuardMaker& guard,
                                             const ProgressRefresh& refresh) {
    light_mode_starts.push_back(start);
    return FinishProgram(guard, refresh);
}

// All three program starts end here: the guard is held through `while_running` and every refresh,
// and is released only on return. With no exit code queued the program exits with 0.
std::int32_t FakePlatform::FinishProgram(const GuardMaker& guard, const ProgressRefresh& refresh) {
    const std::unique_ptr<FileSystemScope> scope = guard();
    guards_held_by_program_starts.push_back(guards_held);
    if (while_running) while_running();
    for (int i = 0; i < refreshes_per_start; ++i) refresh();
    if (exit_codes.empty()) return 0;
    const std::int32_t code = exit_codes.front();
    exit_codes.pop_front();
    return code;
}

// Only records the pattern; `contents` and `files` keep their entries.
void FakePlatform::DeleteFilesRecursive(const std::string& pattern) {
    guards_held_by_file_calls.push_back(guards_held);
    deleted_patterns.push_back(pattern);
}

std::string FakePlatform::UpperCase(std::string_view text) {
    return AsciiUpper(text);
}

std::string FakePlatform::LowerCase(std::string_view text) {
    return AsciiLower(text);
}

FileRead FakePlatform::ReadWholeFile(const std::string& path, std::uint64_t limit) {
    guards_held_by_file_calls.push_back(guards_held);
    const auto found = contents.find(path);
    // Reads `contents` only: a path present just in `files` counts as missing here.
    if (found == contents.end()) return {false, {}, "no file \"" + path + "\""};
    if (found->second.size() > limit) return {false, {}, "too large"};
    return {true, found->second, {}};
}

std::string FakePlatform::WriteNewFile(const std::string& path, std::string_view bytes) {
    guards_held_by_file_calls.push_back(guards_held);
    if (unwritable.count(path) != 0) return "cannot write \"" + path + "\"";
    // Replaces any earlier contents and adds the path to `files`, so FirstMatchIsFile and
    // ReadWholeFile both see the new file.
    contents[path] = std::string(bytes);
    files.insert(path);
    return {};
}

// Unlike the other file queries this records no guard count.
std::optional<std::uint64_t> FakePlatform::FreeBytesAvailable(const std::string& root) {
    free_space_roots.push_back(root);
    const auto found = free_bytes.find(root);
    if (found == free_bytes.end()) return std::nullopt;
    return found->second;
}

std::size_t MemorySource::Read(char* buffer, std::size_t size) {
    // Reaching the failure point sets `failed_`; reaching the end without one just returns 0. With
    // 10 bytes and a failure point of 5, a first read gives 5 bytes and the next fails.
    if (at_ >= fail_at_) {
        failed_ = true;
        return 0;
    }
    // Each read stops at the caller's size, the piece size, the end of the bytes and the failure
    // point, whichever comes first, so `at_` never passes the end.
    const std::size_t count = std::min({size, piece_, bytes_.size() - at_, fail_at_ - at_});
    std::copy_n(bytes_.data() + at_, count, buffer);
    at_ += count;
    return count;
}

std::string FakePlatform::EnvironmentValue(const std::string& name) {
    guards_held_by_file_calls.push_back(guards_held);
    // The first entry whose name matches ignoring ASCII case wins.
    for (const auto& [variable, value] : environment) {
        if (AsciiLower(variable) == AsciiLower(name)) return value;
    }
    // An unknown name comes back as the reference itself, "%NAME%" for "NAME".
    return "%" + name + "%";
}

std::vector<std::string> FakePlatform::EnvironmentEntries() {
    guards_held_by_file_calls.push_back(guards_held);
    std::vector<std::string> entries;
    for (const auto& [variable, value] : environment) entries.push_back(variable + "=" + value);
    return entries;
}

Pairs RecordedProperties(const RunFixture& f) {
    // Any session count but one is reported as a single pair naming the count, so the comparison
    // with expected pairs fails visibly.
    if (f.installer.sessions.size() != 1) {
        return {{"sessions", std::to_string(f.installer.sessions.size())}};
    }
    Pairs recorded;
    for (const auto& [name, value] : f.installer.sessions[0].property_table) {
        // Leaves out names starting with "A" whose value is "FALSE", and MSINTEMP.
        if ((name[0] == 'A' && value == "FALSE") || name == "MSINTEMP") continue;
        recorded.emplace_back(name, value);
    }
    return recorded;
}

FileVersion FakePlatform::FileVersionOf(const std::string& path) {
    guards_held_by_file_calls.push_back(guards_held);
    queried.push_back(path);
    const auto found = versions.find(path);
    return found == versions.end() ? FileVersion{} : found->second;
}

bool FakePlatform::FirstMatchIsFile(const std::string& path) {
    guards_held_by_file_calls.push_back(guards_held);
    queried.push_back(path);
    // A path counts as a file when it is in `files` or has contents.
    return files.count(path) != 0 || contents.count(path) != 0;
}

bool FakePlatform::FolderExists(const std::string& path) {
    guards_held_by_file_calls.push_back(guards_held);
    queried.push_back(path);
    return folders.count(path) != 0;
}

DiskFigures FakePlatform::DiskSpace(const std::string& path) {
    guards_held_by_file_calls.push_back(guards_held);
    queried.push_back(path);
    const auto found = disk_figures.find(path);
    return found == disk_figures.end() ? DiskFigures{} : found->second;
}

std::string FakePlatform::IniValue(const std::string& file, const std::string& section,
                                   const std::string& key) {
    guards_held_by_file_calls.push_back(guards_held);
    // One key joins file, section and key with "|", exactly as written; the same text is recorded
    // in `queried`, and an unknown key gives an empty value.
    const std::string where = file + "|" + section + "|" + key;
    queried.push_back(where);
    const auto found = ini_values.find(where);
    return found == ini_values.end() ? std::string() : found->second;
}

FileOpening FakePlatform::OpenForReading(const std::string& path) {
    guards_held_by_file_calls.push_back(guards_held);
    opened.push_back(path);
    FileOpening opening;
    const auto found = contents.find(path);
    // Checked before existence: an unreadable path gives an opening that is neither missing nor
    // has a source, even with no contents.
    if (unreadable.count(path) != 0) return opening;
    if (found == contents.end()) {
        opening.missing = true;
        return opening;
    }
    const std::string& bytes = found->second;
    // A breaking file fails at half its size: 10 bytes give 5, then the failure. Otherwise the
    // source never fails, and each read can take the whole file.
    const std::size_t fail_at =
        breaking.count(path) != 0 ? bytes.size() / 2 : std::string::npos;
    opening.source = std::make_unique<MemorySource>(bytes, std::string::npos, fail_at);
    return opening;
}

void FakePlatform::SetNormalAttributes(const std::string& path) {
    guards_held_by_file_calls.push_back(guards_held);
    normal_attributes.push_back(path);
}

void ScriptedDialogs::ShowBalloon(const BalloonMessage& balloon) {
    calls.push_back("balloon " + balloon.tip + "|" + balloon.title + "|" + balloon.text + "|" +
                    std::to_string(balloon.icon_flags) + "|" + std::to_string(balloon.timeout_ms));
}

DialogResult ScriptedDialogs::ShowModal(const Statement& statement, std::uintptr_t) {
    shown.push_back(statement.Index);
    // Once the buttons run out every modal dialog is cancelled.
    if (buttons.empty()) return DialogResult::Cancel();
    DialogResult result = buttons.front();
    buttons.pop_front();
    return result;
}

DialogDisplayOutcome ScriptedDialogs::Display(const Statement& statement, bool modal,
                                              std::uintptr_t dialog_window) {
    calls.push_back("display " + std::to_string(statement.Index) +
                    (modal ? " modal " : " not-modal ") + std::to_string(dialog_window));
    // With nothing queued the display goes on to the next dialog; the third field is 0 when modal
    // and a fixed value otherwise.
    if (outcomes.empty()) return {kDialogNext, {}, modal ? 0u : 0x5150u};
    DialogDisplayOutcome outcome = outcomes.front();
    outcomes.pop_front();
    return outcome;
}

std::string FakePlugins::Execute(const PluginCall& call) {
    calls.push_back(call);
    // Without an `answer` the store comes back exactly as sent.
    return answer ? answer(call) : call.variables;
}

RunFixture::RunFixture() : branches(BuiltCommandBranches()) {
    // Gives the server and program fakes the counters of held redirection guards and registry
    // views, so they can record them too.
    server.platform_guards = &platform.guards_held;
    server.view_guards = &registry.views_held;
    programs.platform_guards = &platform.guards_held;
    programs.view_guards = &registry.views_held;
    session.support_folder = kSupport;
    session.data_folder = "C:\\setup\\data\\";
    session.bootstrap_data_folder = "C:\\setup\\data\\";
    facts.silent = "FALSE";
    facts.support_folder = kSupport;
    facts.msi_file = kPackage;
}

// Gives false only when the listing does not compile or load. An unexpected prepare result adds a
// failure but the script still runs.
bool RunFixture::Run(std::string_view listing, bool rejected) {
    const qorscript::Compiled compiled = qorscript::CompileListing(listing);
    if (!compiled.ok()) {
        ADD_FAILURE() << "listing does not compile: " << compiled.errors.front();
        return false;
    }
    ScriptLoad load = LoadScript(compiled.script);
    if (!load.image) {
        ADD_FAILURE() << "script does not load: " << load.error;
        return false;
    }
    script = std::move(*load.image);
    {
        // The prepare pass writes into a store of its own, so `store` holds only what the run puts
        // there.
        ProgressState scratch_flags;
        VariableStore scratch(scratch_flags);
        const PrepareResult prepared =
            PrepareScript(script, CommandLookup(script.PluginCommands), scratch);
        // `rejected` is the expected outcome: a failure is added when the pass accepts a script
        // expected to be rejected, or rejects one expected to pass.
        if (prepared.Accepted() == rejected) {
            ADD_FAILURE() << "prepare pass: " << prepared.index << " " << prepared.message;
        }
    }
    // Every service pointer is dereferenced here, so none may be null when Run is called.
    RunEnvironment environment{
        store,
        progress,
        translations,
        session,
        components,
        facts,
        RunServices{
            *runner_platform,
            *plugin_executor,
            *wizard_dialogs,
            *session_steps,
            branches,
            nullptr,
            translation_files,
            [this](const std::string&, const std::string&) { return support_listing; },
            language_dialog,
            "English",
            *installer_services,
            tasks,
            *registry_access,
            *server_access,
            *program_access,
            *system_facts,
            *web_administration,
        },
    };
    RunScript(script, kPackage, environment);
    return true;
}

std::optional<std::string> RunFixture::Value(std::string_view name) const {
    // The first entry with exactly this name; nullopt when the run never set it.
    for (const auto& [entry, value] : store.Entries()) {
        if (entry == name) return value;
    }
    return std::nullopt;
}

std::vector<std::string> ScriptErrors(const RunFixture& fixture) {
    std::vector<std::string> errors;
    // Uses the runner's platform when it is a FakePlatform, otherwise the fixture's own.
    const auto* shown = dynamic_cast<const FakePlatform*>(fixture.runner_platform);
    for (const auto& message : (shown ? shown : &fixture.platform)->messages) {
        const std::size_t line = message.text.find("Line ");
        errors.push_back(line == std::string::npos ? message.text : message.text.substr(line));
    }
    return errors;
}

}  // namespace runnertest
