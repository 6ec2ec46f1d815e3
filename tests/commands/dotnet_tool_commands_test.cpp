// The .NET tool commands through the real runner on compiled listings, over the fixture's
// programs: which tools run, in which order, with which arguments, under the redirection guard;
// a tool that cannot be started is passed over and the run goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner_fixture.h"

namespace {

using runnertest::RunFixture;
using runnertest::ScriptErrors;

// These are the folders of the two Framework versions; the fixture records each tool run under
// these prefixes.
const std::string kV1 = "C:\\windows\\Microsoft.NET\\Framework\\v1.1.4322\\";
const std::string kV2 = "C:\\windows\\Microsoft.NET\\Framework\\v2.0.50727\\";

// One statement and the tool runs it must cause, each written as program and arguments joined by a
// bar.
struct ToolCase {
    const char* name;
    const char* statement;
    std::vector<std::string> runs;  // "program|arguments"
};

// Each statement runs its tool for 1.1 and then for 2.0. A path with blanks is quoted, ngen gets
// install only for 2.0, installutil gets /u when the second field is false, and regasm gets
// /silent after the path.
TEST(DotNetToolCommands, RunTheToolOfEachFrameworkInTurn) {
    const ToolCase cases[] = {
        {"Generate Native Images: a path with blanks, quoted; 2.0 installs",
         "Generate Native Images | C:\\a b\\x.dll",
         {kV1 + "ngen.exe|\"C:\\a b\\x.dll\"", kV2 + "ngen.exe|install \"C:\\a b\\x.dll\""}},
        {"Generate Native Images: the path expanded",
         "Generate Native Images | $LIB$x.dll",
         {kV1 + "ngen.exe|\"C:\\Lib\\x.dll\"", kV2 + "ngen.exe|install \"C:\\Lib\\x.dll\""}},
        {"Run .NET Installer Class: installing",
         "Run .NET Installer Class | A | TRUE",
         {kV1 + "installutil.exe| \"A\"", kV2 + "installutil.exe| \"A\""}},
        {"Run .NET Installer Class: install through a variable",
         "Run .NET Installer Class | A | $YES$",
         {kV1 + "installutil.exe| \"A\"", kV2 + "installutil.exe| \"A\""}},
        {"Run .NET Installer Class: uninstalling",
         "Run .NET Installer Class | A | FALSE",
         {kV1 + "installutil.exe|/u \"A\"", kV2 + "installutil.exe|/u \"A\""}},
        {"Register Assembly", "Register Assembly | A",
         {kV1 + "regasm.exe|\"A\" /silent", kV2 + "regasm.exe|\"A\" /silent"}},
    };
    for (const ToolCase& c : cases) {
        RunFixture f;
        // All six tools are made startable, listed out of order, so the order of the runs must
        // come from the command and not from this list.
        f.programs.startable = {kV1 + "ngen.exe",        kV2 + "ngen.exe",   kV1 + "regasm.exe",
                                kV2 + "installutil.exe", kV1 + "installutil.exe",
                                kV2 + "regasm.exe"};
        // LIB and YES are set first so that the cases can check expansion of the path and of the
        // install flag.
        ASSERT_TRUE(f.Run(std::string("Set Variable | LIB | C:\\Lib\\\n"
                                      "Set Variable | YES | TRUE\n") +
                          c.statement + "\n"))
            << c.name;
        EXPECT_EQ(ScriptErrors(f), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(f.programs.tool_runs, c.runs) << c.name;
        // Each of the two runs saw exactly one guard held, and after the run none is held any
        // more.
        EXPECT_EQ(f.programs.guards_by_tool_run, (std::vector<int>{1, 1}))
            << c.name << ": each run under the redirection guard";
        EXPECT_EQ(f.platform.guards_held, 0) << c.name;
    }
}

// With nothing startable and no Windows folder, each command still attempts both runs, reports no
// error and lets the next statement run.
TEST(DotNetToolCommands, ToolsThatCannotBeStartedArePassedOver) {
    for (const char* statement : {"Generate Native Images | x.dll", "Register Assembly | ",
                                  "Run .NET Installer Class | x.dll | FALSE"}) {
        RunFixture f;
        f.system.windows_folder.clear();  // no Windows folder either
        ASSERT_TRUE(f.Run(std::string(statement) + "\nSet Variable | AFTER | ran\n"));
        EXPECT_EQ(ScriptErrors(f), std::vector<std::string>{}) << statement;
        // Two attempts are recorded even though neither program could start.
        EXPECT_EQ(f.programs.tool_runs.size(), 2u) << statement;
        EXPECT_EQ(f.Value("AFTER"), "ran") << statement;
    }
}

}  // namespace
