// Register Library, Check Process, Terminate Program, Check Service and the queued Control
// Service and Install Service through the real runner on compiled listings, over the fixture's
// libraries, processes, windows and services in memory. The real system under Wine:
// process_commands_windows_test.cpp, library_registration_windows_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "process_commands.h"
#include "runner_fixture.h"

namespace {

using runnertest::Pairs;
using runnertest::RecordedProperties;
using runnertest::RunFixture;
using runnertest::ScriptErrors;

const std::vector<std::string> kNoErrors;

TEST(RegisterLibrary, TheExtensionChoosesTheWayAndParameterTwoTheDirection) {
    struct Case {
        const char* what;
        const char* statement;
        const char* registration;  // what the system is asked
        const char* result;
    };
    const Case cases[] = {
        {"type library, any letter case", "Register Library | C:\\Lib\\Probe.Tlb | TRUE | R",
         "type|C:\\Lib\\Probe.Tlb|1", "TRUE"},
        {"program in a folder with blanks",
         "Register Library | C:\\My Tools\\reg probe.EXE | -1 | R",
         "program|C:\\My Tools\\reg probe.EXE|1", "TRUE"},
        {"library entry points", "Register Library | $DIR$probe.dll | true | R",
         "entry|C:\\Lib\\probe.dll|1", "TRUE"},
        {"unregister: any other text", "Register Library | C:\\Lib\\probe.dll | yes | R",
         "entry|C:\\Lib\\probe.dll|0", "TRUE"},
        {"unregister: empty", "Register Library | C:\\Lib\\x.tlb |  | R", "type|C:\\Lib\\x.tlb|0",
         "TRUE"},
        {"a dot in the folder only", "Register Library | C:\\a.exe\\probe | TRUE | R",
         "entry|C:\\a.exe\\probe|1", "TRUE"},
        {"a control file", "Register Library | C:\\Lib\\grid.ocx | TRUE | R",
         "entry|C:\\Lib\\grid.ocx|1", "TRUE"},
        {"a failure", "Register Library | C:\\Lib\\fail.dll | TRUE | R",
         "entry|C:\\Lib\\fail.dll|1", "FALSE"},
    };
    for (const Case& c : cases) {
        RunFixture fixture;
        fixture.programs.registering = {"C:\\Lib\\Probe.Tlb", "C:\\My Tools\\reg probe.EXE",
                                        "C:\\Lib\\probe.dll", "C:\\Lib\\x.tlb",
                                        "C:\\a.exe\\probe",   "C:\\Lib\\grid.ocx"};
        ASSERT_TRUE(fixture.Run(std::string("Set Variable | DIR | C:\\Lib\\\n") + c.statement))
            << c.what;
        EXPECT_EQ(ScriptErrors(fixture), kNoErrors) << c.what;
        EXPECT_EQ(fixture.programs.registrations, std::vector<std::string>{c.registration})
            << c.what;
        EXPECT_EQ(fixture.Value("R"), c.result) << c.what;
    }
}

TEST(RegisterLibrary, HoldsBothGuardsOfThePlatformMode) {
    RunFixture fixture;
    ASSERT_TRUE(fixture.Run("Set 64 Bit Mode | FALSE | FALSE | TRUE\n"
                            "Register Library | C:\\Lib\\probe.dll | TRUE | R"));
    EXPECT_EQ(fixture.programs.guards_by_registration, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(fixture.platform.guard_modes.back(), "x64");
    EXPECT_EQ(fixture.registry.view_modes.back(), "x64");
    EXPECT_EQ(fixture.platform.guards_held, 0);
    EXPECT_EQ(fixture.registry.views_held, 0);
}

TEST(RegisterLibrary, ResultVariableIsOptionalAndAnEmptyPathIsFalse) {
    RunFixture fixture;
    fixture.programs.registering = {"C:\\Lib\\probe.dll"};
    ASSERT_TRUE(
        fixture.Run("Set Variable | NONE |\n"
                    "Register Library | C:\\Lib\\probe.dll | TRUE |\n"
                    "Register Library | $NONE$ | TRUE | EMPTY"));
    EXPECT_EQ(ScriptErrors(fixture), kNoErrors);
    EXPECT_EQ(fixture.programs.registrations,
              std::vector<std::string>{"entry|C:\\Lib\\probe.dll|1"});
    EXPECT_EQ(fixture.Value("EMPTY"), "FALSE");
}

// ---- Control Service and Install Service --------------------------------------------------

// Every listing of the queued commands ends with it: RecordedProperties gives what its session
// received.
constexpr char kApply[] = "Apply Changes | | RESULT | TRUE | FALSE\n";

constexpr char kInstallService[] =
    "[header 5E7F0002] [id {S2}] Install Service | p1 | p2 | p3 | p4 | p5 | p6 | p7 | p8 | p9 | "
    "p10 | p11 | p12 | p13 | p14 | p15\n";

TEST(ServiceRecords, RecordTheirParametersTranslatedWhileALanguageIsSelected) {
    const Pairs untranslated = {
        {"A5E7F0001", "TRUE"},  {"P5E7F0001_1", "QorService"}, {"P5E7F0001_2", "stop"},
        {"A5E7F0002", "TRUE"},  {"P5E7F0002_1", "p2"},         {"P5E7F0002_2", "p4"},
        {"P5E7F0002_3", "p5"},  {"P5E7F0002_4", "p9"},         {"P5E7F0002_5", "p10"},
        {"P5E7F0002_6", "p13"}, {"P5E7F0002_7", "p14"},        {"P5E7F0002_8", "p15"},
        {"P5E7F0002_9", "p6"},
    };
    Pairs translated = untranslated;
    translated[1].second = "Qor-Dienst";
    translated[5].second = "T1";
    translated[6].second = "T2";
    translated[7].second = "T4";
    translated[8].second = "T5";
    translated[12].second = "T3 C:\\Dienst\\";
    translated.emplace_back("ProductLanguage", "1031");  // Apply Changes with a language
    for (const bool german : {false, true}) {
        RunFixture fixture;
        fixture.translation_files.files = {
            {runnertest::kSupport + "translations.Map", "x\nx\nx\nx\nx\nx\n"},
            {runnertest::kSupport + "translations.German",
             "Qor-Dienst\nT1\nT2\nT3 $WHERE$\nT4\nT5\n"},
            {runnertest::kSupport + "Demo.mtx", "{S1}\n{S2}\nx\nx\nx\nx\n"},
        };
        ASSERT_TRUE(
            fixture.Run(std::string("@title Demo\n") + "Set Variable | WHERE | C:\\Dienst\\\n" +
                        (german ? "Set Variable | LANGUAGE | German\n" : "") +
                        "[header 5E7F0001] [id {S1}] Control Service | QorService | stop\n" +
                        kInstallService + kApply))
            << german;
        EXPECT_EQ(ScriptErrors(fixture), kNoErrors) << german;
        EXPECT_EQ(RecordedProperties(fixture), german ? translated : untranslated);
    }
}

TEST(ServiceRecords, OnlyInstallServiceFetchesItsMedia) {
    RunFixture fixture;
    ASSERT_TRUE(fixture.Run(std::string("@media-layout 2\n[media DISK1\\] ") + kInstallService +
                            "[media DISK1\\] [header 5E7F0001] Control Service | Qor | start\n" +
                            kApply));
    EXPECT_EQ(ScriptErrors(fixture), kNoErrors);
    EXPECT_EQ(
        std::count(fixture.steps.calls.begin(), fixture.steps.calls.end(), "EnsureMedia 0 DISK1\\"),
        1);
    EXPECT_EQ(
        std::count(fixture.steps.calls.begin(), fixture.steps.calls.end(), "EnsureMedia 1 DISK1\\"),
        0)
        << "Control Service fetches nothing";
    EXPECT_EQ(RecordedProperties(fixture).size(), 13u);
}

TEST(ServiceRecords, MissingMediaShowsAStopBoxOwnedByTheDialogAndEndsTheRun) {
    for (const bool silent : {false, true}) {
        RunFixture fixture;
        fixture.session.dialog_window = 77;
        fixture.steps.media_failure = "The media block DISK1 cannot be found";
        ASSERT_TRUE(fixture.Run(std::string("@title Demo\n") +
                                (silent ? "Set Variable | SILENT | TRUE\n" : "") +
                                "Set Variable | ZONDLOGO | TRUE\n"
                                "@media-layout 2\n[media DISK1\\] " +
                                kInstallService + "Set Variable | AFTER | ran\n" + kApply))
            << silent;
        EXPECT_EQ(fixture.Value("AFTER"), std::nullopt) << silent;
        EXPECT_TRUE(fixture.installer.sessions.empty()) << silent;
        // The activation stays recorded; no parameter property was.
        EXPECT_EQ(
            std::count(fixture.steps.final_properties.begin(), fixture.steps.final_properties.end(),
                       std::pair<std::string, std::string>("A5E7F0002", "TRUE")),
            1)
            << silent;
        EXPECT_EQ(std::count_if(fixture.steps.final_properties.begin(),
                                fixture.steps.final_properties.end(),
                                [](const auto& pair) { return pair.first.starts_with("P"); }),
                  0)
            << silent;
        if (silent) {
            EXPECT_TRUE(fixture.platform.messages.empty());
            continue;
        }
        ASSERT_EQ(fixture.platform.messages.size(), 1u);
        EXPECT_EQ(fixture.platform.messages[0].text, "The media block DISK1 cannot be found");
        EXPECT_EQ(fixture.platform.messages[0].caption, "Demo");
        EXPECT_EQ(fixture.platform.messages[0].owner, 77u);
    }
}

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
