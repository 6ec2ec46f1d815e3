/*
 * Implements the library, process, window and service commands as branches that read their
 * parameters, ask the run's ProgramAccess and assign a result word. The branch table maps Control
 * Service and Install Service to RecordChange instead. Register Library holds the redirection and
 * registry-view guards until it returns, so normalising the path and the registration both run
 * under the session's platform mode.
 */
#include "process_commands.h"

#include <string>
#include <string_view>

#include "ascii_case.h"
#include "command_parameters.h"
#include "install_record_commands.h"
#include "path_parts.h"
#include "program_access.h"
#include "registry_access.h"
#include "runner_platform.h"

namespace {

constexpr BranchOutcome kContinue = BranchOutcome::kContinue;

// Terminate Program's number of passes over the window list.
constexpr int kTerminatePasses = 10;

// The way Register Library registers a file: by its extension, ignoring the case of A to Z.
LibraryKind LibraryKindOf(std::string_view path) {
    // Only the last extension counts: "lib.tlb.dll" is registered through its entry points.
    const std::string_view extension = ExtensionOf(path);
    if (EqualsIgnoringAsciiCase(extension, ".TLB")) return LibraryKind::kTypeLibrary;
    if (EqualsIgnoringAsciiCase(extension, ".EXE")) return LibraryKind::kServerProgram;
    return LibraryKind::kEntryPoints;
}

BranchOutcome RegisterLibrary(RunContext& run, const Statement& statement) {
    const auto redirection = run.platform.GuardRedirection(run.session.platform_mode);
    const auto view = run.registry.GuardView(run.session.platform_mode);
    const std::string path = run.store.PathNormalise(Parameter(run, statement, 1));
    const bool install = VariableStore::Truth(Parameter(run, statement, 2));
    // An empty path names no library; it is not handed to the system's library search.
    const bool done =
        !path.empty() && run.programs.RegisterLibrary(LibraryKindOf(path), path, install);
    // The result is assigned only when a variable is named, but the registration is attempted
    // either way.
    if (!Parameter(run, statement, 3).empty()) {
        AssignAsWritten(run, statement, 3, done ? "TRUE" : "FALSE");
    }
    return kContinue;
}

BranchOutcome CheckProcess(RunContext& run, const Statement& statement) {
    const std::string name = run.store.Expand(Parameter(run, statement, 1));
    bool running = false;
    for (const std::string& executable : run.programs.ProcessExecutables()) {
        // The whole expanded name is compared only with each executable's file-name part, so
        // snapshots that give full paths still match; the first match ends the search.
        if (EqualsIgnoringAsciiCase(FileNameOf(executable), name)) {
            running = true;
            break;
        }
    }
    AssignAsWritten(run, statement, 2, running ? "TRUE" : "FALSE");
    return kContinue;
}

bool Matches(const TopLevelWindow& window, const std::string& title,
             const std::string& class_text) {
    // Both texts are substring tests, so an empty one matches every window; a window of the
    // engine's own process never matches.
    return !window.own_process && window.class_name.find(class_text) != std::string::npos &&
           window.text.find(title) != std::string::npos;
}

BranchOutcome TerminateProgram(RunContext& run, const Statement& statement) {
    const std::string title = run.store.PathNormalise(Parameter(run, statement, 1));
    const std::string class_text = run.store.PathNormalise(Parameter(run, statement, 2));
    if (title.empty() && class_text.empty()) return kContinue;
    // Each pass re-reads the window list and posts to at most its first match, so at most ten
    // posts are made, one window possibly several times, with no waiting between passes.
    for (int pass = 0; pass < kTerminatePasses; ++pass) {
        for (const TopLevelWindow& window : run.programs.TopLevelWindows()) {
            if (!Matches(window, title, class_text)) continue;
            run.programs.PostCancelAndClose(window.handle);
            break;
        }
    }
    return kContinue;
}

BranchOutcome CheckService(RunContext& run, const Statement& statement) {
    const std::string name = run.store.Expand(Parameter(run, statement, 1));
    const std::string computer = run.store.Expand(Parameter(run, statement, 2));
    AssignAsWritten(run, statement, 3, ServiceStateWord(run.programs.ServiceState(computer, name)));
    return kContinue;
}

}  // namespace

std::string_view ServiceStateWord(std::optional<std::uint32_t> state) {
    // Indexed by dwCurrentState; 0 is no state of a service.
    constexpr std::string_view kWords[] = {"NOTINSTALLED",     "STOPPED",       "STARTING",
                                           "STOPPING",         "RUNNING",       "CONTINUE_PENDING",
                                           "PAUSE_PENDING",    "PAUSED"};
    // A missing state, and any number past 7, give NOTINSTALLED, the word at index 0.
    if (!state || *state >= std::size(kWords)) return kWords[0];
    return kWords[*state];
}

std::vector<NamedBranch> ProcessCommandBranches() {
    return {
        {"Register Library", RegisterLibrary},   {"Check Process", CheckProcess},
        {"Terminate Program", TerminateProgram}, {"Check Service", CheckService},
        {"Control Service", RecordChange},       {"Install Service", RecordChange},
    };
}
