/*
 * Binds the component command names to handlers that read a statement's parameters, act on the
 * run's component model and go on with the script. Name parameters are expanded and translated,
 * while truth parameters are read raw. Save collects the model's lists and the selection values
 * into a file text and writes it as a new file. Load reads the whole file up to a size limit and
 * checks that every name has a state before it restores values or applies lists, so a rejected
 * file changes nothing.
 */
#include "component_commands.h"

#include <cstdint>
#include <optional>
#include <string>

#include "command_parameters.h"
#include "component_model.h"
#include "integer_text.h"
#include "script_error.h"
#include "selection_file.h"
#include "source_tags.h"

namespace {

constexpr BranchOutcome kContinue = BranchOutcome::kContinue;

// A selection file larger than this is not read: no sound selection comes near it.
constexpr std::uint64_t kSelectionFileLimit = std::uint64_t{64} << 20;

// Parameter 1: the component name, expanded, translated and expanded again.
std::string ComponentName(RunContext& run, const Statement& statement) {
    // Translated expands the translation again only while a language is in effect; otherwise the
    // first expansion is the result.
    return Translated(run, run.store.Expand(Parameter(run, statement, 1)), statement.Id, 1);
}

// The parameter is read unexpanded, so a variable reference here is not replaced before its truth
// is taken.
bool TruthParameter(const RunContext& run, const Statement& statement, int number) {
    return VariableStore::Truth(Parameter(run, statement, number));
}

// Assigns a result to the variable named by parameter 2, declared when missing; nothing when
// the parameter is empty.
void AssignResult(RunContext& run, const Statement& statement, const std::string& value) {
    // A parameter written "$X$" names the variable X.
    const std::string name = NamedVariable(Parameter(run, statement, 2));
    // With no result variable the model has still been queried, but nothing is assigned.
    if (name.empty()) return;
    const std::string tag = ActionTag(statement.Command);
    DeclareWhenMissing(run, name, tag);
    run.store.Assign(name, value, tag);
}

// ---- The component lists ------------------------------------------------------------------

BranchOutcome DefineComponent(RunContext& run, const Statement& statement) {
    const std::string name = ComponentName(run, statement);
    // Parameter 3 is the description and translation number 2; parameter 2 is the initial
    // selection, which Define applies only to a new component or to one whose state is empty.
    const std::string description =
        Translated(run, run.store.Expand(Parameter(run, statement, 3)), statement.Id, 2);
    run.components.Define(name, description, TruthParameter(run, statement, 2));
    return kContinue;
}

BranchOutcome SetComponentState(RunContext& run, const Statement& statement) {
    run.components.SetState(ComponentName(run, statement), TruthParameter(run, statement, 2));
    return kContinue;
}

BranchOutcome GetComponentState(RunContext& run, const Statement& statement) {
    const bool selected = run.components.IsSelected(ComponentName(run, statement));
    AssignResult(run, statement, VariableStore::TruthText(selected));
    return kContinue;
}

BranchOutcome SetComponentSpace(RunContext& run, const Statement& statement) {
    const std::string name = ComponentName(run, statement);
    // A text that is not a 64-bit integer leaves the size unchanged without an error, unlike the
    // commands that use IntegerOrScriptError.
    const std::optional<std::int64_t> bytes =
        ParseInteger64Text(run.store.Expand(Parameter(run, statement, 2)));
    if (bytes) run.components.SetSize(name, *bytes);
    return kContinue;
}

// With a name, the component's size; with an empty one, the space required.
BranchOutcome GetComponentSpace(RunContext& run, const Statement& statement) {
    const std::string name = ComponentName(run, statement);
    // An empty name asks for the selected components' total size less the model's baseline,
    // computed with saturation so it cannot overflow.
    const std::int64_t bytes =
        name.empty() ? run.components.SpaceRequired() : run.components.Size(name);
    AssignResult(run, statement, std::to_string(bytes));
    return kContinue;
}

BranchOutcome SetComponentChoice(RunContext& run, const Statement& statement) {
    run.components.SetChoice(ComponentName(run, statement), TruthParameter(run, statement, 2));
    return kContinue;
}

BranchOutcome SetComponentVisibility(RunContext& run, const Statement& statement) {
    run.components.SetVisibility(ComponentName(run, statement), TruthParameter(run, statement, 2));
    return kContinue;
}

BranchOutcome DeleteComponent(RunContext& run, const Statement& statement) {
    run.components.Delete(ComponentName(run, statement));
    return kContinue;
}

// ---- The selection file -------------------------------------------------------------------

BranchOutcome SaveFeatureSelections(RunContext& run, const Statement& statement) {
    // The guard lives until the branch returns, so expansion of the path, collection and writing
    // all run under the platform mode's redirection.
    const auto guard = run.platform.GuardRedirection(run.session.platform_mode);
    const std::string path = run.store.Expand(Parameter(run, statement, 1));
    const SelectionFile file =
        CollectSelection(run.components, run.store, run.session.platform_mode);
    // WriteNewFile returns an empty string on success and a message otherwise, which is passed
    // into the script error.
    const std::string error = run.platform.WriteNewFile(path, SelectionFileText(file));
    if (!error.empty()) throw ScriptError("Cannot create file \"" + path + "\": " + error);
    return kContinue;
}

// Applies the lists that the file ended with their "$" lines: the states of the loaded names,
// then the deleted, hidden and locked lists as a whole.
void ApplyLoadedLists(ComponentModel& model, const SelectionFileRead& read) {
    // The lists are copied out of the const read result so that the deleted, hidden and locked
    // lists can be moved into the model.
    ComponentLists lists = read.file.lists;
    model.ApplyLoadedStates(lists.names, lists.states);
    // Names and states are always applied. The deleted list is applied from lists_ended 3, hidden
    // from 4 and locked from 5, so a file with lists_ended 3 replaces the deleted list but leaves
    // the hidden and locked lists as they were.
    if (read.lists_ended >= 3) model.ReplaceDeleted(std::move(lists.deleted));
    if (read.lists_ended >= 4) model.ReplaceHidden(std::move(lists.hidden));
    if (read.lists_ended >= 5) model.ReplaceLocked(std::move(lists.locked));
}

BranchOutcome LoadFeatureSelections(RunContext& run, const Statement& statement) {
    const auto guard = run.platform.GuardRedirection(run.session.platform_mode);
    const std::string path = run.store.Expand(Parameter(run, statement, 1));
    // A missing file is not an error: the model and the variables stay unchanged.
    if (!run.platform.FileExists(path)) return kContinue;
    const FileRead file = run.platform.ReadWholeFile(path, kSelectionFileLimit);
    if (!file.ok) throw ScriptError(file.error);
    const SelectionFileRead read = ReadSelectionFile(file.bytes);
    const ComponentLists& lists = read.file.lists;
    // This check runs before anything is restored: 4 names with 3 states gives "List index out of
    // bounds (3)" and no change.
    if (lists.states.size() < lists.names.size()) {
        throw ScriptError("List index out of bounds (" + std::to_string(lists.states.size()) + ")");
    }
    // Values are restored before the lists are applied.
    RestoreSelectionValues(read, run.store, run.session.platform_mode);
    ApplyLoadedLists(run.components, read);
    return kContinue;
}

}  // namespace

std::vector<NamedBranch> ComponentCommandBranches() {
    return {
        {"Define Component", DefineComponent},
        {"Set Component State", SetComponentState},
        {"Get Component State", GetComponentState},
        {"Set Component Space", SetComponentSpace},
        {"Get Component Space", GetComponentSpace},
        {"Set Component Choice", SetComponentChoice},
        {"Set Component Visibility", SetComponentVisibility},
        {"Delete Component", DeleteComponent},
        {"Save Feature Selections", SaveFeatureSelections},
        {"Load Feature Selections", LoadFeatureSelections},
    };
}
