#include "process_commands.h"

#include <string>

#include "ascii_case.h"
#include "command_parameters.h"
#include "path_parts.h"
#include "program_access.h"
#include "source_tags.h"

namespace {

constexpr BranchOutcome kContinue = BranchOutcome::kContinue;

// Terminate Program's number of passes over the window list.
constexpr int kTerminatePasses = 10;

// Defines the variable named as written and assigns the value.
void WriteResult(RunContext& run, const Statement& statement, int number,
                 std::string_view value) {
    const std::string& name = Parameter(run, statement, number);
    const std::string tag = ActionTag(statement.Command);
    run.store.Define(name, tag);
    run.store.Assign(name, std::string(value), tag);
}

BranchOutcome CheckProcess(RunContext& run, const Statement& statement) {
    const std::string name = run.store.Expand(Parameter(run, statement, 1));
    bool running = false;
    for (const std::string& executable : run.programs.ProcessExecutables()) {
        if (EqualsIgnoringAsciiCase(FileNameOf(executable), name)) {
            running = true;
            break;
        }
    }
    WriteResult(run, statement, 2, running ? "TRUE" : "FALSE");
    return kContinue;
}

bool Matches(const TopLevelWindow& window, const std::string& title,
             const std::string& class_text) {
    return !window.own_process && window.class_name.find(class_text) != std::string::npos &&
           window.text.find(title) != std::string::npos;
}

BranchOutcome TerminateProgram(RunContext& run, const Statement& statement) {
    const std::string title = run.store.PathNormalise(Parameter(run, statement, 1));
    const std::string class_text = run.store.PathNormalise(Parameter(run, statement, 2));
    if (title.empty() && class_text.empty()) return kContinue;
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
    WriteResult(run, statement, 3, ServiceStateWord(run.programs.ServiceState(computer, name)));
    return kContinue;
}

}  // namespace

std::string_view ServiceStateWord(std::optional<std::uint32_t> state) {
    // Indexed by dwCurrentState; 0 is no state of a service.
    constexpr std::string_view kWords[] = {"NOTINSTALLED",     "STOPPED",       "STARTING",
                                           "STOPPING",         "RUNNING",       "CONTINUE_PENDING",
                                           "PAUSE_PENDING",    "PAUSED"};
    if (!state || *state >= std::size(kWords)) return kWords[0];
    return kWords[*state];
}

std::vector<NamedBranch> ProcessCommandBranches() {
    return {
        {"Check Process", CheckProcess},
        {"Terminate Program", TerminateProgram},
        {"Check Service", CheckService},
    };
}
