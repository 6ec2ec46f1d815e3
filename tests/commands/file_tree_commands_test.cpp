// Find All Files and Delete Files Recursive run by the real runner on compiled listings, with the
// fake system of the runner fixture: what the branches hand to the platform (the normalised
// pattern, the flags, the guard with the platform mode of the moment) and how the paths found
// are written into the result variable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_branches.h"
#include "runner_fixture.h"

namespace {

using runnertest::RunFixture;

// One search result: a description, the paths the fake finds, and the text expected in the result
// variable.
struct ListCase {
    const char* what;
    std::vector<std::string> found;
    const char* text;
};

// Paths are joined by bars. A path is quoted when it has a blank, a bar, a double quote or a
// control character, and a double quote inside it is doubled. Finding nothing gives an empty text,
// while one empty path gives a quoted empty string.
TEST(FindAllFiles, WritesThePathsSeparatedByBars) {
    const ListCase cases[] = {
        {"a blank quotes its path",
         {"C:\\d\\a.txt", "C:\\d\\b c.txt"},
         "C:\\d\\a.txt|\"C:\\d\\b c.txt\""},
        {"nothing found", {}, ""},
        {"one empty entry", {""}, "\"\""},
        {"a double quote is doubled", {"C:\\a\"b"}, "\"C:\\a\"\"b\""},
        {"a bar is quoted", {"C:\\a|b", "C:\\c"}, "\"C:\\a|b\"|C:\\c"},
        {"a control character is quoted", {"C:\\a\tb"}, "\"C:\\a\tb\""},
        {"a comma is not", {"C:\\a,b!~"}, "C:\\a,b!~"},
        {"8-bit characters are not", {"C:\\\xE9t\xE9"}, "C:\\\xE9t\xE9"},
    };
    for (const ListCase& c : cases) {
        RunFixture fixture;
        // The fake's results are keyed by the pattern exactly as it reaches the search.
        fixture.platform.found_files["C:\\d\\*.*"] = c.found;
        ASSERT_TRUE(fixture.Run("Find All Files | C:\\d\\*.* | FALSE | FALSE | FOUND")) << c.what;
        EXPECT_EQ(fixture.Value("FOUND").value_or("<undefined>"), c.text) << c.what;
    }
}

struct RequestCase {
    const char* what;
    const char* parameters;  // after the command name
    const char* pattern;
    bool recurse;
    bool include_folders;
    const char* result_variable;
};

// Only TRUE and -1 count as true, so yes is false. $T$ is not expanded for a flag, so it is false
// even though T holds TRUE. $found$ and Found name FOUND, while R stays R. The fake finds nothing,
// so each result is empty.
TEST(FindAllFiles, HandsTheNormalisedPatternAndTheFlagsToTheSearch) {
    const RequestCase cases[] = {
        {"variables expanded, doubled backslashes made single",
         "$DIR$\\*.txt | TRUE | FALSE | $found$", "C:\\data\\*.txt", true, false, "FOUND"},
        {"a UNC prefix stays", "\\\\srv\\share\\\\*.* | -1 | TRUE | Found", "\\\\srv\\share\\*.*",
         true, true, "FOUND"},
        {"flags are truths of the parameters as written", "C:\\x\\* | yes | $T$ | R",
         "C:\\x\\*", false, false, "R"},
    };
    for (const RequestCase& c : cases) {
        RunFixture fixture;
        ASSERT_TRUE(fixture.Run(std::string("Set Variable | DIR | C:\\data\\\nSet Variable | T | "
                                            "TRUE\nFind All Files | ") +
                                c.parameters))
            << c.what;
        // Exactly one search is made for each Find All Files statement.
        ASSERT_EQ(fixture.platform.searches.size(), 1u) << c.what;
        const FileSearchRequest& request = fixture.platform.searches[0];
        EXPECT_EQ(request.pattern, c.pattern) << c.what;
        EXPECT_EQ(request.recurse, c.recurse) << c.what;
        EXPECT_EQ(request.include_folders, c.include_folders) << c.what;
        EXPECT_EQ(fixture.Value(c.result_variable), "") << c.what;
    }
}

TEST(FindAllFiles, AnExistingResultVariableKeepsItsSpelling) {
    RunFixture fixture;
    fixture.platform.found_files["C:\\*.*"] = {"C:\\a"};
    // The flags 0 and 0 turn off both recursion and folders in the results.
    ASSERT_TRUE(fixture.Run("Set Variable | Mixed | old\nFind All Files | C:\\*.* | 0 | 0 | mixed"));
    int named = 0;
    for (const auto& entry : fixture.store.Entries()) {
        if (entry.first == "Mixed") {
            EXPECT_EQ(entry.second, "C:\\a");
        }
        named += entry.first == "Mixed" || entry.first == "MIXED";
    }
    EXPECT_EQ(named, 1);
}

TEST(FileTreeCommands, HoldTheGuardOfThePlatformModeOfTheMoment) {
    RunFixture fixture;
    fixture.branches.Set("Set 64 Bit Mode", [](RunContext& run, const Statement&) {
        run.session.platform_mode = "x64";
        return BranchOutcome::kContinue;
    });
    // Delete Files Recursive normalises C:\a\\*.* to C:\a\*.*. R is empty after the second search,
    // so $R$C:\b\*.* becomes C:\b\*.*.
    ASSERT_TRUE(fixture.Run(
        "Find All Files | C:\\a\\*.* | 1 | 1 | R\nDelete Files Recursive | C:\\a\\\\*.*\n"
        "Set 64 Bit Mode\nFind All Files | C:\\b\\*.* | 1 | 1 | R\n"
        "Delete Files Recursive | $R$C:\\b\\*.*"));
    EXPECT_EQ(fixture.platform.guard_modes,
              (std::vector<std::string>{"Win32", "Win32", "x64", "x64"}));
    // Each of the four platform calls ran inside exactly one guard.
    EXPECT_EQ(fixture.platform.guards_held_by_file_calls, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(fixture.platform.guards_held, 0);
    EXPECT_EQ(fixture.platform.deleted_patterns,
              (std::vector<std::string>{"C:\\a\\*.*", "C:\\b\\*.*"}));
}

TEST(FindAllFiles, WakesTheDialogWindowShown) {
    RunFixture fixture;
    // The handle of the shown dialog window must reach the search as its wake_window.
    fixture.session.dialog_window = 77;
    ASSERT_TRUE(fixture.Run("Find All Files | C:\\*.* | 1 | 1 | R"));
    ASSERT_EQ(fixture.platform.searches.size(), 1u);
    EXPECT_EQ(fixture.platform.searches[0].wake_window, 77u);
}

}  // namespace
