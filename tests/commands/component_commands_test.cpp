// The component commands run by the real runner on compiled listings, with the fake system of
// the runner fixture (files in memory). Script errors are read from the message the run shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "command_branches.h"
#include "component_space.h"
#include "runner_fixture.h"
#include "selection_file.h"

namespace {

using runnertest::kSupport;
using runnertest::RunFixture;
using runnertest::ScriptErrors;

const std::vector<std::string> kNoErrors;

// Runs a listing that must not fail and gives the stored value of each name ("<undefined>"
// for a name that does not exist).
std::vector<std::string> RunAndRead(const std::string& listing,
                                    const std::vector<std::string>& names) {
    RunFixture fixture;
    if (!fixture.Run(listing)) return {};
    EXPECT_EQ(ScriptErrors(fixture), kNoErrors) << listing;
    std::vector<std::string> values;
    for (const std::string& name : names) {
        values.push_back(fixture.Value(name).value_or("<undefined>"));
    }
    return values;
}

struct QueryCase {
    const char* what;
    const char* listing;
    std::vector<std::string> names;
    std::vector<std::string> values;
};

const QueryCase kQueryCases[] = {
    {"the predefined component is selected from the start and its size counts",
     "@component ZOND-PREDEF-COMPONENT | 1024\n"
     "Get Component State | ZOND-PREDEF-COMPONENT | S\nGet Component Space | | R",
     {"S", "R"},
     {"TRUE", "1024"}},
    {"sizes come from the script; names ignore the case of letters",
     "@component CORE | 4096\nDefine Component | core | TRUE | d\n"
     "Get Component Space | CORE | SIZE\nGet Component State | Core | S",
     {"SIZE", "S"},
     {"4096", "TRUE"}},
    {"the name is expanded",
     "Set Variable | N | Docs\nDefine Component | $N$\\Api | FALSE |\n"
     "Set Component State | Docs\\API | TRUE\nGet Component State | $N$\\api | S",
     {"S"},
     {"TRUE"}},
    {"a missing component is not selected and has no size",
     "Get Component State | Ghost | S\nGet Component Space | Ghost | Z",
     {"S", "Z"},
     {"FALSE", "0"}},
    {"a result written between dollar signs",
     "Define Component | A | TRUE |\nGet Component State | A | $r$",
     {"R"},
     {"TRUE"}},
    {"a deleted component is not selected and comes back with its state",
     "Define Component | A | TRUE |\nDelete Component | A\nGet Component State | A | S1\n"
     "Define Component | A | FALSE |\nGet Component State | A | S2",
     {"S1", "S2"},
     {"FALSE", "TRUE"}},
    {"a hidden component still counts in the space required; a deleted one does not",
     "@component A | 100\n@component B | 20\nDefine Component | A | TRUE |\n"
     "Define Component | B | TRUE |\nSet Component Visibility | A | FALSE\n"
     "Get Component Space | | R1\nDelete Component | B\nGet Component Space | | R2",
     {"R1", "R2"},
     {"120", "100"}},
    {"Set Component Space on a component named 0 changes its own size only",
     "@component BASE | 7\n@component 0 | 1024\nDefine Component | Base | TRUE |\n"
     "Define Component | 0 | TRUE |\nDefine Component | 1024 | TRUE |\n"
     "Set Component Space | 0 | 5\n"
     "Get Component Space | Base | B\nGet Component Space | 0 | Z\nGet Component Space | 1024 | K",
     {"B", "Z", "K"},
     {"7", "5", "0"}},
    {"a size that is no 64-bit integer changes nothing",
     "Define Component | A | TRUE |\nSet Component Space | A | 12\nSet Component Space | A | 12x\n"
     "Set Component Space | A | 9223372036854775808\nGet Component Space | A | S",
     {"S"},
     {"12"}},
    {"sizes are expanded and may be large or negative",
     "Set Variable | BIG | 5000000000\nDefine Component | A | TRUE |\n"
     "Set Component Space | A | $BIG$\nGet Component Space | A | S1\n"
     "Set Component Space | A |  -3\nGet Component Space | A | S2",
     {"S1", "S2"},
     {"5000000000", "-3"}},
    {"Set Component Space on a missing component adds no size",
     "Set Component Space | Ghost | 5\nDefine Component | Ghost | TRUE |\n"
     "Get Component Space | Ghost | S",
     {"S"},
     {"0"}},
    {"an empty result parameter does nothing",
     "Define Component | A | TRUE |\nGet Component State | A |\nGet Component Space | A |",
     {"A"},
     {"<undefined>"}},
};

TEST(ComponentCommands, AnswerQueries) {
    for (const QueryCase& c : kQueryCases) {
        EXPECT_EQ(RunAndRead(c.listing, c.names), c.values) << c.what;
    }
}

TEST(ComponentCommands, ChangeTheModel) {
    RunFixture fixture;
    ASSERT_TRUE(
        fixture.Run("Define Component | Suite | TRUE | The suite\n"
                    "Define Component | Suite\\Editor | FALSE | The editor\n"
                    "Set Component Choice | Suite\\Editor | FALSE\n"
                    "Set Component Choice | Suite | FALSE\n"
                    "Set Component Choice | SUITE | TRUE\n"
                    "Set Component Visibility | Suite | FALSE\n"
                    "Set Component State | Suite | FALSE\n"));
    EXPECT_EQ(ScriptErrors(fixture), kNoErrors);
    const ComponentModel& model = fixture.components;
    EXPECT_EQ(model.Names(),
              (std::vector<std::string>{"ZOND-PREDEF-COMPONENT", "Suite", "Suite\\Editor"}));
    EXPECT_EQ(model.States(), (std::vector<std::string>{"TRUE", "FALSE", "FALSE"}));
    EXPECT_EQ(model.Locked(), std::vector<std::string>{"Suite\\Editor"});
    EXPECT_EQ(model.Hidden(), std::vector<std::string>{"Suite"});
    EXPECT_EQ(model.Description("suite\\editor"), "The editor");
}

TEST(ComponentCommands, NamesAndDescriptionsAreTranslatedWhileALanguageIsSelected) {
    RunFixture fixture;
    fixture.translation_files.files = {
        {kSupport + "translations.Map", "x\nx\nx\nx\n"},
        {kSupport + "translations.German", "Kern\nDer Kern $WHO$\nKern\nx\n"},
        {kSupport + "Demo.mtx", "{D1}\nx\n{G1}\nx\n"},
    };
    ASSERT_TRUE(fixture.Run(R"(
@title Demo
Set Variable | WHO | ist da
[id {D0}] Define Component | Core | FALSE | The core
Set Variable | LANGUAGE | German
[id {D1}] Define Component | Core | TRUE | The core
[id {G1}] Get Component State | Core | STATE
[id {G2}] Get Component State | Core | UNTRANSLATED
)"));
    EXPECT_EQ(ScriptErrors(fixture), kNoErrors);
    EXPECT_EQ(fixture.components.Names(),
              (std::vector<std::string>{"ZOND-PREDEF-COMPONENT", "Core", "Kern"}));
    EXPECT_EQ(fixture.components.Description("Kern"), "Der Kern ist da");
    EXPECT_EQ(fixture.Value("STATE"), "TRUE");          // Core translated to Kern
    EXPECT_EQ(fixture.Value("UNTRANSLATED"), "FALSE");  // no key: Core, which is not selected
}

TEST(ComponentCommands, SizeUnitsFollowTheMessageTable) {
    RunFixture fixture;
    EXPECT_EQ(FormattedSize(-5, SizeUnits(fixture.translations)), "-5 bytes");
    std::string block;
    for (std::size_t line = 1; line <= kMessageBlockLines; ++line) {
        block += line == 6 ? "octets" : line == 7 ? "Ko" : line == 8 ? "Mo" : "x";
        block += "\r\n";
    }
    fixture.translations.ApplyMessageText(block);
    const SizeUnitWords units = SizeUnits(fixture.translations);
    EXPECT_EQ(FormattedSize(5, units), "5 octets");
    EXPECT_EQ(FormattedSize(2 << 20, units), "2,048 Ko");
    EXPECT_EQ(FormattedSize(std::int64_t{3} << 30, units), "3,072 Mo");
}

// ---- The selection file -----------------------------------------------------------------

const std::string kSelection = "C:\\sel\\choice.sel";

// A run that makes a selection and saves it.
constexpr const char* kSavingRun = R"(
@component CORE | 1000
Define Component | Core | TRUE |
Define Component | Docs | FALSE |
Define Component | Docs\Api | TRUE |
Define Component | Extra | TRUE |
Delete Component | Extra
Set Component Visibility | Docs\Api | FALSE
Set Component Choice | Core | FALSE
Set Variable | TARGETDIR | C:\Program Files\Demo\
Set Variable | ALLUSERS | TRUE
Set Variable | STARTMENU | Demo
Set Variable | NOTE$ZOND$ZOND$TRUE | one$NEWLINE$two
Set Variable | SERIAL$ZOND$ZOND$TRUE | 42
Set 64 Bit Mode
Save Feature Selections | C:\sel\choice.sel
)";

void SetPlatformBranch(RunFixture& fixture, const char* mode) {
    fixture.branches.Set("Set 64 Bit Mode", [mode](RunContext& run, const Statement&) {
        run.session.platform_mode = mode;
        return BranchOutcome::kContinue;
    });
}

std::string SavedSelection() {
    RunFixture saving;
    SetPlatformBranch(saving, "x64");
    if (!saving.Run(kSavingRun)) return {};
    EXPECT_EQ(ScriptErrors(saving), kNoErrors);
    return saving.platform.contents[kSelection];
}

TEST(FeatureSelections, ASavedSelectionLoadsIntoAnotherRun) {
    RunFixture saving;
    SetPlatformBranch(saving, "x64");
    ASSERT_TRUE(saving.Run(kSavingRun));
    EXPECT_EQ(ScriptErrors(saving), kNoErrors);

    RunFixture loading;
    loading.platform.contents = saving.platform.contents;
    loading.platform.files.insert(kSelection);
    ASSERT_TRUE(loading.Run(R"(
@component CORE | 1000
Define Component | Core | FALSE |
Define Component | Docs | TRUE |
Define Component | Docs\Api | FALSE |
Define Component | Extra | TRUE |
Set Variable | NOTE | old
Load Feature Selections | C:\sel\choice.sel
Define Component | Docs | TRUE | a second definition keeps the loaded state
Get Component State | Docs\Api | API
Get Component Space | | REQUIRED
)"));
    EXPECT_EQ(ScriptErrors(loading), kNoErrors);
    EXPECT_EQ(loading.components.Lists(), saving.components.Lists());
    for (const char* name : {"TARGETDIR", "ALLUSERS", "STARTMENU", "NOTE", "SERIAL"}) {
        EXPECT_EQ(loading.Value(name), saving.Value(name)) << name;
    }
    EXPECT_EQ(loading.Value("NOTE"), "one\r\ntwo");
    EXPECT_EQ(loading.store.PersistentNames(), (std::vector<std::string>{"NOTE", "SERIAL"}));
    EXPECT_EQ(loading.Value("API"), "TRUE");
    EXPECT_EQ(loading.Value("REQUIRED"), "1000");
    EXPECT_EQ(loading.session.platform_mode, "x64");
    EXPECT_EQ(loading.platform.guards_held_by_file_calls, std::vector<int>{1});
    EXPECT_EQ(saving.platform.guards_held_by_file_calls, std::vector<int>{1});
    EXPECT_EQ(saving.platform.guard_modes, std::vector<std::string>{"x64"});
}

TEST(FeatureSelections, LoadingKeepsWhatTheFileDoesNotName) {
    RunFixture loading;
    loading.platform.contents[kSelection] =
        "Core\r\nStranger\r\n$\r\nFALSE\r\nTRUE\r\n$\r\n$\r\n$\r\n$\r\nC:\\T\\\r\nFALSE\r\nS\r\n"
        "\r\nZOND64WOW\r\nWin32\r\n";
    loading.platform.files.insert(kSelection);
    ASSERT_TRUE(
        loading.Run("Define Component | Core | TRUE |\nDefine Component | Docs | FALSE |\n"
                    "Set Component Visibility | Docs | FALSE\nLoad Feature Selections | " +
                    kSelection));
    EXPECT_EQ(ScriptErrors(loading), kNoErrors);
    EXPECT_EQ(loading.components.Names(),
              (std::vector<std::string>{"ZOND-PREDEF-COMPONENT", "Core", "Docs"}));
    EXPECT_EQ(loading.components.States(), (std::vector<std::string>{"TRUE", "FALSE", "FALSE"}));
    EXPECT_EQ(loading.components.Hidden(), std::vector<std::string>{});  // replaced as a whole
}

TEST(FeatureSelections, AFileCutShortLoadsTheSectionsItEnded) {
    RunFixture loading;
    loading.platform.contents[kSelection] = "Core\r\n$\r\nFALSE\r\n$\r\nGone\r\n$\r\nHid";
    loading.platform.files.insert(kSelection);
    ASSERT_TRUE(
        loading.Run("Define Component | Core | TRUE |\nDefine Component | Gone | TRUE |\n"
                    "Set Component Visibility | Core | FALSE\n"
                    "Set Variable | TARGETDIR | C:\\Kept\\\n"
                    "Load Feature Selections | " +
                    kSelection));
    EXPECT_EQ(ScriptErrors(loading), kNoErrors);
    EXPECT_EQ(loading.components.States(), (std::vector<std::string>{"TRUE", "FALSE", "TRUE"}));
    EXPECT_EQ(loading.components.Deleted(), std::vector<std::string>{"Gone"});
    EXPECT_EQ(loading.components.Hidden(), std::vector<std::string>{"Core"});  // not ended
    EXPECT_EQ(loading.Value("TARGETDIR"), "C:\\Kept\\");
}

struct FailureCase {
    const char* what;
    const char* contents;  // nullptr: no file
    const char* error;
};

const FailureCase kLoadFailures[] = {
    {"a missing file changes nothing", nullptr, nullptr},
    {"a short states section is a script error before anything changes",
     "Core\r\nDocs\r\n$\r\nFALSE\r\n$\r\n$\r\n$\r\n$\r\nC:\\New\\\r\nFALSE\r\nS\r\n\r\n",
     "Line 4: List index out of bounds (1)"},
    {"a foreign file is a short states section", "just\r\ntext\r\n",
     "Line 4: List index out of bounds (0)"},
};

TEST(FeatureSelections, LoadFailures) {
    for (const FailureCase& c : kLoadFailures) {
        RunFixture loading;
        if (c.contents) {
            loading.platform.contents[kSelection] = c.contents;
            loading.platform.files.insert(kSelection);
        }
        ASSERT_TRUE(
            loading.Run("Define Component | Core | TRUE |\n"
                        "Set Component Visibility | Core | FALSE\n"
                        "Set Variable | TARGETDIR | C:\\Old\\\n"
                        "Load Feature Selections | " +
                        kSelection + "\nSet Variable | AFTER | reached"));
        EXPECT_EQ(ScriptErrors(loading), c.error ? std::vector<std::string>{c.error} : kNoErrors)
            << c.what;
        EXPECT_EQ(loading.components.States(), (std::vector<std::string>{"TRUE", "TRUE"}))
            << c.what;
        EXPECT_EQ(loading.components.Hidden(), std::vector<std::string>{"Core"}) << c.what;
        EXPECT_EQ(loading.Value("TARGETDIR"), "C:\\Old\\") << c.what;
        EXPECT_EQ(loading.Value("AFTER").has_value(), c.error == nullptr) << c.what;
    }
}

TEST(FeatureSelections, AFileThatCannotBeReadOrWrittenIsAScriptError) {
    RunFixture unreadable;
    unreadable.platform.files.insert(kSelection);  // exists, but the read fails
    ASSERT_TRUE(unreadable.Run("Load Feature Selections | " + kSelection));
    EXPECT_EQ(ScriptErrors(unreadable),
              std::vector<std::string>{"Line 1: no file \"" + kSelection + "\""});

    RunFixture unwritable;
    unwritable.platform.unwritable.insert(kSelection);
    ASSERT_TRUE(unwritable.Run("Save Feature Selections | " + kSelection));
    EXPECT_EQ(ScriptErrors(unwritable),
              std::vector<std::string>{"Line 1: Cannot create file \"" + kSelection +
                                       "\": cannot write \"" + kSelection + "\""});
}

TEST(FeatureSelections, TheSavedTextHasTheSelectionLayout) {
    const SelectionFileRead read = ReadSelectionFile(SavedSelection());
    EXPECT_EQ(read.lists_ended, 5u);
    EXPECT_EQ(read.file.lists.names, (std::vector<std::string>{"ZOND-PREDEF-COMPONENT", "Core",
                                                               "Docs", "Docs\\Api", "Extra"}));
    EXPECT_EQ(read.file.data_folder, "");
    EXPECT_EQ(read.file.platform, "x64");
}

}  // namespace
