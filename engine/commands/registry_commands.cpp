/*
 * Runs the registry and environment statements against the run's RegistryAccess and platform. Read
 * and Check share ReadOrCheck: the root index becomes a RegistryRoot through kRoots, and the key
 * path loses its outer backslashes. The read's kind then becomes a result word through
 * kResultWords, which Read Registry empties. Delete Registry chooses between deleting a value, a
 * whole tree or a 64-bit leaf, and logs the cases it refuses. Registry commands hold the
 * registry-view guard for the whole branch and environment commands the redirection guard; Write
 * Registry and Set Environment only hand the statement to the recorder.
 */
#include "registry_commands.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "change_recording.h"
#include "command_parameters.h"
#include "registry_access.h"
#include "source_tags.h"

namespace {

constexpr BranchOutcome kContinue = BranchOutcome::kContinue;
// Separates environment entries when Get Environment is given an empty name.
constexpr std::string_view kNewlineMarker = "$NEWLINE$";

using K = RegistryValueKind;

// The roots of the scripts' root index, in index order.
constexpr std::array<RegistryRoot, 5> kRoots = {
    RegistryRoot::kClassesRoot,    // 0
    RegistryRoot::kCurrentUser,    // 1
    RegistryRoot::kLocalMachine,   // 2
    RegistryRoot::kUsers,          // 3
    RegistryRoot::kCurrentConfig,  // 4
};

// The words of Check Registry for the reads that give no value.
struct ResultWord {
    RegistryValueKind kind;
    std::string_view word;
};
// Only the kinds that carry no value have words; kText and kNumber find no entry, so ValueText
// returns the read's text for them.
constexpr std::array<ResultWord, 5> kResultWords = {{
    {K::kNoKey, "NO$KEY"},
    {K::kNoValue, "NO$VALUE"},
    {K::kOtherType, "UNKNOWN$TYPE"},
    {K::kBinary, "BINARY$VALUE"},
    {K::kReadError, "READ$ERROR"},
}};

bool IsResultWord(std::string_view text) {
    return std::any_of(kResultWords.begin(), kResultWords.end(),
                       [text](const ResultWord& word) { return word.word == text; });
}

std::string ValueText(const RegistryValueRead& read) {
    for (const ResultWord& word : kResultWords) {
        if (word.kind == read.kind) return std::string(word.word);
    }
    return read.text;
}

// The root of an index parameter: a script error when it is no integer; nothing outside 0 to 4.
std::optional<RegistryRoot> RootOf(std::string_view parameter) {
    const std::int32_t index = IntegerOrScriptError(parameter);
    // Example: "5" or "-1" gives nothing, which ReadOrCheck treats as NO$KEY and DeleteRegistry
    // refuses; "2" gives kLocalMachine.
    if (index < 0 || index >= static_cast<std::int32_t>(kRoots.size())) return std::nullopt;
    return kRoots[static_cast<std::size_t>(index)];
}

std::string Normalised(RunContext& run, const Statement& statement, int number) {
    return run.store.PathNormalise(Parameter(run, statement, number));
}

// A key path relative to its root: path-normalised, without the backslashes it may begin or end
// with. Empty when it names the root itself.
std::string KeyPath(RunContext& run, const Statement& statement, int number) {
    const std::string path = Normalised(run, statement, number);
    // Example: "\A\B\" gives "A\B"; an empty path or one made only of backslashes gives the empty
    // path, the root itself.
    const std::size_t begin = path.find_first_not_of('\\');
    if (begin == std::string::npos) return {};
    return path.substr(begin, path.find_last_not_of('\\') - begin + 1);
}

BranchOutcome ReadOrCheck(RunContext& run, const Statement& statement, bool check) {
    // The guard lives to the end of the branch, so every key opened below uses the view chosen
    // from the platform mode.
    const auto guard = run.registry.GuardView(run.session.platform_mode);
    const std::string tag = ActionTag(statement.Command);
    const std::string& name = Parameter(run, statement, 1);
    // The result variable is declared, when missing, before any read, so it exists whatever the
    // read gives.
    DeclareWhenMissing(run, name, tag);
    const std::optional<RegistryRoot> root = RootOf(Parameter(run, statement, 2));
    // Without a root no read is made and the result counts as kNoKey, so an out-of-range index
    // reads like a missing key.
    const RegistryValueRead read = root ? run.registry.ReadValue(*root, KeyPath(run, statement, 3),
                                                                 Normalised(run, statement, 4))
                                        : RegistryValueRead{K::kNoKey, {}};
    std::string value = ValueText(read);
    // The test compares text, not kind, so Read Registry also empties a stored string that equals
    // one of the words.
    if (!check && IsResultWord(value)) value.clear();
    run.store.Assign(name, value, tag);
    return kContinue;
}

BranchOutcome ReadRegistry(RunContext& run, const Statement& statement) {
    return ReadOrCheck(run, statement, false);
}

BranchOutcome CheckRegistry(RunContext& run, const Statement& statement) {
    return ReadOrCheck(run, statement, true);
}

BranchOutcome DeleteRegistry(RunContext& run, const Statement& statement) {
    const auto guard = run.registry.GuardView(run.session.platform_mode);
    const std::optional<RegistryRoot> root = RootOf(Parameter(run, statement, 1));
    if (!root) {
        run.registry.Log(statement.Command + " refused: the root index \"" +
                         Parameter(run, statement, 1) + "\" is not 0 to 4");
        return kContinue;
    }
    const std::string key = KeyPath(run, statement, 2);
    // A false whole-key flag deletes only the value named by parameter 3. The key path may then be
    // empty, which addresses a value of the root key.
    if (!VariableStore::Truth(Parameter(run, statement, 4))) {
        run.registry.DeleteValue(*root, key, Normalised(run, statement, 3));
    } else if (key.empty()) {
        run.registry.Log(statement.Command + " refused: the key path \"" +
                         Parameter(run, statement, 2) + "\" names the whole root");
    } else if (run.registry.RunsUnderWow64() && run.session.platform_mode != "Win32") {
        run.registry.DeleteLeaf64(*root, key);
    } else {
        run.registry.DeleteTree(*root, key);
    }
    return kContinue;
}

BranchOutcome GetEnvironment(RunContext& run, const Statement& statement) {
    // This uses the redirection guard rather than the registry-view guard.
    const auto guard = run.platform.GuardRedirection(run.session.platform_mode);
    // The name is expanded through the store rather than path-normalised.
    const std::string name = run.store.Expand(Parameter(run, statement, 1));
    std::string value;
    // Example: entries "A=1" and "B=2" give "A=1$NEWLINE$B=2"; no entries give the empty text.
    if (!name.empty()) {
        value = run.platform.EnvironmentValue(name);
    } else {
        bool first = true;
        for (const std::string& entry : run.platform.EnvironmentEntries()) {
            if (!first) value += kNewlineMarker;
            value += entry;
            first = false;
        }
    }
    const std::string tag = ActionTag(statement.Command);
    // NamedVariable lets the result be written either as $NAME$ or as NAME.
    const std::string result = NamedVariable(Parameter(run, statement, 2));
    DeclareWhenMissing(run, result, tag);
    run.store.Assign(result, value, tag);
    return kContinue;
}

BranchOutcome WriteRegistry(RunContext& run, const Statement& statement) {
    // Each recording command name needs a row in the recording table, since the find result is
    // dereferenced without a check.
    run.recorder.RecordStatement(statement, *FindRecording(statement.Command));
    return kContinue;
}

BranchOutcome SetEnvironment(RunContext& run, const Statement& statement) {
    const auto guard = run.platform.GuardRedirection(run.session.platform_mode);
    // The redirection guard is held while the statement is recorded.
    run.recorder.RecordStatement(statement, *FindRecording(statement.Command));
    return kContinue;
}

}  // namespace

std::vector<NamedBranch> RegistryCommandBranches() {
    return {
        {"Read Registry", ReadRegistry},     {"Check Registry", CheckRegistry},
        {"Delete Registry", DeleteRegistry}, {"Get Environment", GetEnvironment},
        {"Write Registry", WriteRegistry},   {"Set Environment", SetEnvironment},
    };
}
