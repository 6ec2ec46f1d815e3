// The variable, string and arithmetic commands run by the real runner on compiled listings, with
// the fake system of the runner fixture (numbered temporary files, a table of file names, ASCII
// letter case). Each command has a table of cases; script errors are read from the message the
// run shows.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "command_branches.h"
#include "runner_fixture.h"

namespace {

using runnertest::kSupport;
using runnertest::RunFixture;
using runnertest::ScriptErrors;

// Runs `listing` and gives the stored value of `name` ("<undefined>" when it does not exist).
std::string RunAndRead(const std::string& listing, const std::string& name) {
    // A fresh fixture for each call; "<no run>" when the run cannot be done at all, and any script
    // error fails the test through the EXPECT below.
    RunFixture fixture;
    if (!fixture.Run(listing)) return "<no run>";
    EXPECT_EQ(ScriptErrors(fixture), std::vector<std::string>{}) << listing;
    return fixture.Value(name).value_or("<undefined>");
}

// ---- Set Variable and Localization Variable ---------------------------------------------

struct SetCase {
    const char* what;
    const char* listing;
    const char* name;
    const char* value;
    // The names the store holds as persistent after the run, spelled as they were written.
    std::vector<std::string> persistent;
};

// A name may carry $ZOND$ZOND$ and a flag, and only an exact TRUE makes it persistent. In the
// looping case N grows "", "x", "xx", "xxx", so TITLE is set three times and ends as "xx", yet
// "Title" is listed once, spelled as written.
const SetCase kSetCases[] = {
    {"expands the value", "Set Variable | A | x\nSet Variable | B | [$A$]", "B", "[x]", {}},
    {"a name between dollar signs", "Set Variable | $B$ | 1", "B", "1", {}},
    {"a new name is upper-cased", "Set Variable | mixed | 1", "MIXED", "1", {}},
    {"an existing name keeps its spelling",
     "Set Variable | TargetDir | C:\\x",
     "TARGETDIR",
     "C:\\x",
     {}},
    {"the newline marker becomes CR LF",
     "Set Variable | A | one$NEWLINE$two",
     "A",
     "one\r\ntwo",
     {}},
    {"persistent once however often it runs",
     "Set Variable | N |\nLabel | again\nSet Variable | Title$ZOND$ZOND$TRUE | $N$\n"
     "Set Variable | N | $N$x\nIf | N | 0 | xxx | TRUE\n  GoTo Label | again\nEnd",
     "TITLE",
     "xx",
     {"Title"}},
    {"persistent under a name between dollar signs",
     "Set Variable | $KEEP$$ZOND$ZOND$TRUE | 1",
     "KEEP",
     "1",
     {"KEEP"}},
    {"the flag must be exactly TRUE", "Set Variable | KEEP$ZOND$ZOND$true | 1", "KEEP", "1", {}},
    {"FALSE only assigns", "Set Variable | KEEP$ZOND$ZOND$FALSE | 1", "KEEP", "1", {}},
    {"Localization Variable assigns the expanded value",
     "Set Variable | A | x\nLocalization Variable | $Loc$ | <$A$>",
     "LOC",
     "<x>",
     {}},
};

TEST(SetVariable, AssignsAndMakesPersistent) {
    for (const SetCase& c : kSetCases) {
        RunFixture fixture;
        ASSERT_TRUE(fixture.Run(c.listing)) << c.what;
        EXPECT_EQ(ScriptErrors(fixture), std::vector<std::string>{}) << c.what;
        EXPECT_EQ(fixture.Value(c.name).value_or("<undefined>"), c.value) << c.what;
        // PersistentNames must equal the row's list exactly, so an empty list also checks that
        // nothing was made persistent.
        EXPECT_EQ(fixture.store.PersistentNames(), c.persistent) << c.what;
    }
}

TEST(SetVariable, TranslatesWhileALanguageIsSelected) {
    RunFixture fixture;
    // The lines of Demo.mtx line up with those of translations.German: {S1} and {S3} take "Hallo
    // $WHO$", and the third line, keyed by a variable name, gives "Tschuess".
    fixture.translation_files.files = {
        {kSupport + "translations.Map", "x\nx\nx\n"},
        {kSupport + "translations.German", "Hallo $WHO$\nHallo $WHO$\nTschuess\n"},
        {kSupport + "Demo.mtx", "{S1}\n{S3}\nDOVUDODO$farewell$DOVUDODO\n"},
    };
    // Nothing is translated until LANGUAGE is set. Localization Variable matches the key's
    // variable name without regard to letter case, as the statement written "Farewell" takes the
    // third line.
    ASSERT_TRUE(fixture.Run(R"(
@title Demo
Set Variable | WHO | Welt
[id {S1}] Set Variable | GREETING | Hello
[id {S2}] Set Variable | UNTRANSLATED | Hello
Localization Variable | FAREWELL | Bye
Set Variable | LANGUAGE | German
[id {S3}] Set Variable | GREETING2 | Hello
[id {S4}] Set Variable | UNTRANSLATED2 | Hello
Localization Variable | FAREWELL2 | Bye
Localization Variable | Farewell | Bye
)"));
    EXPECT_EQ(fixture.Value("GREETING"), "Hello");        // no language yet
    EXPECT_EQ(fixture.Value("FAREWELL"), "Tschuess");     // the last statement, with a language
    EXPECT_EQ(fixture.Value("GREETING2"), "Hallo Welt");  // translated, then expanded
    EXPECT_EQ(fixture.Value("UNTRANSLATED2"), "Hello");   // no key for the identifier
    EXPECT_EQ(fixture.Value("FAREWELL2"), "Bye");         // the key names another variable
}

// ---- Get Temporary File, Convert Path, Convert Case -------------------------------------

TEST(GetTemporaryFile, CreatesAFileInTheTemporaryFolderUnderTheGuard) {
    RunFixture fixture;
    fixture.facts.temp_folder = "C:\\temp\\";
    // $tmp$ names the variable TMP. Each statement creates the next numbered file, qor1.tmp then
    // qor2.tmp, with one guard in Win32 mode held during its file call; guards_held back at 0
    // means every guard was released.
    ASSERT_TRUE(fixture.Run("Get Temporary File | $tmp$\nGet Temporary File | OTHER"));
    EXPECT_EQ(fixture.Value("TMP"), "C:\\temp\\qor1.tmp");
    EXPECT_EQ(fixture.Value("OTHER"), "C:\\temp\\qor2.tmp");
    EXPECT_EQ(fixture.platform.guard_modes, (std::vector<std::string>{"Win32", "Win32"}));
    EXPECT_EQ(fixture.platform.guards_held_by_file_calls, (std::vector<int>{1, 1}));
    EXPECT_EQ(fixture.platform.guards_held, 0);

    RunFixture failing;
    // The fake platform fails to create the file, and TMP is set to an empty text, replacing
    // "old".
    failing.platform.temporary_file_fails = true;
    ASSERT_TRUE(failing.Run("Set Variable | TMP | old\nGet Temporary File | TMP"));
    EXPECT_EQ(failing.Value("TMP"), "");
}

TEST(RedirectionGuard, FileCommandsHoldItWithThePlatformModeOfTheMoment) {
    RunFixture fixture;
    // This branch only switches the session to x64, so later file calls show whether the guard
    // takes the mode of the moment.
    fixture.branches.Set("Set 64 Bit Mode", [](RunContext& run, const Statement&) {
        run.session.platform_mode = "x64";
        return BranchOutcome::kContinue;
    });
    fixture.platform.found_names = {{"c:\\x", "X"}};
    ASSERT_TRUE(
        fixture.Run("Get Temporary File | T\nSet Variable | P | C:\\x\nConvert Case | P | TRUE\n"
                    "Set 64 Bit Mode\nConvert Path | P | FALSE\nConvert Path | P | TRUE"));
    // Three guarded calls: Get Temporary File in Win32 and both Convert Path statements in x64;
    // Convert Case makes no guarded call.
    EXPECT_EQ(fixture.platform.guard_modes, (std::vector<std::string>{"Win32", "x64", "x64"}));
    EXPECT_EQ(fixture.platform.guards_held_by_file_calls, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(fixture.platform.guards_held, 0);
}

struct PathCase {
    const char* value;  // as Set Variable writes it
    const char* short_form;
    const char* converted;
};

TEST(ConvertPath, BuildsTheLongFormComponentByComponent) {
    // The long form is looked up component by component: one unknown component empties the result,
    // a trailing backslash and the one after the drive are dropped, doubled backslashes from Set
    // Variable collapse, and ^x22 around the value makes no difference. For a UNC path the server
    // and share stay as written and only the components after them are looked up. TRUE asks for
    // the short form, empty when the path is unknown.
    const PathCase cases[] = {
        {"C:\\\\PROGRA~1\\\\my app\\\\file.TXT", "FALSE", "C:\\Program Files\\My App\\File.txt"},
        {"^x22C:\\PROGRA~1\\my app^x22", "FALSE", "C:\\Program Files\\My App"},
        {"C:\\PROGRA~1\\", "FALSE", "C:\\Program Files"},
        {"C:\\PROGRA~1\\missing\\file.txt", "FALSE", ""},
        {"C:\\", "FALSE", "C:"},
        {"C:", "FALSE", "C:"},
        {"", "FALSE", ""},
        {"\\\\server\\share\\dir\\", "FALSE", "\\\\server\\share\\Dir"},
        {"\\\\server\\share", "FALSE", "\\\\server\\share"},
        {"\\\\server\\share\\none", "FALSE", ""},
        {"C:\\Program Files\\My App", "TRUE", "C:\\PROGRA~1\\MYAPP~1"},
        {"C:\\nowhere", "TRUE", ""},
    };
    for (const PathCase& c : cases) {
        RunFixture fixture;
        // found_names maps a lower-case path to the spelling the fake file system gives for its
        // last component; short_paths maps a lower-case long path to its short form.
        fixture.platform.found_names = {{"c:\\progra~1", "Program Files"},
                                        {"c:\\progra~1\\my app", "My App"},
                                        {"c:\\progra~1\\my app\\file.txt", "File.txt"},
                                        {"\\\\server\\share\\dir", "Dir"}};
        fixture.platform.short_paths = {{"c:\\program files\\my app", "C:\\PROGRA~1\\MYAPP~1"}};
        ASSERT_TRUE(fixture.Run(std::string("Set Variable | P | ") + c.value +
                                "\nConvert Path | P | " + c.short_form));
        EXPECT_EQ(ScriptErrors(fixture), std::vector<std::string>{}) << c.value;
        EXPECT_EQ(fixture.Value("P"), c.converted) << c.value;
        // Every file call of the conversion was made with exactly one guard held.
        for (const int held : fixture.platform.guards_held_by_file_calls) {
            EXPECT_EQ(held, 1) << c.value;
        }
    }
}

TEST(ConvertCase, NormalisesThenMapsTheCase) {
    // TRUE and -1 upper-case the path after its doubled backslashes are collapsed, the leading
    // pair of a UNC path kept; "yes" lowers the case.
    EXPECT_EQ(RunAndRead("Set Variable | P | c:\\\\Data\\\\x.txt\nConvert Case | P | TRUE", "P"),
              "C:\\DATA\\X.TXT");
    EXPECT_EQ(RunAndRead("Set Variable | P | \\\\Srv\\Share\nConvert Case | P | -1", "P"),
              "\\\\SRV\\SHARE");
    EXPECT_EQ(RunAndRead("Set Variable | P | ABC\nConvert Case | P | yes", "P"), "abc");
}

// ---- Replace String ---------------------------------------------------------------------

struct ReplaceCase {
    const char* value;
    const char* find;
    const char* replacement;
    const char* ignore_case;
    const char* all;
    const char* result;
};

TEST(ReplaceString, ReplacesWithoutOverlap) {
    // Matches are taken left to right without overlap, so "aa" in "aaa" gives "ba", and the
    // inserted text is not searched again. An empty value or search text, or one longer than the
    // value, leaves the value alone. Search and replacement texts are expanded; without ignoring
    // case "A" finds only the capital, and -1 turns ignoring case on.
    const ReplaceCase cases[] = {
        {"aAa", "a", "b", "TRUE", "TRUE", "bbb"},
        {"aAa", "a", "b", "TRUE", "FALSE", "bAa"},
        {"aAa", "a", "b", "FALSE", "TRUE", "bAb"},
        {"aAa", "A", "b", "FALSE", "FALSE", "aba"},
        {"aaaa", "aa", "b", "FALSE", "TRUE", "bb"},
        {"aaa", "aa", "b", "FALSE", "TRUE", "ba"},
        {"ab", "a", "aa", "FALSE", "TRUE", "aab"},  // the replacement is not searched again
        {"abc", "abc", "", "FALSE", "TRUE", ""},
        {"", "a", "b", "TRUE", "TRUE", ""},
        {"abc", "", "x", "TRUE", "TRUE", "abc"},
        {"ab", "abc", "x", "TRUE", "TRUE", "ab"},
        {"one-two", "$DASH$", "$PLUS$", "FALSE", "TRUE", "one+two"},
        {"aXa", "x", "y", "-1", "-1", "aya"},
    };
    for (const ReplaceCase& c : cases) {
        const std::string listing =
            std::string("Set Variable | DASH | -\nSet Variable | PLUS | +\n") +
            "Set Variable | S | " + c.value + "\nReplace String | $s$ | " + c.find + " | " +
            c.replacement + " | " + c.ignore_case + " | " + c.all;
        EXPECT_EQ(RunAndRead(listing, "S"), c.result)
            << c.value << " / " << c.find << " / " << c.replacement;
    }
}

// ---- Extract Path -----------------------------------------------------------------------

struct ExtractCase {
    const char* value;
    const char* mode;
    const char* part;
};

TEST(ExtractPath, TakesThePartOfTheMode) {
    // Mode 0 gives the file name, 1 the name without its last extension, 2 the extension, 3 the
    // folder with its final backslash, 4 and 5 the root; for the first path 6, 7 and -1 give it
    // with doubled backslashes collapsed, and "$3" counts as 3. A bare name has no extension,
    // folder or root; a leading dot starts an extension and a dot in a folder does not;
    // "C:file.txt" has the folder "C:\"; for a UNC path mode 5 ends in a backslash even when
    // nothing follows.
    const ExtractCase cases[] = {
        {"C:\\\\Data\\\\file.tar.gz", "0", "file.tar.gz"},
        {"C:\\\\Data\\\\file.tar.gz", "1", "file.tar"},
        {"C:\\\\Data\\\\file.tar.gz", "2", "gz"},
        {"C:\\\\Data\\\\file.tar.gz", "3", "C:\\Data\\"},
        {"C:\\\\Data\\\\file.tar.gz", "4", "C:\\"},
        {"C:\\\\Data\\\\file.tar.gz", "5", "C:\\"},
        {"C:\\\\Data\\\\file.tar.gz", "6", "C:\\Data\\file.tar.gz"},
        {"C:\\\\Data\\\\file.tar.gz", "7", "C:\\Data\\file.tar.gz"},
        {"C:\\\\Data\\\\file.tar.gz", "-1", "C:\\Data\\file.tar.gz"},
        {"C:\\\\Data\\\\file.tar.gz", "$3", "C:\\Data\\"},
        {"C:\\file", "4", "C:\\"},
        {"C:file.txt", "0", "file.txt"},
        {"C:file.txt", "3", "C:\\"},
        {"readme", "1", "readme"},
        {"readme", "2", ""},
        {"readme", "3", ""},
        {"readme", "4", ""},
        {"readme", "5", ""},
        {"dir.d\\readme", "2", ""},
        {".profile", "1", ""},
        {"\\\\server\\share\\dir\\f.txt", "3", "\\\\server\\share\\dir\\"},
        {"\\\\server\\share\\dir\\f.txt", "5", "\\\\server\\share\\"},
        {"\\\\server\\share", "5", "\\\\server\\share\\"},
        {"\\\\server\\share\\dir\\f.txt", "6", "\\server\\share\\dir\\f.txt"},
    };
    for (const ExtractCase& c : cases) {
        const std::string listing =
            std::string("Set Variable | P | ") + c.value + "\nExtract Path | P | " + c.mode;
        EXPECT_EQ(RunAndRead(listing, "P"), c.part) << c.value << " mode " << c.mode;
    }
}

// ---- Parse String -----------------------------------------------------------------------

struct ParseCase {
    const char* source;
    const char* delimiter;
    const char* mode;
    const char* trim;
    const char* ignore_case;
    const char* left;
    const char* right;
};

TEST(ParseString, SplitsAtTheDelimiterOrCount) {
    // Mode 0 splits at the first delimiter and 1 at the last, so "aa" in "aaa" leaves "a" on the
    // right in mode 0 and on the left in mode 1. A numeric delimiter is a count: with 2, mode 2
    // gives "ab" and "cdef" and mode 3 "abcd" and "ef". A delimiter not found or empty puts the
    // whole source left in mode 0 and right in mode 1. Ignoring case folds A to Z only; TRUE trims
    // spaces and tabs from both parts.
    const ParseCase cases[] = {
        {"a=b=c", "=", "0", "FALSE", "FALSE", "a", "b=c"},
        {"a=b=c", "=", "1", "FALSE", "FALSE", "a=b", "c"},
        {"abcdef", "2", "2", "FALSE", "FALSE", "ab", "cdef"},
        {"abcdef", "2", "3", "FALSE", "FALSE", "abcd", "ef"},
        // Ends of the source.
        {"abc", "x", "0", "FALSE", "FALSE", "abc", ""},
        {"abc", "x", "1", "FALSE", "FALSE", "", "abc"},
        {"=abc", "=", "0", "FALSE", "FALSE", "", "abc"},
        {"abc=", "=", "0", "FALSE", "FALSE", "abc", ""},
        {"abc=", "=", "1", "FALSE", "FALSE", "abc", ""},
        {"=abc", "=", "1", "FALSE", "FALSE", "", "abc"},
        {"a::b::c", "::", "1", "FALSE", "FALSE", "a::b", "c"},
        {"aaa", "aa", "0", "FALSE", "FALSE", "", "a"},
        {"aaa", "aa", "1", "FALSE", "FALSE", "a", ""},
        {"abc", "", "0", "FALSE", "FALSE", "abc", ""},
        {"abc", "", "1", "FALSE", "FALSE", "", "abc"},
        {"", "=", "0", "FALSE", "FALSE", "", ""},
        // Counts.
        {"abcdef", "6", "3", "FALSE", "FALSE", "", ""},
        {"abcdef", "0", "2", "FALSE", "FALSE", "", "abcdef"},
        {"abcdef", "6", "2", "FALSE", "FALSE", "abcdef", ""},
        {"abcdef", "9", "2", "FALSE", "FALSE", "abcdef", ""},
        {"abcdef", "9", "3", "FALSE", "FALSE", "", "abcdef"},
        {"abcdef", "-2", "2", "FALSE", "FALSE", "", "abcdef"},
        {"abcdef", "0", "3", "FALSE", "FALSE", "abcdef", ""},
        {"abcdef", "$2", "2", "FALSE", "FALSE", "ab", "cdef"},
        {"abcdef", "two", "2", "FALSE", "FALSE", "", ""},
        {"abcdef", "-2147483648", "3", "FALSE", "FALSE", "abcdef", ""},
        {"abcdef", "2", "4", "FALSE", "FALSE", "", ""},
        // Letter case: A to Z only.
        {"aXbxc", "x", "0", "FALSE", "FALSE", "aXb", "c"},
        {"aXbxc", "x", "0", "FALSE", "TRUE", "a", "bxc"},
        {"aXbxc", "X", "1", "FALSE", "TRUE", "aXb", "c"},
        {"a^xC9b^xE9c", "^xE9", "0", "FALSE", "TRUE",
         "a\xC9"
         "b",
         "c"},
        // Trimming and the source's normalisation.
        {"^s^t a = b^s^s", "=", "0", "TRUE", "FALSE", "a", "b"},
        {"^s^t a = b^s^s", "=", "0", "FALSE", "FALSE", " \t a ", " b  "},
        {"C:\\\\a\\\\b", "\\", "1", "FALSE", "FALSE", "C:\\a", "b"},
        {"$SRC$", "$SEP$", "0", "FALSE", "FALSE", "x", "y"},
    };
    for (const ParseCase& c : cases) {
        const std::string listing =
            std::string("Set Variable | SRC | x;y\nSet Variable | SEP | ;\n") + "Parse String | " +
            c.source + " | " + c.delimiter + " | Left | $RIGHT$ | " + c.mode + " | " + c.trim +
            " | " + c.ignore_case;
        RunFixture fixture;
        ASSERT_TRUE(fixture.Run(listing));
        EXPECT_EQ(ScriptErrors(fixture), std::vector<std::string>{}) << listing;
        EXPECT_EQ(fixture.Value("LEFT"), c.left) << listing;
        EXPECT_EQ(fixture.Value("RIGHT"), c.right) << listing;
    }
}

TEST(ParseString, WritesOnlyTheNamedParts) {
    RunFixture fixture;
    // An empty name leaves that part unwritten: the first statement sets only R, the second only
    // L, and no variable with an empty name appears.
    ASSERT_TRUE(fixture.Run("Parse String | a=b | = | | R | 0\nParse String | c=d | = | L | | 0"));
    EXPECT_EQ(fixture.Value("R"), "b");
    EXPECT_EQ(fixture.Value("L"), "c");
    EXPECT_EQ(fixture.Value(""), std::nullopt);
}

// ---- Mathematics ------------------------------------------------------------------------

struct MathCase {
    const char* a;
    const char* b;
    const char* code;
    const char* result;
};

TEST(Mathematics, ComputesIn64BitsFrom32BitOperands) {
    // Operands must be 32-bit integers but results are 64-bit, so 2147483647 * 2147483647 gives
    // 4611686014132420609. Code 3 divides toward zero and 4 keeps the dividend's sign, both empty
    // for B = 0; 5, 6 and 7 are AND, OR and XOR (12 and 10 give 8, 14, 6). 8 and 9 shift left and
    // logically right by B's low byte: 259 shifts by 3, and a B of -1 by 255, giving 0. 10 is NOT
    // and skips B; 11 gives the first byte's code and 12 the character of A mod 256.
    const MathCase cases[] = {
        {"2147483647", "1", "0", "2147483648"},
        {"-2147483648", "1", "1", "-2147483649"},
        {"2147483647", "2147483647", "2", "4611686014132420609"},
        {"-2147483648", "-2147483648", "2", "4611686018427387904"},
        {"-2147483648", "-1", "3", "2147483648"},
        {"7", "2", "3", "3"},
        {"-7", "2", "3", "-3"},
        {"7", "0", "3", ""},
        {"-7", "2", "4", "-1"},
        {"7", "-2", "4", "1"},
        {"7", "0", "4", ""},
        {"12", "10", "5", "8"},
        {"12", "10", "6", "14"},
        {"12", "10", "7", "6"},
        {"-1", "1", "5", "1"},
        // Shifts: B's low 8 bits; 64 and more give 0.
        {"1", "40", "8", "1099511627776"},
        {"1", "63", "8", "-9223372036854775808"},
        {"1", "64", "8", "0"},
        {"1", "127", "8", "0"},
        {"1", "259", "8", "8"},
        {"1", "-1", "8", "0"},
        {"-1", "1", "9", "9223372036854775807"},
        {"-8", "60", "9", "15"},
        {"-1", "0", "9", "-1"},
        {"0", "junk", "10", "-1"},  // B is not read
        {"2147483647", "", "10", "-2147483648"},
        // Character codes.
        {"Apple", "", "11", "65"},
        {"^xE9t^xE9", "", "11", "233"},
        {"", "", "11", ""},
        {"65", "", "12", "A"},
        {"321", "", "12", "A"},
        {"-191", "", "12", "A"},
        // Integer texts and failures.
        {"$FF", "0x10", "0", "271"},
        {"^s-5", "+3", "0", "-2"},
        {"2147483648", "0", "0", ""},
        {"abc", "1", "0", ""},
        {"1", "", "0", ""},
        {"1", "1", "x", ""},
        {"1", "1", "16", ""},
        {"1", "1", "-1", ""},
        {"1", "1", "", ""},
        {"$X$", "$Y$", "$C$", ""},  // codes are not expanded
        {"$X$", "$Y$", "2", "42"},
    };
    for (const MathCase& c : cases) {
        // Any failure, such as an operand that is no 32-bit integer, a missing B or an unknown
        // code, sets R to an empty text in place of "old"; the operands are expanded but the code
        // is not, so "$C$" fails though C is 2.
        const std::string listing =
            std::string("Set Variable | X | 6\nSet Variable | Y | 7\nSet Variable | C | 2\n") +
            "Set Variable | R | old\nMathematics | " + c.a + " | " + c.b + " | " + c.code + " | R";
        EXPECT_EQ(RunAndRead(listing, "R"), c.result) << c.a << " " << c.code << " " << c.b;
    }
}

// The result name is upper-cased, so "sum" stores into SUM.
TEST(Mathematics, DeclaresTheResultVariableAsWritten) {
    RunFixture fixture;
    ASSERT_TRUE(fixture.Run("Mathematics | 1 | 2 | 0 | sum\nMathematics | 1 | 2 | 0 |"));
    EXPECT_EQ(fixture.Value("SUM"), "3");
}

// The statements, each code-15 result appended to ALL and followed by ";".
std::string CollectingResults(std::string_view statements) {
    std::string listing = "Set Variable | ALL |\nSet Variable | R |\n";
    std::size_t start = 0;
    while (start < statements.size()) {
        std::size_t end = statements.find('\n', start);
        if (end == std::string_view::npos) end = statements.size();
        const std::string_view line = statements.substr(start, end - start);
        listing.append(line).append("\n");
        // Only lines holding "| 15 |" draw from the generator, so only they get an append; an
        // empty draw still adds ";", which is how a failed draw shows as ";;".
        if (line.find("| 15 |") != std::string_view::npos) {
            listing += "Set Variable | ALL | $ALL$$R$;\n";
        }
        // end + 1 steps past the newline; after the last line it lies beyond size() and ends the
        // loop.
        start = end + 1;
    }
    return listing;
}

struct GeneratorCase {
    const char* what;
    const char* statements;
    const char* results;
};

TEST(Mathematics, GeneratorLastsForTheRun) {
    // Code 13 takes the multiplier and increment and 14 the seed; each 15 advances the state first
    // and gives it mod A. With 3, 1 and seed 5: 3*5+1 = 16 and 16 mod 7 = 2, then 3*16+1 = 49 and
    // 49 mod 100 = 49. With seed -6 the state becomes -17, giving 3 for A = 5, then -50, giving -1
    // for A = -7. Unseeded, the draw gives 0.
    const GeneratorCase cases[] = {
        {"unseeded: 0 mod A", "Mathematics | 7 | | 15 | R", "0;"},
        {"seeded by 13 and 14; A = 0 still advances the state",
         "Mathematics | 1103515245 | 12345 | 13 | S\nMathematics | 42 | | 14 | S\n"
         "Mathematics | 100 | | 15 | R\nMathematics | 0 | | 15 | R\n"
         "Mathematics | 100 | | 15 | R\nMathematics | 100 | | 15 | R",
         "79;;34;55;"},
        {"small seeds",
         "Mathematics | 3 | 1 | 13 | S\nMathematics | 5 | | 14 | S\n"
         "Mathematics | 7 | | 15 | R\nMathematics | 100 | | 15 | R",
         "2;49;"},
        {"an A that is no integer does not advance the state",
         "Mathematics | 3 | 1 | 13 | S\nMathematics | 5 | | 14 | S\n"
         "Mathematics | x | | 15 | R\nMathematics | 7 | | 15 | R",
         ";2;"},
        {"a negative V: the result of a positive A still lies in 0 to A - 1",
         "Mathematics | 3 | 1 | 13 | S\nMathematics | -6 | | 14 | S\n"
         "Mathematics | 5 | | 15 | R\nMathematics | -7 | | 15 | R",
         "3;-1;"},
    };
    for (const GeneratorCase& c : cases) {
        EXPECT_EQ(RunAndRead(CollectingResults(c.statements), "ALL"), c.results) << c.what;
    }
}

// ---- Script errors ----------------------------------------------------------------------

struct ErrorCase {
    const char* listing;
    const char* error;
};

TEST(VariableCommands, FailuresThatEndTheRun) {
    // Each error ends the run: AFTER is set only after the listing and must stay undefined, and
    // the one message names the failing line.
    const ErrorCase cases[] = {
        {"Set Variable | P | x\nExtract Path | P | two",
         "Line 2: 'two' is not a valid integer value"},
        {"Set Variable | P | x\nExtract Path | P |", "Line 2: '' is not a valid integer value"},
        {"Parse String | a | b | L | R | mode", "Line 1: 'mode' is not a valid integer value"},
        {"Set Variable | | x", "Line 1: Attempting to set value of undefined variable "},
    };
    for (const ErrorCase& c : cases) {
        RunFixture fixture;
        ASSERT_TRUE(fixture.Run(std::string(c.listing) + "\nSet Variable | AFTER | 1"));
        EXPECT_EQ(ScriptErrors(fixture), std::vector<std::string>{c.error}) << c.listing;
        EXPECT_EQ(fixture.Value("AFTER"), std::nullopt) << c.listing;
    }
}

// ---- The branches of the built families -------------------------------------------------

TEST(BuiltCommandBranches, EveryCommandOfABuiltFamilyHasABranch) {
    const CommandBranches branches = BuiltCommandBranches();
    for (const CommandRow& row : CommandTable()) {
        // Only families marked built need branches, and of their rows the block, none and
        // never-executed kinds must have none; the check runs both ways, so an extra branch fails
        // as well as a missing one.
        const bool needs_branch = IsFamilyBuilt(row.family) &&
                                  row.kind != CommandKind::kBlock &&
                                  row.kind != CommandKind::kNone &&
                                  row.kind != CommandKind::kNeverExecuted;
        EXPECT_EQ(branches.Find(row) != nullptr, needs_branch) << row.name;
    }
}

}  // namespace
