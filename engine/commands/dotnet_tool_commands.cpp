#include "dotnet_tool_commands.h"

#include <memory>

#include "command_parameters.h"
#include "program_access.h"
#include "system_facts.h"

namespace {

// The framework folders below the Windows folder, in the order their tools run.
constexpr std::string_view kFrameworks[] = {
    "Microsoft.NET\\Framework\\v1.1.4322\\",
    "Microsoft.NET\\Framework\\v2.0.50727\\",
};

std::string Quoted(const std::string& text) {
    return '"' + text + '"';
}

// One command: its tool and the arguments of the 1.1 and the 2.0 run.
struct ToolCommand {
    std::string_view command;
    std::string_view tool;
    std::string (*arguments)(const std::string& assembly, bool install, int framework);
};

constexpr ToolCommand kToolCommands[] = {
    {"Generate Native Images", "ngen.exe",
     [](const std::string& assembly, bool, int framework) {
         return (framework == 0 ? std::string() : std::string("install ")) + Quoted(assembly);
     }},
    {"Run .NET Installer Class", "installutil.exe",
     [](const std::string& assembly, bool install, int) {
         return std::string(install ? "" : "/u") + " " + Quoted(assembly);
     }},
    {"Register Assembly", "regasm.exe",
     [](const std::string& assembly, bool, int) { return Quoted(assembly) + " /silent"; }},
};

BranchOutcome RunDotNetTools(RunContext& run, const Statement& statement) {
    const std::string assembly = run.store.Expand(Parameter(run, statement, 1));
    const bool install =
        VariableStore::Truth(run.store.PathNormalise(Parameter(run, statement, 2)));
    const std::unique_ptr<FileSystemScope> scope =
        run.platform.GuardRedirection(run.session.platform_mode);
    const std::string windows = run.system.WindowsFolder();
    for (const DotNetToolRun& tool : DotNetToolRuns(statement.Command, assembly, install)) {
        run.programs.RunHiddenAndWait(windows + tool.program, tool.arguments);
    }
    return BranchOutcome::kContinue;
}

}  // namespace

std::vector<DotNetToolRun> DotNetToolRuns(std::string_view command, const std::string& assembly,
                                          bool install) {
    std::vector<DotNetToolRun> runs;
    for (const ToolCommand& tool : kToolCommands) {
        if (tool.command != command) continue;
        for (int framework = 0; framework < 2; ++framework) {
            runs.push_back({std::string(kFrameworks[framework]) + std::string(tool.tool),
                            tool.arguments(assembly, install, framework)});
        }
    }
    return runs;
}

std::vector<NamedBranch> DotNetToolCommandBranches() {
    std::vector<NamedBranch> branches;
    for (const ToolCommand& tool : kToolCommands) {
        branches.push_back({tool.command, RunDotNetTools});
    }
    return branches;
}
