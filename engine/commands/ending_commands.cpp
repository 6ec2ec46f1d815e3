#include "ending_commands.h"

#include <optional>

#include "braced_guid.h"
#include "command_parameters.h"
#include "integer_text.h"

namespace {

constexpr BranchOutcome kEndRun = BranchOutcome::kEndRun;

BranchOutcome TerminateInstall(RunContext&, const Statement&) {
    return kEndRun;
}

BranchOutcome TerminateWithExitCode(RunContext& run, const Statement& statement) {
    const std::string code = run.store.Expand(Parameter(run, statement, 1));
    run.session.exit_code = ParseIntegerText(code).value_or(0);
    return kEndRun;
}

BranchOutcome RebootComputer(RunContext& run, const Statement&) {
    run.platform.RestartComputer();
    return kEndRun;
}

BranchOutcome RebootAndResume(RunContext& run, const Statement&) {
    const std::optional<std::string> name = ResumeValueName(run.script.ProductCode);
    if (name) {
        const bool all_users = VariableStore::Truth(run.store.ReadOrEmpty("ALLUSERS"));
        const std::string command =
            ResumeCommand(run.session.resume_program, run.store.ReadOrEmpty("CMDLINE"));
        run.platform.WriteRunValue(all_users, *name, command);
    }
    run.platform.RestartComputer();
    return kEndRun;
}

}  // namespace

std::string ResumeCommand(std::string_view program, std::string_view command_line) {
    std::string command = "\"";
    for (const char c : program) {
        if (c != '"') command += c;
    }
    command += '"';
    if (!command_line.empty()) {
        command += ' ';
        command += command_line;
    }
    return command;
}

std::vector<NamedBranch> EndingCommandBranches() {
    return {
        {"Terminate Install", TerminateInstall},
        {"Terminate with Exit Code", TerminateWithExitCode},
        {"Reboot Computer", RebootComputer},
        {"Reboot and Resume", RebootAndResume},
    };
}
