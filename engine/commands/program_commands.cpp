/*
 * Turns the three program-running statements into platform calls and writes each exit code back to
 * the script. Each branch fills a ProgramStart or RunAsRequest from its parameters and copies the
 * session's dialog window into it. It then stores the script's progress once and gives the
 * platform a callback that stores it again while the program runs. The exit code goes through
 * WriteExitCode to the optional result variable, and every branch continues with the next
 * statement.
 */
#include "program_commands.h"

#include <cstdint>
#include <string>

#include "command_parameters.h"

namespace {

constexpr BranchOutcome kContinue = BranchOutcome::kContinue;

// StoreProgress(PROGRESSTEXT, 0, 100, PROGRESS); PROGRESS that is no integer is a script error.
void StoreScriptProgress(RunContext& run) {
    const std::string text = run.store.Read("PROGRESSTEXT");
    // PROGRESS goes through IntegerOrScriptError, so text that is not an integer, such as "abc",
    // stops the statement with a script error. The display range is fixed at 0 to 100.
    const std::int32_t position = IntegerOrScriptError(run.store.Read("PROGRESS"));
    run.progress.StoreProgress(text, 0, 100, position);
}

// Defines the variable named as written (when the parameter is not empty) and assigns the code.
void WriteExitCode(RunContext& run, const Statement& statement, int number, std::int32_t code) {
    // An empty result parameter means no result was asked for, so the code is dropped. For
    // example, -1 with parameter 5 empty writes nothing.
    if (Parameter(run, statement, number).empty()) return;
    AssignAsWritten(run, statement, number, std::to_string(code));
}


BranchOutcome RunProgram(RunContext& run, const Statement& statement) {
    ProgramStart start;
    start.file = run.store.PathNormalise(Parameter(run, statement, 1));
    start.hidden = VariableStore::Truth(Parameter(run, statement, 2));
    start.parameters = run.store.PathNormalise(Parameter(run, statement, 3));
    start.wait = VariableStore::Truth(Parameter(run, statement, 4));
    start.wake_window = run.session.dialog_window;
    // This first store runs before the platform call, so the display is current and a bad PROGRESS
    // stops the statement before any program starts.
    StoreScriptProgress(run);
    // The lambda stores the progress again each time the platform calls it while it waits for the
    // program.
    const std::int32_t code = run.platform.RunProgram(run.progress, start, RedirectionGuard(run),
                                                      [&run] { StoreScriptProgress(run); });
    WriteExitCode(run, statement, 5, code);
    return kContinue;
}

BranchOutcome RunProgramAs(RunContext& run, const Statement& statement) {
    const auto text = [&run, &statement](int number) {
        return run.store.PathNormalise(Parameter(run, statement, number));
    };
    RunAsRequest request;
    request.program = text(1);
    request.working_folder = text(2);
    request.arguments = text(3);
    // The show mode is the raw parameter, not path-normalised like the other texts.
    request.show_mode = IntegerOrScriptError(Parameter(run, statement, 4));
    request.user = text(5);
    request.password = text(6);
    request.domain = text(7);
    request.wait = VariableStore::Truth(Parameter(run, statement, 9));
    request.environment = text(10);
    request.wake_window = run.session.dialog_window;
    StoreScriptProgress(run);
    const std::int32_t code = run.platform.RunProgramAs(
        run.progress, request, RedirectionGuard(run), [&run] { StoreScriptProgress(run); });
    // The result variable is parameter 8, between the domain and the wait flag, so parameter
    // numbers do not follow the order of the request fields.
    WriteExitCode(run, statement, 8, code);
    return kContinue;
}

BranchOutcome RunLightModeSetup(RunContext& run, const Statement& statement) {
    ProgramStart start;
    start.file = run.store.PathNormalise(Parameter(run, statement, 1));
    // Parameter 2 is the result variable here, so no hide flag is read and start.hidden keeps its
    // default.
    start.parameters = run.store.PathNormalise(Parameter(run, statement, 3));
    start.wait = VariableStore::Truth(Parameter(run, statement, 4));
    start.wake_window = run.session.dialog_window;
    StoreScriptProgress(run);
    const std::int32_t code = run.platform.RunLightModeSetup(
        run.progress, start, RedirectionGuard(run), [&run] { StoreScriptProgress(run); });
    WriteExitCode(run, statement, 2, code);
    return kContinue;
}

}  // namespace

// Pairs each command name with the branch that runs it.
std::vector<NamedBranch> ProgramCommandBranches() {
    return {{"Run Program", RunProgram},
            {"Run Program As", RunProgramAs},
            {"Run Light Mode Setup", RunLightModeSetup}};
}
