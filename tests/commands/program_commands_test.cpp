// Run Program, Run Program As and Run Light Mode Setup through the real runner on compiled listings, over the fixture's recording
// platform: what is started, the worker's guard, the progress stored while waiting and the exit
// code written. The real programs under Wine: run_program_windows_test.cpp,
// run_program_as_windows_test.cpp and light_mode_setup_test.cpp.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runner_fixture.h"

namespace {

using runnertest::RunFixture;
using runnertest::ScriptErrors;

const std::vector<std::string> kNoErrors;

// Each case runs "Set Variable | DIR | C:\Tools" first, then one Run Program statement whose
// fields are file, hidden, parameters, wait and result variable. The recording platform answers
// with the case's exit code. In the first case the listing text "$DIR$\\tool.exe" expands to
// "C:\Tools\\tool.exe", and the doubled backslash is expected to reach the start as one:
// "C:\Tools\tool.exe".
TEST(RunProgram, StartsTheNormalisedProgramAndWritesItsExitCode) {
    struct Case {
        const char* what;
        const char* statement;
        std::int32_t exit_code;
        const char* file;
        const char* parameters;
        bool hidden;
        bool wait;
        // std::nullopt means the statement names no result variable, so RES must stay unset rather
        // than hold the code.
        std::optional<std::string> result;
    };
    const Case cases[] = {
        {"waited for", "Run Program | $DIR$\\\\tool.exe | FALSE | /x $DIR$\\\\a | TRUE | RES", 7,
         "C:\\Tools\\tool.exe", "/x C:\\Tools\\a", false, true, "7"},
        {"hidden, not waited for", "Run Program | C:\\t.exe | TRUE |  | FALSE | RES", 259,
         "C:\\t.exe", "", true, false, "259"},
        {"-1 is true", "Run Program | C:\\t.exe | -1 |  | -1 | RES", -1, "C:\\t.exe", "", true,
         true, "-1"},
        {"large codes as signed text", "Run Program | C:\\t.exe | no |  | yes | RES",
         static_cast<std::int32_t>(0xC0000005u), "C:\\t.exe", "", false, false, "-1073741819"},
        {"no result variable", "Run Program | C:\\t.exe | FALSE |  | TRUE |", 3, "C:\\t.exe", "",
         false, true, std::nullopt},
    };
    for (const Case& c : cases) {
        RunFixture fixture;
        // The recording platform hands out these codes in order to the program starts it sees.
        // Each case starts exactly one program, so one entry is enough.
        fixture.platform.exit_codes = {c.exit_code};
        ASSERT_TRUE(fixture.Run(std::string("Set Variable | DIR | C:\\Tools\n") + c.statement))
            << c.what;
        EXPECT_EQ(ScriptErrors(fixture), kNoErrors) << c.what;
        // ASSERT rather than EXPECT, so that an empty list stops the case before program_starts[0]
        // is read.
        ASSERT_EQ(fixture.platform.program_starts.size(), 1u) << c.what;
        const ProgramStart& start = fixture.platform.program_starts[0];
        EXPECT_EQ(start.file, c.file) << c.what;
        EXPECT_EQ(start.parameters, c.parameters) << c.what;
        EXPECT_EQ(start.hidden, c.hidden) << c.what;
        EXPECT_EQ(start.wait, c.wait) << c.what;
        EXPECT_EQ(fixture.Value("RES"), c.result) << c.what;
    }
}

// One start is expected to happen while one guard is held. The guard's last recorded mode follows
// the third Set 64 Bit Mode parameter. The progress store must show the script's PROGRESSTEXT and
// PROGRESS with a maximum of 100.
TEST(RunProgram, TheWorkerHoldsTheGuardAndTheDisplayGetsTheScriptProgress) {
    RunFixture fixture;
    ASSERT_TRUE(
        fixture.Run("Set Variable | PROGRESSTEXT | Installing the runtime\n"
                    "Set Variable | PROGRESS | 40\n"
                    "Set 64 Bit Mode | FALSE | FALSE | TRUE\n"
                    "Run Program | C:\\t.exe | FALSE |  | TRUE | RES"));
    EXPECT_EQ(ScriptErrors(fixture), kNoErrors);
    EXPECT_EQ(fixture.platform.guards_held_by_program_starts, std::vector<int>{1});
    // back() takes the most recent mode, the one in force when Run Program ran after Set 64 Bit
    // Mode switched it to x64.
    EXPECT_EQ(fixture.platform.guard_modes.back(), "x64");
    const ProgressRecord record = fixture.progress.ReadProgress();
    EXPECT_EQ(record.text, "Installing the runtime");
    EXPECT_EQ(record.position, 40);
    EXPECT_EQ(record.maximum, 100);
}

// PROGRESS is read before the program starts: a value that is no integer ends the run before
// anything is started. One that becomes no integer while the program runs ends it afterwards.
TEST(RunProgram, ProgressThatIsNoIntegerIsAScriptError) {
    {
        RunFixture fixture;
        ASSERT_TRUE(
            fixture.Run("Set Variable | PROGRESS | x\n"
                        "Run Program | C:\\t.exe | FALSE |  | TRUE | RES\n"
                        "Set Variable | AFTER | 1"));
        EXPECT_EQ(ScriptErrors(fixture),
                  std::vector<std::string>{"Line 2: 'x' is not a valid integer value"});
        EXPECT_TRUE(fixture.platform.program_starts.empty());
        EXPECT_EQ(fixture.Value("AFTER"), std::nullopt);
    }
    {
        RunFixture fixture;
        // This callback runs while the fake program is running. It replaces PROGRESS with "y", so
        // the reading after the program ends fails: the start is recorded, but neither RES nor
        // AFTER gets written.
        fixture.platform.while_running = [&fixture] {
            fixture.store.Assign("PROGRESS", "y", "test");
        };
        ASSERT_TRUE(
            fixture.Run("Run Program | C:\\t.exe | FALSE |  | TRUE | RES\n"
                        "Set Variable | AFTER | 1"));
        EXPECT_EQ(ScriptErrors(fixture),
                  std::vector<std::string>{"Line 1: 'y' is not a valid integer value"});
        EXPECT_EQ(fixture.platform.program_starts.size(), 1u);
        EXPECT_EQ(fixture.Value("RES"), std::nullopt);
        EXPECT_EQ(fixture.Value("AFTER"), std::nullopt);
    }
}

// The ten fields, in order, are program, working folder, arguments, show mode, user, password,
// domain, result variable, wait and environment. $DIR$ is expanded in the program, folder,
// arguments and environment, and the exit code -3 is written as "-3".
TEST(RunProgramAs, ReadsItsTenParametersAndWritesTheCode) {
    RunFixture fixture;
    fixture.platform.exit_codes = {-3};
    ASSERT_TRUE(
        fixture.Run("Set Variable | DIR | C:\\Tools\n"
                    "Set 64 Bit Mode | FALSE | FALSE | TRUE\n"
                    "Run Program As | $DIR$\\t.exe | $DIR$\\work | -x $DIR$ | 3 | ann | pw | "
                    "HOME | RES | TRUE | A=$DIR$"));
    EXPECT_EQ(ScriptErrors(fixture), kNoErrors);
    ASSERT_EQ(fixture.platform.run_as_requests.size(), 1u);
    const RunAsRequest& request = fixture.platform.run_as_requests[0];
    EXPECT_EQ(request.program, "C:\\Tools\\t.exe");
    EXPECT_EQ(request.working_folder, "C:\\Tools\\work");
    EXPECT_EQ(request.arguments, "-x C:\\Tools");
    EXPECT_EQ(request.show_mode, 3);
    EXPECT_EQ(request.user, "ann");
    EXPECT_EQ(request.password, "pw");
    EXPECT_EQ(request.domain, "HOME");
    EXPECT_TRUE(request.wait);
    EXPECT_EQ(request.environment, "A=C:\\Tools");
    EXPECT_EQ(fixture.platform.guards_held_by_program_starts, std::vector<int>{1});
    EXPECT_EQ(fixture.platform.guard_modes.back(), "x64");
    EXPECT_EQ(fixture.Value("RES"), "-3");
}

// The show-mode index is the raw parameter as an integer: a variable reference is no integer.
TEST(RunProgramAs, ShowModeThatIsNoIntegerIsAScriptErrorBeforeTheStart) {
    RunFixture fixture;
    ASSERT_TRUE(
        fixture.Run("Set Variable | SHOW | 1\n"
                    "Run Program As | C:\\t.exe |  |  | $SHOW$ |  |  |  | RES | TRUE |\n"
                    "Set Variable | AFTER | 1"));
    EXPECT_EQ(ScriptErrors(fixture),
              std::vector<std::string>{"Line 2: '$SHOW$' is not a valid integer value"});
    EXPECT_TRUE(fixture.platform.run_as_requests.empty());
    EXPECT_EQ(fixture.Value("AFTER"), std::nullopt);
}

// The fields are file, result variable, parameters and wait. Every case expects the same file and
// parameters after $DIR$ expansion and a start that is not hidden. Only the wait flag, the exit
// code and whether RES is written differ.
TEST(RunLightModeSetup, StartsTheFileShownAndWritesTheCode) {
    struct Case {
        const char* what;
        const char* statement;
        std::int32_t exit_code;
        bool wait;
        std::optional<std::string> result;
    };
    const Case cases[] = {
        {"waited for", "Run Light Mode Setup | $DIR$\\sub.exe | RES | /s $DIR$ | TRUE", 5, true,
         "5"},
        {"not built", "Run Light Mode Setup | $DIR$\\sub.exe | RES | /s $DIR$ | FALSE", -1, false,
         "-1"},
        {"no result variable", "Run Light Mode Setup | $DIR$\\sub.exe |  | /s $DIR$ | TRUE", 5,
         true, std::nullopt},
    };
    for (const Case& c : cases) {
        RunFixture fixture;
        fixture.platform.exit_codes = {c.exit_code};
        ASSERT_TRUE(fixture.Run(std::string("Set Variable | DIR | C:\\Tools\n") + c.statement))
            << c.what;
        EXPECT_EQ(ScriptErrors(fixture), kNoErrors) << c.what;
        // Light-mode starts are recorded in their own list, separate from program_starts.
        ASSERT_EQ(fixture.platform.light_mode_starts.size(), 1u) << c.what;
        const ProgramStart& start = fixture.platform.light_mode_starts[0];
        EXPECT_EQ(start.file, "C:\\Tools\\sub.exe") << c.what;
        EXPECT_EQ(start.parameters, "/s C:\\Tools") << c.what;
        EXPECT_FALSE(start.hidden) << c.what;
        EXPECT_EQ(start.wait, c.wait) << c.what;
        EXPECT_EQ(fixture.Value("RES"), c.result) << c.what;
    }
}

}  // namespace
