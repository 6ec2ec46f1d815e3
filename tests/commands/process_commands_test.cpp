// Check Process, Terminate Program and Check Service through the real runner on compiled
// listings, over the fixture's processes, windows and services in memory. The real system
// under Wine: process_commands_windows_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "process_commands.h"
#include "runner_fixture.h"

namespace {

using runnertest::RunFixture;
using runnertest::ScriptErrors;

const std::vector<std::string> kNoErrors;

TEST(CheckProcess, ComparesTheFileNamePartIgnoringAsciiCase) {
    struct Case {
        const char* what;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"same name", "qorprobe.exe", "TRUE"},
        {"other letter case", "QORPROBE.EXE", "TRUE"},
        {"name of a snapshot path", "Tool.exe", "TRUE"},
        {"full path never matches", "C:\\bin\\qorprobe.exe", "FALSE"},
        {"part of a name", "probe.exe", "FALSE"},
        {"expanded", "$EXE$", "TRUE"},
        {"empty", "", "FALSE"},
        // Only A to Z: the code page's case of 0xE9 and 0xC9 is not applied.
        {"no case beyond ASCII", "caf\xC9.exe", "FALSE"},
    };
    for (const Case& c : cases) {
        RunFixture fixture;
        fixture.programs.executables = {"[System Process]", "qorprobe.exe",
                                        "C:\\Programs\\tool.exe", "caf\xE9.exe"};
        ASSERT_TRUE(fixture.Run(std::string("Set Variable | EXE | QorProbe.exe\n") +
                                "Check Process | " + c.name + " | RES"))
            << c.what;
        EXPECT_EQ(ScriptErrors(fixture), kNoErrors) << c.what;
        EXPECT_EQ(fixture.Value("RES"), c.expected) << c.what;
    }
}

TEST(CheckProcess, NoSnapshotIsFalse) {
    RunFixture fixture;
    ASSERT_TRUE(fixture.Run("Check Process | qorprobe.exe | RES"));
    EXPECT_EQ(fixture.Value("RES"), "FALSE");
}

TEST(CheckService, GivesTheWordOfEachStateAndNotInstalledOtherwise) {
    struct Case {
        std::optional<std::uint32_t> state;
        const char* word;
    };
    const Case cases[] = {
        {std::nullopt, "NOTINSTALLED"}, {1, "STOPPED"},        {2, "STARTING"},
        {3, "STOPPING"},                {4, "RUNNING"},        {5, "CONTINUE_PENDING"},
        {6, "PAUSE_PENDING"},           {7, "PAUSED"},         {0, "NOTINSTALLED"},
        {8, "NOTINSTALLED"},            {0xFFFFFFFFu, "NOTINSTALLED"},
    };
    for (const Case& c : cases) {
        RunFixture fixture;
        if (c.state) fixture.programs.services["|QorService"] = *c.state;
        ASSERT_TRUE(fixture.Run("Check Service | QorService |  | RES"));
        EXPECT_EQ(ScriptErrors(fixture), kNoErrors) << c.word;
        EXPECT_EQ(fixture.Value("RES"), c.word) << (c.state ? *c.state : 99);
    }
}

TEST(CheckService, NamesAreExpandedOnlyAndTheComputerIsPassedOn) {
    RunFixture fixture;
    fixture.programs.services["\\\\HOST|A\\\\B"] = 4;
    ASSERT_TRUE(fixture.Run("Set Variable | NAME | A\\\\B\n"
                            "Check Service | $NAME$ | \\\\HOST | RES"));
    EXPECT_EQ(fixture.programs.service_queries, std::vector<std::string>{"\\\\HOST|A\\\\B"});
    EXPECT_EQ(fixture.Value("RES"), "RUNNING");
}

TopLevelWindow Window(std::uintptr_t handle, const char* class_name, const char* text,
                      bool own = false) {
    return {handle, class_name, text, own};
}

TEST(TerminateProgram, PostsToTheFirstMatchInEachOfTenPasses) {
    struct Case {
        const char* what;
        const char* title;
        const char* class_text;
        std::vector<std::uintptr_t> closing;  // windows that close when asked
        std::vector<std::uintptr_t> closed;
    };
    const std::vector<std::uintptr_t> ten_of_2(10, 2);
    const Case cases[] = {
        {"both texts empty: nothing", "", "", {1, 2, 3, 4}, {}},
        {"class text only, the window stays: ten times", "", "QorTest", {}, ten_of_2},
        {"class text only, windows close: one per pass", "", "QorTest", {2, 4}, {2, 4}},
        {"title and class both needed", "Demo", "QorTest", {2, 4}, {4}},
        {"substring of the title", "em", "", {}, std::vector<std::uintptr_t>(10, 4)},
        {"case-sensitive", "demo", "", {}, {}},
        {"the engine's own window stays", "Setup", "", {1, 3}, {3}},
        {"no match", "", "Other", {}, {}},
    };
    for (const Case& c : cases) {
        RunFixture fixture;
        fixture.programs.windows = {Window(1, "QorWizard", "Demo Setup", true),
                                    Window(2, "QorTestWindow", "Probe"),
                                    Window(3, "Edit", "Setup of something"),
                                    Window(4, "QorTestWindow", "Demo")};
        fixture.programs.closing = {c.closing.begin(), c.closing.end()};
        ASSERT_TRUE(fixture.Run(std::string("Terminate Program | ") + c.title + " | " +
                                c.class_text))
            << c.what;
        EXPECT_EQ(ScriptErrors(fixture), kNoErrors) << c.what;
        EXPECT_EQ(fixture.programs.closed, c.closed) << c.what;
    }
}

TEST(TerminateProgram, BothTextsEmptyAfterExpansionWalkNoWindows) {
    RunFixture fixture;
    fixture.programs.windows = {Window(2, "QorTestWindow", "Probe")};
    ASSERT_TRUE(fixture.Run("Set Variable | NONE | \nTerminate Program | $NONE$ | "));
    EXPECT_EQ(fixture.programs.window_walks, 0);
    EXPECT_TRUE(fixture.programs.closed.empty());
}

}  // namespace
