// The registry and environment commands through the real runner on compiled listings, over the
// fixture's registry and environment in memory: the values and words of Read Registry and Check
// Registry, what Delete Registry deletes (or refuses), the views and guards held, Get Environment
// and the records of Write Registry and Set Environment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner_fixture.h"

namespace {

using runnertest::Pairs;
using runnertest::RecordedProperties;
using runnertest::RunFixture;
using runnertest::ScriptErrors;

using K = RegistryValueKind;

// One row of the value table: what the fake registry returns for the value (its kind and text),
// then what Check Registry and Read Registry are each expected to store for it.
struct ValueCase {
    const char* what;
    RegistryValueRead read;
    const char* checked;  // Check Registry
    const char* read_as;  // Read Registry
};

// Texts and numbers come back unchanged from both commands. A binary value, another type or a read
// error gives Check Registry its dollar word, while Read Registry stores an empty text for them.
TEST(ReadAndCheckRegistry, GiveTheValueOrAWord) {
    const ValueCase cases[] = {
        {"a text", {K::kText, "C:\\App"}, "C:\\App", "C:\\App"},
        {"a number", {K::kNumber, "-1"}, "-1", "-1"},
        {"an empty text", {K::kText, ""}, "", ""},
        {"a binary value", {K::kBinary, {}}, "BINARY$VALUE", ""},
        {"another type", {K::kOtherType, {}}, "UNKNOWN$TYPE", ""},
        {"a read error", {K::kReadError, {}}, "READ$ERROR", ""},
    };
    // Each case gets a fresh fixture, so no key, value or variable of one row reaches the next.
    for (const ValueCase& c : cases) {
        RunFixture f;
        // The fake registry names a key "root index|key path" and a value "root index|key
        // path|value name". The key is inserted as well as its value.
        f.registry.keys.insert("2|Software\\Demo");
        f.registry.values["2|Software\\Demo|Path"] = c.read;
        ASSERT_TRUE(f.Run("Check Registry | CHECKED | 2 | Software\\Demo | Path\n"
                          "Read Registry | READ | 2 | Software\\Demo | Path"))
            << c.what;
        EXPECT_EQ(f.Value("CHECKED"), c.checked) << c.what;
        EXPECT_EQ(f.Value("READ"), c.read_as) << c.what;
    }
}

// The parameters text is pasted as the last three fields of both the Check Registry and the Read
// Registry statement.
struct MissingCase {
    const char* what;
    const char* parameters;  // root | key | value
    const char* checked;
};

// The fixture holds a key at index 7, yet index 7 (like -1) still gives NO$KEY, so a root index
// outside the known range never reaches the registry lookup.
TEST(ReadAndCheckRegistry, MissingKeysValuesAndRoots) {
    const MissingCase cases[] = {
        {"a missing value", "1 | Software\\Demo | None", "NO$VALUE"},
        {"a missing key", "1 | Software\\None | Path", "NO$KEY"},
        {"an index above 4", "7 | Software\\Demo | Path", "NO$KEY"},
        {"a negative index", "-1 | Software\\Demo | Path", "NO$KEY"},
    };
    for (const MissingCase& c : cases) {
        RunFixture f;
        f.registry.keys.insert("1|Software\\Demo");
        f.registry.keys.insert("7|Software\\Demo");
        f.registry.values["1|Software\\Demo|Path"] = {K::kText, "x"};
        // READ starts as "old", so the empty expectation below shows that Read Registry overwrites
        // it with an empty text on a miss rather than leaving it.
        ASSERT_TRUE(f.Run(std::string("Set Variable | READ | old\n"
                                      "Check Registry | CHECKED | ") +
                          c.parameters + "\nRead Registry | READ | " + c.parameters))
            << c.what;
        EXPECT_EQ(f.Value("CHECKED"), c.checked) << c.what;
        EXPECT_EQ(f.Value("READ"), "") << c.what;
    }
}

// In listing text the key paths read \Software\\$KEY$ and \Software\\Test\, and the name reads
// a\\b. After expansion, leading, doubled and trailing backslashes collapse to Software\Test and
// a\b. The empty last field of the first statement names the value stored under the empty name.
TEST(ReadAndCheckRegistry, KeyPathsAndValueNamesArePathNormalised) {
    RunFixture f;
    f.registry.keys.insert("1|Software\\Test");
    f.registry.values["1|Software\\Test|"] = {K::kText, "default"};
    f.registry.values["1|Software\\Test|a\\b"] = {K::kText, "named"};
    ASSERT_TRUE(f.Run("Set Variable | KEY | Test\n"
                      "Check Registry | DEFAULT | 1 | \\Software\\\\$KEY$ |\n"
                      "Read Registry | NAMED | 1 | \\Software\\\\Test\\ | a\\\\b\n"
                      "Read Registry | LEADINGPAIR | 1 | \\\\Software\\Test | a\\b"));
    EXPECT_EQ(f.Value("DEFAULT"), "default") << "the empty name is the default value";
    EXPECT_EQ(f.Value("NAMED"), "named");
    EXPECT_EQ(f.Value("LEADINGPAIR"), "named");
}

// The third statement fails although ROOT holds 1, so "$ROOT$" in the root field is not taken as
// 1. Every case must end the run with one error: AFTER stays unset, nothing is deleted and no view
// guard is left held.
TEST(RegistryCommands, ARootIndexThatIsNoIntegerIsAScriptError) {
    for (const char* statement : {"Read Registry | R | x | Software | V",
                                  "Check Registry | R | 1.5 | Software | V",
                                  "Delete Registry | $ROOT$ | Software | V | TRUE"}) {
        RunFixture f;
        // The Set Variable of AFTER after the statement shows whether the run went on past it.
        ASSERT_TRUE(f.Run(std::string("Set Variable | ROOT | 1\n") + statement +
                          "\nSet Variable | AFTER | 1"))
            << statement;
        ASSERT_EQ(ScriptErrors(f).size(), 1u) << statement;
        EXPECT_NE(ScriptErrors(f)[0].find("is not a valid integer value"), std::string::npos)
            << ScriptErrors(f)[0];
        EXPECT_EQ(f.Value("AFTER"), std::nullopt) << statement;
        EXPECT_TRUE(f.registry.deletions.empty()) << statement;
        EXPECT_EQ(f.registry.views_held, 0) << "the guard is gone after the error";
    }
}

// mode is in the order the cases show: "TRUE | FALSE | FALSE" is Win32, "FALSE | TRUE | FALSE"
// ia64 and "FALSE | FALSE | TRUE" x64. deleted is the fake's record: "value", "tree" or "leaf64",
// followed by root|path and the value name where there is one.
struct DeleteCase {
    const char* what;
    bool wow64;
    const char* mode;  // Set 64 Bit Mode's parameters
    const char* statement;
    std::vector<std::string> deleted;
};

// A FALSE last field deletes a value; TRUE or -1 deletes the whole key. Without WOW64 a whole key
// is always a tree. Under WOW64, x64 and ia64 delete only a 64-bit leaf, while Win32 still deletes
// a tree. A value may sit in the root itself: "\" becomes the empty key path.
TEST(DeleteRegistry, DeletesAValueATreeOrA64BitLeafOrNothing) {
    const DeleteCase cases[] = {
        {"a value", false, "TRUE | FALSE | FALSE",
         "Delete Registry | 1 | Software\\\\Demo | Path | FALSE", {"value 1|Software\\Demo|Path"}},
        {"a value of the root itself", false, "TRUE | FALSE | FALSE",
         "Delete Registry | 1 | \\ | Path | FALSE", {"value 1||Path"}},
        {"a tree", false, "TRUE | FALSE | FALSE",
         "Delete Registry | 2 | \\Software\\Demo\\ | | TRUE", {"tree 2|Software\\Demo"}},
        {"a tree without WOW64 whatever the platform", false, "FALSE | FALSE | TRUE",
         "Delete Registry | 2 | Software\\Demo | | -1", {"tree 2|Software\\Demo"}},
        {"a tree under WOW64 with Win32", true, "TRUE | FALSE | FALSE",
         "Delete Registry | 2 | Software\\Demo | | TRUE", {"tree 2|Software\\Demo"}},
        {"a 64-bit leaf under WOW64 with x64", true, "FALSE | FALSE | TRUE",
         "Delete Registry | 2 | Software\\Demo | | TRUE", {"leaf64 2|Software\\Demo"}},
        {"a 64-bit leaf under WOW64 with ia64", true, "FALSE | TRUE | FALSE",
         "Delete Registry | 2 | Software\\Demo | | TRUE", {"leaf64 2|Software\\Demo"}},
    };
    for (const DeleteCase& c : cases) {
        RunFixture f;
        f.registry.wow64 = c.wow64;
        ASSERT_TRUE(f.Run(std::string("Set 64 Bit Mode | ") + c.mode + "\n" + c.statement))
            << c.what;
        EXPECT_EQ(f.registry.deletions, c.deleted) << c.what;
        // An empty log shows that no refusal message was written, unlike the refusals in the next
        // test.
        EXPECT_TRUE(f.registry.log.empty()) << c.what;
    }
}

// An index outside 0 to 4 would have meant HKEY_CURRENT_USER, and a whole-key deletion of an
// empty key path the root itself: both delete nothing and say so.
TEST(DeleteRegistry, RefusesAnUnknownRootAndTheRootItself) {
    // The first two use the out-of-range roots 7 and -1. The rest spell an empty key path as
    // nothing, "\", "\\\", or the empty variable with or without a trailing backslash.
    const char* const statements[] = {
        "Delete Registry | 7 | Software\\Demo | | TRUE",
        "Delete Registry | -1 | Software\\Demo | Path | FALSE",
        "Delete Registry | 1 | | | TRUE",
        "Delete Registry | 2 | \\ | | TRUE",
        "Delete Registry | 0 | \\\\\\ | | TRUE",
        "Delete Registry | 3 | $EMPTY$ | | TRUE",
        "Delete Registry | 3 | $EMPTY$\\ | | TRUE",
    };
    // Both WOW64 answers are tried, since under WOW64 the x64 mode set below takes the 64-bit leaf
    // path instead of the tree path.
    for (const bool wow64 : {false, true}) {
        for (const char* statement : statements) {
            RunFixture f;
            f.registry.wow64 = wow64;
            ASSERT_TRUE(f.Run(std::string("Set Variable | EMPTY |\n"
                                          "Set 64 Bit Mode | FALSE | FALSE | TRUE\n") +
                              statement + "\nSet Variable | AFTER | 1"))
                << statement;
            EXPECT_EQ(f.registry.deletions, std::vector<std::string>{}) << statement;
            // Each refusal writes exactly one log line, and AFTER being set shows that a refusal
            // is not a script error.
            EXPECT_EQ(f.registry.log.size(), 1u) << statement;
            EXPECT_EQ(f.Value("AFTER"), "1") << statement;
        }
    }
}

// Each of the four registry statements takes a view guard of the mode current when it runs: Win32
// for the first, x64 after Set 64 Bit Mode. Exactly one guard is held during each call and none
// afterwards.
TEST(RegistryCommands, HoldTheRegistryViewGuardOfThePlatformModeOfTheMoment) {
    RunFixture f;
    ASSERT_TRUE(f.Run("Read Registry | R | 1 | Software | V\n"
                      "Set 64 Bit Mode | FALSE | FALSE | TRUE\n"
                      "Check Registry | R | 1 | Software | V\n"
                      "Delete Registry | 1 | Software | V | FALSE\n"
                      "Delete Registry | 1 | Software\\x | | TRUE"));
    EXPECT_EQ(f.registry.view_modes,
              (std::vector<std::string>{"Win32", "x64", "x64", "x64"}));
    EXPECT_EQ(f.registry.views_held_by_calls, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(f.registry.views_held, 0);
}

// The name "temp" finds TEMP. The targets "$TEMPDIR$" and "undefined" are stored as TEMPDIR and
// UNDEFINED. An unknown name gives "%XYZ%", and an empty name joins every entry with $NEWLINE$,
// keeping an empty value as "EMPTY=".
TEST(GetEnvironment, ReadsAVariableOrTheWholeEnvironment) {
    RunFixture f;
    f.platform.environment = {{"TEMP", "C:\\Temp"}, {"Path", "C:\\Windows"}, {"EMPTY", ""}};
    ASSERT_TRUE(f.Run("Set Variable | NAME | temp\n"
                      "Get Environment | $NAME$ | $TEMPDIR$\n"
                      "Get Environment | XYZ | undefined\n"
                      "Get Environment | | ALL"));
    EXPECT_EQ(f.Value("TEMPDIR"), "C:\\Temp");
    EXPECT_EQ(f.Value("UNDEFINED"), "%XYZ%");
    EXPECT_EQ(f.Value("ALL"), "TEMP=C:\\Temp$NEWLINE$Path=C:\\Windows$NEWLINE$EMPTY=");
    // Each Get Environment runs under a Win32 redirection guard, held once during each of its file
    // calls.
    EXPECT_EQ(f.platform.guard_modes, (std::vector<std::string>{"Win32", "Win32", "Win32"}));
    for (int held : f.platform.guards_held_by_file_calls) EXPECT_EQ(held, 1);
}

// With header tags, the two commands record A<header> = "TRUE" plus numbered P<header>_n
// properties. For Write Registry these start at its third field, for Set Environment at its
// second. TARGETDIR's trailing backslash before "\bin" gives "C:\App\\bin", which is normalised to
// "C:\App\bin".
TEST(QueuedRegistryCommands, RecordTheirParametersPathNormalised) {
    RunFixture f;
    ASSERT_TRUE(f.Run("Set Variable | TARGETDIR | C:\\App\\\n"
                      "[header 0E6E0001] Write Registry | x | y | Software\\\\Demo | Path | "
                      "$TARGETDIR$\\bin\n"
                      "[header 0E6E0002] Set Environment | PATH | $TARGETDIR$\\bin\n"
                      "Apply Changes | | RESULT | TRUE | FALSE"));
    EXPECT_EQ(ScriptErrors(f), std::vector<std::string>{});
    EXPECT_EQ(RecordedProperties(f), (Pairs{{"A0E6E0001", "TRUE"},
                                            {"P0E6E0001_1", "Software\\Demo"},
                                            {"P0E6E0001_2", "Path"},
                                            {"P0E6E0001_3", "C:\\App\\bin"},
                                            {"A0E6E0002", "TRUE"},
                                            {"P0E6E0002_1", "C:\\App\\bin"}}));
    EXPECT_EQ(f.platform.guard_modes, (std::vector<std::string>{"Win32"}))
        << "Set Environment records under the redirection guard";
}

}  // namespace
