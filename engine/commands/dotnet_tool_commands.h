#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "command_branches.h"

// The .NET tool commands, which act at once: each runs its tool of .NET 1.1
// ("Microsoft.NET\Framework\v1.1.4322\" in the Windows folder) and then that of .NET 2.0
// ("Microsoft.NET\Framework\v2.0.50727\"), hidden, one after the other, each waited for while
// window messages are dispatched, under the redirection guard of the platform mode. Exit codes
// are not looked at; a tool that cannot be started (no such framework) is passed over and the
// run goes on. A is parameter 1 expanded:
// - "Generate Native Images" (1 assembly): ngen.exe with "A" (quoted) for 1.1, with
//   install "A" for 2.0;
// - "Run .NET Installer Class" (1 assembly, 2 install): installutil.exe with M "A", where M is
//   empty when parameter 2 is true after path-normalising, else "/u";
// - "Register Assembly" (1 assembly): regasm.exe with "A" /silent.
std::vector<NamedBranch> DotNetToolCommandBranches();

// One tool run: the program below the Windows folder and its arguments.
struct DotNetToolRun {
    std::string program;
    std::string arguments;
    bool operator==(const DotNetToolRun&) const = default;
};

// The two runs of a .NET tool command (1.1, then 2.0) for the assembly and, for "Run .NET
// Installer Class", the install choice; none for any other command.
std::vector<DotNetToolRun> DotNetToolRuns(std::string_view command, const std::string& assembly,
                                          bool install);
