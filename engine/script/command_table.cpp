/*
 * Holds the command table as a constexpr array and answers look-ups over it. Small helpers write
 * each row's checks as a check kind plus up to two 1-based parameter numbers; unused slots stay
 * kEmpty, and Checks trims them off. FindCommand goes through a hash index of the row names, built
 * on first use. CommandLookup puts a script's plug-in names in front of that index, so a plug-in
 * name hides a table command of the same name. IsFamilyBuilt and IsScriptWideCheck answer from a
 * fixed list and a switch.
 */
#include "command_table.h"

#include <algorithm>
#include <unordered_map>

namespace {

using K = CommandKind;
using F = CommandFamily;
using C = PrepareCheckKind;

// Parameter numbers are narrowed to int8_t. The checks written in the rows use numbers no higher
// than 8 (Declares(8) of Run Program As), so nothing is lost.
constexpr PrepareCheck Check(C kind, int parameter = 0, int other = 0) {
    return {kind, static_cast<std::int8_t>(parameter), static_cast<std::int8_t>(other)};
}
// Declares, Requires and Defined are shorthands for the three single-parameter checks; `other`
// stays 0 for each of them.
constexpr PrepareCheck Declares(int n) {
    return Check(C::kDeclares, n);
}
constexpr PrepareCheck Requires(int n) {
    return Check(C::kRequires, n);
}
constexpr PrepareCheck Defined(int n) {
    return Check(C::kDefined, n);
}

// One row per command. Within a row the checks apply in the order written; the first that
// fails gives the message. "If" and "Else If" test parameter 3 before the definition of
// parameter 1, so that a statement failing both reports parameter 3, and test that parameter 1
// is not empty before either.
// clang-format off
constexpr CommandRow kRows[] = {
    // Script engine and block statements.
    {"If", K::kBlock, 4, F::kRunner,
     {Requires(1), Check(C::kDefinedWhenReference, 3), Defined(1), Check(C::kOpener)}},
    {"Else If", K::kBlock, 4, F::kRunner,
     {Requires(1), Check(C::kDefinedWhenReference, 3), Defined(1)}},
    {"Else", K::kBlock, 0, F::kRunner, {}},
    {"End", K::kBlock, 0, F::kRunner, {Check(C::kCloser)}},
    {"Wizard Loop", K::kBlock, 0, F::kRunner, {Check(C::kOpener), Check(C::kWizardContents)}},
    {"Label", K::kBlock, 1, F::kRunner, {Check(C::kUniqueLabel, 1), Check(C::kOutsideBlocks)}},
    {"GoTo Label", K::kBlock, 1, F::kRunner, {Check(C::kLabelExists, 1)}},
    {"Evaluate Expression", K::kImmediate, 2, F::kConditions,
     {Declares(2), Check(C::kExpressionSyntax, 1)}},
    {"Comment", K::kNone, 1, F::kNothing, {}},
    {"Code Folding Region", K::kNone, 2, F::kNothing, {}},
    {"Compiler Variable End", K::kNone, 0, F::kNothing, {}},
    {"Ignore", K::kNeverExecuted, 0, F::kNothing, {}},

    // Variables and text.
    {"Set Variable", K::kImmediate, 2, F::kVariables, {Check(C::kDeclaresBeforeMarker, 1)}},
    {"Localization Variable", K::kImmediate, 2, F::kVariables, {Declares(1)}},
    {"Get Temporary File", K::kImmediate, 1, F::kVariables, {Declares(1)}},
    {"Convert Path", K::kImmediate, 2, F::kVariables, {Defined(1)}},
    {"Convert Case", K::kImmediate, 2, F::kVariables, {Defined(1)}},
    {"Replace String", K::kImmediate, 5, F::kVariables, {Defined(1)}},
    {"Extract Path", K::kImmediate, 2, F::kVariables, {Defined(1)}},
    {"Parse String", K::kImmediate, 7, F::kVariables, {Declares(3), Declares(4)}},
    {"Mathematics", K::kImmediate, 4, F::kVariables, {Declares(4)}},

    // Files, folders, text and INI files.
    {"Create Folder", K::kQueued, 1, F::kFiles, {}},
    {"Copy/Move Local Files", K::kQueued, 3, F::kFiles, {}},
    {"Delete Files", K::kQueued, 4, F::kFiles, {Check(C::kDeleteMode, 3, 4)}},
    {"Delete Files Recursive", K::kImmediate, 1, F::kFileTrees, {}},
    {"Does File/Folder Exist", K::kImmediate, 3, F::kFiles, {Declares(1)}},
    {"Find All Files", K::kImmediate, 4, F::kFileTrees, {Requires(4), Declares(4)}},
    {"Check Disk Space", K::kImmediate, 3, F::kFiles, {Requires(1), Declares(1)}},
    {"Get File Version", K::kImmediate, 2, F::kFiles, {Declares(2)}},
    {"Check File Version", K::kImmediate, 5, F::kFiles, {Declares(1)}},
    {"Read from Text File", K::kImmediate, 3, F::kFiles, {Declares(2), Declares(3)}},
    {"Write to Text File", K::kImmediate, 3, F::kFiles, {}},
    {"Edit INI File", K::kQueued, 6, F::kFiles, {}},
    {"Get INI File Settings", K::kImmediate, 4, F::kFiles, {Declares(1)}},

    // Registry and environment.
    {"Read Registry", K::kImmediate, 4, F::kRegistry, {Declares(1)}},
    {"Check Registry", K::kImmediate, 4, F::kRegistry, {Declares(1)}},
    {"Write Registry", K::kQueued, 5, F::kRegistry, {}},
    {"Delete Registry", K::kImmediate, 4, F::kRegistry, {}},
    {"Set Environment", K::kQueued, 2, F::kRegistry, {}},
    {"Get Environment", K::kImmediate, 2, F::kRegistry, {Declares(2)}},

    // System queries.
    {"Get System Settings", K::kImmediate, 2, F::kSystemQueries, {Declares(1)}},
    {"Get OS or SP Level", K::kImmediate, 2, F::kSystemQueries, {Declares(1)}},
    {"Get Folder Location", K::kImmediate, 3, F::kSystemQueries, {Declares(1)}},

    // Components.
    {"Define Component", K::kImmediate, 3, F::kComponents, {}},
    {"Delete Component", K::kImmediate, 1, F::kComponents, {}},
    {"Get Component State", K::kImmediate, 2, F::kComponents, {Declares(2)}},
    {"Set Component State", K::kImmediate, 2, F::kComponents, {}},
    {"Get Component Space", K::kImmediate, 2, F::kComponents, {Declares(2)}},
    {"Set Component Space", K::kImmediate, 2, F::kComponents, {}},
    {"Set Component Choice", K::kImmediate, 2, F::kComponents, {}},
    {"Set Component Visibility", K::kImmediate, 2, F::kComponents, {}},
    {"Save Feature Selections", K::kImmediate, 1, F::kComponents, {}},
    {"Load Feature Selections", K::kImmediate, 1, F::kComponents, {}},

    // Programs, processes, services and scheduled tasks.
    {"Run Program", K::kImmediate, 5, F::kProgramRuns, {Declares(5)}},
    {"Run Program As", K::kImmediate, 10, F::kProgramRuns, {Declares(8)}},
    {"Run Light Mode Setup", K::kImmediate, 4, F::kProgramRuns, {Declares(2)}},
    {"Register Library", K::kImmediate, 3, F::kPrograms, {Declares(3)}},
    {"Check Process", K::kImmediate, 2, F::kPrograms, {Declares(2)}},
    {"Terminate Program", K::kImmediate, 2, F::kPrograms, {}},
    {"Check Service", K::kImmediate, 3, F::kPrograms, {Declares(3)}},
    {"Control Service", K::kQueued, 2, F::kPrograms, {}},
    {"Install Service", K::kQueued, 15, F::kPrograms, {}},
    {"Schedule Task", K::kImmediate, 14, F::kScheduledTasks, {}},
    {"Delete Scheduled Task", K::kImmediate, 2, F::kScheduledTasks, {}},

    // Server configuration.
    {"Create Share", K::kImmediate, 3, F::kServerAccess, {}},
    {"Delete Share", K::kImmediate, 1, F::kServerAccess, {}},
    {"Set Access Control", K::kImmediate, 16, F::kServerAccess, {}},
    {"Create IIS Site", K::kImmediate, 15, F::kWebServer, {}},
    {"Delete IIS Site", K::kImmediate, 1, F::kWebServer, {}},
    {"Control IIS Site", K::kImmediate, 2, F::kWebServer, {}},
    {"Create Virtual Folder", K::kImmediate, 18, F::kWebServer, {}},
    {"Delete Virtual Folder", K::kImmediate, 2, F::kWebServer, {}},
    {"Get IIS Site List", K::kImmediate, 1, F::kWebServer, {Declares(1)}},
    {"Get IIS Site Index", K::kImmediate, 2, F::kWebServer, {Declares(2)}},
    {"Get IIS Property", K::kImmediate, 6, F::kWebServer, {Declares(6)}},
    {"Set IIS Property", K::kImmediate, 6, F::kWebServer, {}},
    {"IIS Anonymous User", K::kImmediate, 1, F::kWebServer, {Declares(1)}},

    // User interface, termination and reboot.
    {"Display Dialog", K::kImmediate, 6, F::kMessages,
     {Check(C::kDialogName, 1), Declares(2), Check(C::kDefinedWhenNotEmpty, 4)}},
    {"Hide Dialog", K::kImmediate, 0, F::kMessages, {}},
    {"MessageBox", K::kImmediate, 5, F::kMessageBoxAndEndings, {Declares(5)}},
    {"MessageBalloon", K::kImmediate, 4, F::kMessages, {}},
    {"System Tray", K::kImmediate, 4, F::kMessages, {}},
    {"Terminate Install", K::kImmediate, 0, F::kMessageBoxAndEndings, {}},
    {"Terminate with Exit Code", K::kImmediate, 1, F::kMessageBoxAndEndings, {}},
    {"Reboot Computer", K::kImmediate, 0, F::kMessageBoxAndEndings, {}},
    {"Reboot and Resume", K::kImmediate, 0, F::kMessageBoxAndEndings, {}},

    // Setup media.
    {"Web Media Block", K::kImmediate, 2, F::kMedia,
     {Check(C::kLegalFileName, 1), Check(C::kDownloadAddress, 1, 2)}},
    {"Extract 7Zip Archive", K::kImmediate, 6, F::kMedia, {Declares(3)}},

    // Windows Installer.
    {"Install Files", K::kQueued, 3, F::kInstallRecords, {Check(C::kTargetFolder, 3)}},
    {"Install Assembly", K::kQueued, 3, F::kInstallRecords, {}},
    {"Create Shortcut", K::kQueued, 6, F::kInstallRecords, {}},
    {"Advertised Shortcut", K::kQueued, 6, F::kInstallRecords, {}},
    {"Create File Type", K::kQueued, 5, F::kInstallRecords, {}},
    {"Advertised File Type", K::kQueued, 3, F::kInstallRecords, {}},
    {"Create ODBC DSN", K::kQueued, 0, F::kInstallRecords, {}},
    {"Install ODBC Driver", K::kQueued, 4, F::kInstallRecords, {}},
    {"Generate Native Images", K::kImmediate, 1, F::kDotNetTools, {}},
    {"Run .NET Installer Class", K::kImmediate, 2, F::kDotNetTools, {}},
    {"Register Assembly", K::kImmediate, 1, F::kDotNetTools, {}},
    {"Is MSI Setup Installed", K::kImmediate, 2, F::kInstaller, {Requires(2), Declares(2)}},
    {"Apply Changes", K::kImmediate, 4, F::kInstaller, {Declares(2)}},
    {"Apply Patch", K::kImmediate, 1, F::kInstaller, {Declares(1)}},

    // Setup instance.
    {"Set 64 Bit Mode", K::kImmediate, 3, F::kSetupInstance, {}},
    {"Transform Instance", K::kImmediate, 0, F::kInstaller, {}},
};
// clang-format on

constexpr CommandRow kPluginRow = {"", K::kPlugin, 2, F::kRunner, {}};

// The families whose handlers exist. This is the one list to extend when a family's handlers
// are built; rows of every other family do nothing when they run.
constexpr CommandFamily kBuiltFamilies[] = {
    F::kNothing,
    F::kRunner,
    F::kConditions,
    F::kVariables,
    F::kFiles,
    F::kRegistry,
    F::kComponents,
    F::kSetupInstance,
    F::kFileTrees,
    F::kInstallRecords,
    F::kDotNetTools,
    F::kInstaller,
    F::kMessages,
    F::kMessageBoxAndEndings,
    F::kScheduledTasks,
    F::kPrograms,
    F::kProgramRuns,
    F::kMedia,
    F::kServerAccess,
    F::kSystemQueries,
    F::kWebServer,
};

using RowIndex = std::unordered_map<std::string_view, const CommandRow*>;

// Maps each row's name to that row's address in kRows, which gives FindCommand its constant-time
// look-up.
const RowIndex& Index() {
    // A function-local static is initialised once, on the first call. The language runs that
    // initialisation only once even when first calls race. Its keys view names stored in kRows,
    // which lasts for the whole program.
    static const RowIndex index = [] {
        RowIndex built;
        // Reserving room for every row up front keeps the map from rehashing while the rows are
        // added.
        built.reserve(std::size(kRows));
        // emplace keeps the first row for a given name, so if two rows ever shared a name,
        // FindCommand would return the earlier one.
        for (const CommandRow& row : kRows) built.emplace(row.name, &row);
        return built;
    }();
    return index;
}

}  // namespace

// Only these five kinds are made across the whole script. Every other kind, kEmpty included, gives
// false and is handled per statement.
bool IsScriptWideCheck(PrepareCheckKind kind) {
    switch (kind) {
        case C::kOpener:
        case C::kCloser:
        case C::kUniqueLabel:
        case C::kOutsideBlocks:
        case C::kWizardContents:
            return true;
        default:
            return false;
    }
}

std::span<const PrepareCheck> CommandRow::Checks() const {
    // The first kEmpty slot ends the used part, which is why used slots must come first. For
    // example, {Requires(4), Declares(4)} of Find All Files gives a span of two.
    const auto used = std::find_if(checks.begin(), checks.end(), [](const PrepareCheck& check) {
        return check.kind == C::kEmpty;
    });
    // The iterator difference is the count of used slots, from 0 for rows like "Else" up to all 4
    // for "If".
    return {checks.data(), static_cast<std::size_t>(used - checks.begin())};
}

std::span<const CommandRow> CommandTable() {
    // The span views the static array itself, so its row addresses are the same ones FindCommand
    // returns. The command branches rely on this to turn a row back into its index.
    return kRows;
}

const CommandRow* FindCommand(std::string_view name) {
    const RowIndex& index = Index();
    // The map is keyed by string_view, so the match is exact and case-sensitive: "if" finds
    // nothing, while "If" finds the first row.
    const auto found = index.find(name);
    return found == index.end() ? nullptr : found->second;
}

const CommandRow& PluginCommandRow() {
    // Every plug-in name maps to this one row, so a plug-in call is known by this row's kind or
    // address, not by its empty name.
    return kPluginRow;
}

std::size_t CommandLookup::TextHash::operator()(std::string_view text) const {
    // Hashing as string_view, together with is_transparent and std::equal_to<>, lets find take a
    // string_view without building a std::string.
    return std::hash<std::string_view>{}(text);
}

bool IsFamilyBuilt(CommandFamily family) {
    // A linear scan of kBuiltFamilies. The list currently holds all 21 families of the enum, so
    // this returns true for each of them.
    return std::find(std::begin(kBuiltFamilies), std::end(kBuiltFamilies), family) !=
           std::end(kBuiltFamilies);
}

CommandLookup::CommandLookup(std::span<const std::string> plugin_commands)
    : plugins_(plugin_commands.begin(), plugin_commands.end()) {}

const CommandRow* CommandLookup::Find(std::string_view name) const {
    // Plug-in names are checked first. A plug-in named "Comment", for example, runs as a plug-in
    // and not as the table's row of that name.
    if (plugins_.find(name) != plugins_.end()) return &kPluginRow;
    return FindCommand(name);
}
