// The file, folder and INI commands through the real runner on compiled listings, with the fake
// system of the runner fixture: what each hands to the system, what it writes into its result
// variable, the records of the queued ones, and that every one holds the redirection guard.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runner_fixture.h"

namespace {

using runnertest::Pairs;
using runnertest::RecordedProperties;
using runnertest::RunFixture;
using runnertest::ScriptErrors;

// Ends the listings of the queued commands: RecordedProperties gives what its session received.
constexpr char kApply[] = "Apply Changes | | RESULT | TRUE | FALSE\n";

struct RecordCase {
    const char* what;
    const char* statement;
    Pairs recorded;
};

TEST(QueuedFileCommands, RecordTheirParametersPathNormalised) {
    const RecordCase cases[] = {
        {"Create Folder: a folder variable ending in a backslash gives one before Data",
         "[header 0F11E001] Create Folder | $TARGETDIR$\\Data",
         {{"A0F11E001", "TRUE"}, {"P0F11E001_1", "C:\\App\\Data"}}},
        {"Copy/Move Local Files: parameters 1 and 3",
         "[header 0F11E002] Copy/Move Local Files | $TARGETDIR$\\a.txt | TRUE | D:\\\\b\\",
         {{"A0F11E002", "TRUE"}, {"P0F11E002_1", "C:\\App\\a.txt"}, {"P0F11E002_2", "D:\\b\\"}}},
        {"Delete Files: parameter 1; a UNC prefix stays",
         "[header 0F11E003] Delete Files | \\\\srv\\share\\\\x.log | | TRUE | FALSE",
         {{"A0F11E003", "TRUE"}, {"P0F11E003_1", "\\\\srv\\share\\x.log"}}},
        {"Edit INI File: file, section, key and value; a doubled backslash in the value is one",
         "[header 0F11E004] Edit INI File | $TARGETDIR$app.ini | x | y | Paths | Data | "
         "C:\\\\Data\\\\$NAME$",
         {{"A0F11E004", "TRUE"},
          {"P0F11E004_1", "C:\\App\\app.ini"},
          {"P0F11E004_2", "Paths"},
          {"P0F11E004_3", "Data"},
          {"P0F11E004_4", "C:\\Data\\demo"}}},
    };
    // Each case gets its own RunFixture, so no records or fake files carry over from the case
    // before it.
    for (const RecordCase& c : cases) {
        RunFixture f;
        ASSERT_TRUE(f.Run(std::string("Set Variable | TARGETDIR | C:\\App\\\n"
                                      "Set Variable | NAME | demo\n") +
                          c.statement + "\n" + kApply))
            << c.what;
        // ScriptErrors is compared with an empty vector, so any message shown during the run fails
        // the case.
        EXPECT_EQ(ScriptErrors(f), std::vector<std::string>{}) << c.what;
        EXPECT_EQ(RecordedProperties(f), c.recorded) << c.what;
        // Queued commands only record their parameters for the session; the fake platform's
        // written contents must stay empty.
        EXPECT_TRUE(f.platform.contents.empty()) << c.what << ": nothing is written";
    }
}

TEST(QueuedFileCommands, WithoutAHeaderTheRunEndsWithTheRebuildMessage) {
    RunFixture f;
    ASSERT_TRUE(f.Run("[noheader] Create Folder | C:\\x\nSet Variable | AFTER | 1"));
    EXPECT_EQ(ScriptErrors(f), (std::vector<std::string>{
                                   "Line 1: Unable to obtain command headers. Please rebuild "
                                   "your project."}));
    EXPECT_EQ(f.Value("AFTER"), std::nullopt);
}

// One comparison: the version text given as parameter 5 and the value expected in NEWER.
struct VersionCase {
    const char* text;  // the version text of parameter 5
    const char* result;
};

TEST(CheckFileVersion, ComparesWithAVersionText) {
    const VersionCase cases[] = {
        {"2.1", "TRUE"},         // 2.1.0.0
        {"2.1.0.5", "FALSE"},    // equal
        {"3", "FALSE"},          // 3.0.0.0
        {"2.1.0.4", "TRUE"},     // the build decides
        {"2.1.x", "TRUE"},       // a last part that is no integer counts as 0
        {"", "TRUE"},            // 0.0.0.0
        {"2.1.0.5.9", "FALSE"},  // a fifth part is not read: 2.1.0.5
        {"-1", "FALSE"},         // 4294967295.0.0.0
        {"$2.1", "TRUE"},        // hexadecimal 2 is 2: 2.1.0.0
        {"$V$", "FALSE"},        // expanded: 2.2
    };
    for (const VersionCase& c : cases) {
        RunFixture f;
        // The key is the normalised path: C:\App\\a.dll in the listing must be reduced to
        // C:\App\a.dll to find this version.
        f.platform.versions["C:\\App\\a.dll"] = {2, 1, 0, 5};
        ASSERT_TRUE(f.Run(std::string("Set Variable | V | 2.2\n"
                                      "Check File Version | NEWER | C:\\App\\\\a.dll | FALSE | | ") +
                          c.text))
            << c.text;
        EXPECT_EQ(f.Value("NEWER"), c.result) << c.text;
    }
}

// Unlike 2.1.x in the test above, each of these texts has a part that is not an integer followed
// by a dot. That part is a script error and ends the run.
TEST(CheckFileVersion, APartBeforeADotThatIsNoIntegerIsAScriptError) {
    for (const char* text : {"x.1", "2..1", "2.1.y.0"}) {
        RunFixture f;
        f.platform.versions["C:\\a.dll"] = {2, 1, 0, 5};
        ASSERT_TRUE(f.Run(std::string("Check File Version | NEWER | C:\\a.dll | FALSE | | ") + text +
                          "\nSet Variable | AFTER | 1"))
            << text;
        ASSERT_EQ(ScriptErrors(f).size(), 1u) << text;
        EXPECT_NE(ScriptErrors(f)[0].find("is not a valid integer value"), std::string::npos)
            << ScriptErrors(f)[0];
        EXPECT_EQ(f.Value("AFTER"), std::nullopt) << text;
        // NEWER is defined as empty before the text is parsed, so the failed comparison leaves an
        // empty string rather than an undefined variable.
        EXPECT_EQ(f.Value("NEWER"), "") << text << ": defined before the comparison";
    }
}

TEST(CheckFileVersion, ComparesWithASecondFile) {
    struct Case {
        FileVersion second;
        const char* result;
    } cases[] = {{{2, 1, 0, 4}, "TRUE"}, {{2, 1, 0, 5}, "FALSE"}, {{2, 2, 0, 0}, "FALSE"},
                 {{1, 65535, 65535, 65535}, "TRUE"}};
    for (const Case& c : cases) {
        RunFixture f;
        f.platform.versions["C:\\a.dll"] = {2, 1, 0, 5};
        f.platform.versions["C:\\b.dll"] = c.second;
        ASSERT_TRUE(f.Run("Check File Version | R | C:\\a.dll | TRUE | C:\\b.dll | 9.9"));
        // The message shows only the first two parts of the second version, enough to tell the
        // cases apart.
        EXPECT_EQ(f.Value("R"), c.result) << c.second[0] << "." << c.second[1];
    }
}

// The result variable written as $VER$ or as lowercase other names VER and OTHER. A file with no
// known version gives four zeros.
TEST(GetFileVersion, WritesFourNumbersAndZerosWithoutAVersion) {
    RunFixture f;
    f.platform.versions["C:\\App\\a.dll"] = {65535, 0, 7, 12};
    ASSERT_TRUE(f.Run("Set Variable | DIR | C:\\App\\\n"
                      "Get File Version | $DIR$\\a.dll | $VER$\n"
                      "Get File Version | C:\\none.dll | other"));
    EXPECT_EQ(f.Value("VER"), "65535.0.7.12");
    EXPECT_EQ(f.Value("OTHER"), "0.0.0.0");
}

// The fourth parameter chooses the test. TRUE or -1 tests for a file, while FALSE or no tests for
// a folder. A path that is missing gives FALSE under both tests.
TEST(DoesFileFolderExist, TestsForAFileOrAFolder) {
    struct Case {
        const char* path;
        const char* file_test;
        const char* result;
    } cases[] = {
        {"C:\\d", "TRUE", "FALSE"},        // a folder is no file
        {"C:\\d", "FALSE", "TRUE"},        // but a folder
        {"C:\\d\\f.txt", "-1", "TRUE"},    // a file
        {"C:\\d\\f.txt", "no", "FALSE"},   // is no folder
        {"C:\\d\\\\f.txt", "TRUE", "TRUE"},  // path-normalised
        {"C:\\missing", "TRUE", "FALSE"},
        {"C:\\missing", "FALSE", "FALSE"},
    };
    for (const Case& c : cases) {
        RunFixture f;
        // The fake knows one folder and one file inside it; every other path is missing.
        f.platform.folders.insert("C:\\d");
        f.platform.files.insert("C:\\d\\f.txt");
        ASSERT_TRUE(f.Run(std::string("Does File/Folder Exist | FOUND | ") + c.path + " | " +
                          c.file_test));
        EXPECT_EQ(f.Value("FOUND"), c.result) << c.path << " " << c.file_test;
    }
}

// TRUE writes the free bytes and FALSE the total bytes. Figures above 32 bits are written in full
// as decimal. A path the fake does not know gives 0.
TEST(CheckDiskSpace, WritesTheFreeOrTotalBytesOfThePath) {
    RunFixture f;
    f.platform.disk_figures["C:\\App\\Data"] = {5'000'000'000'000ull, 9'000'000'000'000ull};
    ASSERT_TRUE(f.Run("Set Variable | DIR | C:\\App\\\n"
                      "Check Disk Space | $FREE$ | $DIR$\\Data | TRUE\n"
                      "Check Disk Space | total | $DIR$\\Data | FALSE\n"
                      "Check Disk Space | NONE | X:\\ | TRUE"));
    EXPECT_EQ(f.Value("FREE"), "5000000000000");
    EXPECT_EQ(f.Value("TOTAL"), "9000000000000");
    EXPECT_EQ(f.Value("NONE"), "0");
}

TEST(GetIniFileSettings, ReadsTheValueOfTheNormalisedFileSectionAndKey) {
    RunFixture f;
    // The fake keys each INI value by file, section and key joined by bars. The file part is the
    // normalised path, not $DIR$\app.ini as written.
    f.platform.ini_values["C:\\App\\app.ini|Paths|Data"] = std::string(1000, 'v');
    ASSERT_TRUE(f.Run("Set Variable | DIR | C:\\App\\\n"
                      "Set Variable | SECTION | Paths\n"
                      "Get INI File Settings | VALUE | $DIR$\\app.ini | $SECTION$ | Data\n"
                      "Get INI File Settings | MISSING | $DIR$\\app.ini | Paths | None"));
    EXPECT_EQ(f.Value("VALUE"), std::string(1000, 'v'));
    EXPECT_EQ(f.Value("MISSING"), "");
}

// Mixed already exists, so writing the result to mixed must update that entry rather than add
// MIXED. Counting both spellings must give exactly one.
TEST(FileCommands, AnExistingResultVariableKeepsItsSpelling) {
    RunFixture f;
    ASSERT_TRUE(f.Run("Set Variable | Mixed | old\nGet File Version | C:\\a.dll | mixed"));
    int named = 0;
    for (const auto& entry : f.store.Entries()) {
        if (entry.first == "Mixed") {
            EXPECT_EQ(entry.second, "0.0.0.0");
        }
        named += entry.first == "Mixed" || entry.first == "MIXED";
    }
    EXPECT_EQ(named, 1);
}

// Set 64 Bit Mode is replaced by a branch that only switches the session's platform mode. This
// shows which mode each command reads at the moment it runs.
TEST(FileCommands, EveryOneHoldsTheGuardOfThePlatformModeOfTheMoment) {
    RunFixture f;
    f.branches.Set("Set 64 Bit Mode", [](RunContext& run, const Statement&) {
        run.session.platform_mode = "x64";
        return BranchOutcome::kContinue;
    });
    ASSERT_TRUE(f.Run("Create Folder | C:\\x\n"
                      "Set 64 Bit Mode\n"
                      "Copy/Move Local Files | a | b | c\n"
                      "Delete Files | a | | TRUE | FALSE\n"
                      "Edit INI File | a | | | s | k | v\n"
                      "Get File Version | C:\\a.dll | V\n"
                      "Check File Version | R | C:\\a.dll | TRUE | C:\\b.dll\n"
                      "Does File/Folder Exist | E | C:\\a | TRUE\n"
                      "Check Disk Space | S | C:\\ | TRUE\n"
                      "Get INI File Settings | I | C:\\a.ini | s | k\n"
                      "Read from Text File | C:\\t.txt | LINE | EOF\n"
                      "Write to Text File | C:\\t.txt | x | FALSE"));
    // There are eleven file commands and eleven guards: the first command runs under Win32 and the
    // ten after the switch run under x64.
    EXPECT_EQ(f.platform.guard_modes,
              (std::vector<std::string>{"Win32", "x64", "x64", "x64", "x64", "x64", "x64", "x64",
                                        "x64", "x64", "x64"}));
    // No guard is left held once the run ends, so each one was released.
    EXPECT_EQ(f.platform.guards_held, 0);
    // Each file call the fake received was made while exactly one guard was held, neither
    // unguarded nor nested.
    for (int held : f.platform.guards_held_by_file_calls) EXPECT_EQ(held, 1);
    // Without this check, an empty list would let the loop above pass without checking anything.
    EXPECT_FALSE(f.platform.guards_held_by_file_calls.empty());
}

}  // namespace
