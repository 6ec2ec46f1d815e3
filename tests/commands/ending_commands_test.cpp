// MessageBox and the commands that end the setup, run by the real runner on compiled listings
// over the runner fixture's recording platform (message boxes answered from a list, Run values
// and restarts recorded). The real message boxes, the real Run key and the real setup program
// are tested under Wine (message_box_gui_test.cpp, reboot_commands_windows_test.cpp,
// ending_setup_test.cpp).
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runner_fixture.h"

namespace {

using runnertest::FakePlatform;
using runnertest::kSupport;
using runnertest::RunFixture;
using runnertest::ScriptErrors;

// Compared whole against ScriptErrors, so any reported error fails the check.
const std::vector<std::string> kNoErrors;
// A product code in braces; the Reboot and Resume cases expect the Run value to be named after the
// first group of this GUID, here 1A2B3C4D.
constexpr char kProduct[] = "@product-code {1A2B3C4D-0000-1111-2222-333344445555}\n";

// ---- MessageBox -------------------------------------------------------------------------

TEST(MessageBox, CodesGiveTheFlagsAndThePressedButtonItsWord) {
    // Icon and buttons codes are given as text, together with the button the fake box answers, the
    // flags the box must receive and the word written to the variable.
    struct Case {
        const char* what;
        const char* icon;
        const char* buttons;
        int pressed;  // what the box answers
        std::uint32_t flags;
        const char* word;
    };
    // The flags are the icon's flag ORed with the buttons' flag, so icon 2 with buttons 2 gives
    // 0x30 | 1. Codes outside the tables, negative ones included, give 0. "$3" and "0x2" read as 3
    // and 2, giving 0x10 | 1. The answers 0, -1 and 11 give the empty text.
    const Case cases[] = {
        {"warning, OK and Cancel; Cancel", "2", "2", 2, 0x30 | 1, "CANCEL"},
        {"information, abort/retry/ignore; Retry", "0", "0", 4, 0x40 | 2, "RETRY"},
        {"question, Yes and No; Yes", "1", "4", 6, 0x20 | 4, "YES"},
        {"error, Retry and Cancel; Retry", "3", "3", 4, 0x10 | 5, "RETRY"},
        {"Yes, No and Cancel; No", "1", "5", 7, 0x20 | 3, "NO"},
        {"OK alone; OK", "0", "1", 1, 0x40, "OK"},
        {"Ignore", "2", "0", 5, 0x30 | 2, "IGNORE"},
        {"Abort", "2", "0", 3, 0x30 | 2, "ABORT"},
        {"codes beyond the tables: no icon, OK alone", "4", "6", 1, 0, "OK"},
        {"negative codes: no icon, OK alone", "-1", "-1", 1, 0, "OK"},
        {"hexadecimal integer texts are integers", "$3", "0x2", 1, 0x10 | 1, "OK"},
        {"no box could be shown: the empty text", "2", "2", 0, 0x30 | 1, ""},
        {"a failure answered as -1: the empty text", "2", "2", -1, 0x30 | 1, ""},
        {"an answer no button gives: the empty text", "2", "2", 11, 0x30 | 1, ""},
    };
    for (const Case& c : cases) {
        RunFixture fixture;
        // One answer is queued for the single box each case shows.
        fixture.platform.box_answers = {c.pressed};
        // RES is set first, so the cases that expect the empty text prove it is overwritten rather
        // than left as before.
        ASSERT_TRUE(
            fixture.Run(std::string("Set Variable | RES | before\nMessageBox | Cap | Text | ") +
                        c.icon + " | " + c.buttons + " | RES"))
            << c.what;
        EXPECT_EQ(ScriptErrors(fixture), kNoErrors) << c.what;
        ASSERT_EQ(fixture.platform.boxes.size(), 1u) << c.what;
        EXPECT_EQ(fixture.platform.boxes[0].flags, c.flags) << c.what;
        EXPECT_EQ(fixture.Value("RES"), c.word) << c.what;
    }
}

// Caption and text are expanded, and $NEWLINE$ becomes CR LF. A box is owned by window 0 until a
// non-modal dialog has published its window, and by that window afterwards.
TEST(MessageBox, ShowsTheExpandedTextsOwnedByTheDialogWindow) {
    RunFixture fixture;
    fixture.platform.box_answers = {6};
    ASSERT_TRUE(fixture.Run(R"(
@title Demo
Set Variable | WHO | World
MessageBox | Hello $WHO$ | Line 1$NEWLINE$Line 2 | 1 | 4 | $answer$
Display Dialog | Progress |  | FALSE |  |  |
MessageBox | Second | Owned | 1 | 1 |
)"));
    EXPECT_EQ(ScriptErrors(fixture), kNoErrors);
    ASSERT_EQ(fixture.platform.boxes.size(), 2u);
    EXPECT_EQ(fixture.platform.boxes[0].caption, "Hello World");
    EXPECT_EQ(fixture.platform.boxes[0].text, "Line 1\r\nLine 2");
    EXPECT_EQ(fixture.platform.boxes[0].owner, 0u);
    EXPECT_EQ(fixture.platform.boxes[1].owner, 0x5150u);  // the non-modal dialog's window
    // The result variable named $answer$ is defined upper-cased; without one nothing is written.
    EXPECT_EQ(fixture.Value("ANSWER"), "YES");
}

// In a silent run no box appears and the result variable is left alone: RES keeps its old value,
// NEWRES is never created, and the run goes on.
TEST(MessageBox, SilentRunShowsNothingAndKeepsTheVariable) {
    RunFixture fixture;
    fixture.facts.silent = "TRUE";
    ASSERT_TRUE(
        fixture.Run("Set Variable | RES | before\n"
                    "MessageBox | Cap | Text | 2 | 2 | RES\n"
                    "MessageBox | Cap | Text | 2 | 2 | NEWRES\n"
                    "Set Variable | AFTER | 1"));
    EXPECT_TRUE(fixture.platform.boxes.empty());
    EXPECT_EQ(fixture.Value("RES"), "before");
    EXPECT_EQ(fixture.Value("NEWRES"), std::nullopt);
    EXPECT_EQ(fixture.Value("AFTER"), "1");
}

// The codes are read before the silent flag is looked at: a bad code ends a silent run too.
TEST(MessageBox, CodesThatAreNoIntegersAreScriptErrors) {
    // error is null when the case expects no error.
    struct Case {
        const char* icon;
        const char* buttons;
        bool silent;
        const char* error;
    };
    // A bad code gives one error naming the line and the text. The empty text, a decimal fraction
    // and a number beyond the integer range all fail. In the silent case a bad code reports no
    // error, yet the run still stops, since AFTER stays undefined.
    const Case cases[] = {
        {"x", "1", false, "Line 1: 'x' is not a valid integer value"},
        {"1", "", false, "Line 1: '' is not a valid integer value"},
        {"1", "2.0", false, "Line 1: '2.0' is not a valid integer value"},
        {"99999999999", "1", false, "Line 1: '99999999999' is not a valid integer value"},
        {"x", "1", true, nullptr},
    };
    for (const Case& c : cases) {
        RunFixture fixture;
        if (c.silent) fixture.facts.silent = "TRUE";
        ASSERT_TRUE(fixture.Run(std::string("MessageBox | Cap | Text | ") + c.icon + " | " +
                                c.buttons + " | RES\nSet Variable | AFTER | 1"));
        EXPECT_TRUE(fixture.platform.boxes.empty()) << c.icon << "/" << c.buttons;
        EXPECT_EQ(ScriptErrors(fixture), c.error ? std::vector<std::string>{c.error} : kNoErrors)
            << c.icon << "/" << c.buttons;
        // No case reaches the statement after the MessageBox.
        EXPECT_EQ(fixture.Value("AFTER"), std::nullopt) << c.icon << "/" << c.buttons;
    }
}

// A translation is used only once LANGUAGE is set, and only for a statement whose id is listed in
// Demo.mtx. The translated caption is still expanded, so $WHO$ becomes Welt.
TEST(MessageBox, TranslatesCaptionAndTextWhileALanguageIsSelected) {
    RunFixture fixture;
    // The fixture serves these files from the support folder: the German lines, and Demo.mtx,
    // named like the @title below, which lists the id {A1}.
    fixture.translation_files.files = {
        {kSupport + "translations.Map", "x\nx\nx\n"},
        {kSupport + "translations.German", "Frage an $WHO$\nWirklich?\n"},
        {kSupport + "Demo.mtx", "{A1}\n"},
    };
    ASSERT_TRUE(fixture.Run(R"(
@title Demo
Set Variable | WHO | Welt
[id {A1}] MessageBox | Question to $WHO$ | Really? | 1 | 4 |
Set Variable | LANGUAGE | German
[id {A1}] MessageBox | Question to $WHO$ | Really? | 1 | 4 |
[id {A2}] MessageBox | Untranslated | Text | 1 | 4 |
)"));
    EXPECT_EQ(ScriptErrors(fixture), kNoErrors);
    ASSERT_EQ(fixture.platform.boxes.size(), 3u);
    EXPECT_EQ(fixture.platform.boxes[0].caption, "Question to Welt");  // no language yet
    EXPECT_EQ(fixture.platform.boxes[1].caption, "Frage an Welt");     // translated, expanded
    EXPECT_EQ(fixture.platform.boxes[1].text, "Wirklich?");
    EXPECT_EQ(fixture.platform.boxes[2].caption, "Untranslated");  // no key for the identifier
}

// ---- Terminate Install, Terminate with Exit Code -----------------------------------------

TEST(TerminateInstall, EndsTheRunAsAfterTheLastStatement) {
    // Terminate Install inside a taken If stops at once and skips the rest of the block and
    // everything after it. The end of the run still happens, with WriteInstanceData last; the exit
    // code stays unchanged and no restart is asked for.
    RunFixture fixture;
    fixture.session.exit_code = 4;  // a code set before stays
    ASSERT_TRUE(fixture.Run(R"(
Set Variable | X | 1
If | X | 0 | 1 | FALSE
  Terminate Install
  Set Variable | INSIDE | 1
End
Set Variable | AFTER | 1
)"));
    EXPECT_EQ(ScriptErrors(fixture), kNoErrors);
    EXPECT_EQ(fixture.Value("INSIDE"), std::nullopt);
    EXPECT_EQ(fixture.Value("AFTER"), std::nullopt);
    EXPECT_EQ(fixture.session.exit_code, 4);
    EXPECT_EQ(fixture.steps.calls.back(), "WriteInstanceData");
    EXPECT_TRUE(fixture.platform.restarts.empty());
}

// The expanded text is read as a 32-bit signed integer, and anything else gives 0. So 2147483647
// is kept while 2147483648 and 4294967296 give 0, 0x10 gives 16, a leading blank is accepted and a
// trailing 7^s is not.
TEST(TerminateWithExitCode, TheExpandedIntegerBecomesTheExitCode) {
    struct Case {
        const char* code;
        int exit_code;
    };
    const Case cases[] = {
        {"$CODE$", 3010},   {"3010", 3010},    {"-1", -1},
        {"0x10", 16},       {"abc", 0},        {"", 0},
        {"4294967296", 0},  {"2147483648", 0}, {"2147483647", 2147483647},
        {"$UNDEFINED$", 0}, {" 7", 7},         {"7^s", 0},
    };
    for (const Case& c : cases) {
        RunFixture fixture;
        fixture.session.exit_code = 5;  // replaced, also by 0
        ASSERT_TRUE(fixture.Run(std::string("Set Variable | CODE | 3010\n"
                                            "Terminate with Exit Code | ") +
                                c.code + "\nSet Variable | AFTER | 1"));
        EXPECT_EQ(ScriptErrors(fixture), kNoErrors) << c.code;
        EXPECT_EQ(fixture.session.exit_code, c.exit_code) << c.code;
        EXPECT_EQ(fixture.Value("AFTER"), std::nullopt) << c.code;
        // Even after an ending code, the end-of-run step still comes last.
        EXPECT_EQ(fixture.steps.calls.back(), "WriteInstanceData") << c.code;
    }
}

// ---- Reboot Computer, Reboot and Resume --------------------------------------------------

TEST(RebootComputer, RestartsOnceAndEndsTheRun) {
    // Each recorded restart holds the number of Run values written before it, so {0} means one
    // restart with no entry written.
    RunFixture fixture;
    ASSERT_TRUE(fixture.Run(std::string(kProduct) + "Reboot Computer\nSet Variable | AFTER | 1"));
    EXPECT_EQ(ScriptErrors(fixture), kNoErrors);
    EXPECT_EQ(fixture.platform.restarts, std::vector<std::size_t>{0});
    EXPECT_TRUE(fixture.platform.run_values.empty());
    EXPECT_EQ(fixture.Value("AFTER"), std::nullopt);
    EXPECT_EQ(fixture.steps.calls.back(), "WriteInstanceData");
}

// The Run value is named after the GUID's first group, with its case kept. Its command is the
// program path in quotes, with any quote inside the path dropped, followed by the command line
// when that is not empty. The machine key is used when ALLUSERS is true or -1, and the user key
// otherwise.
TEST(RebootAndResume, WritesTheResumeEntryThenRestarts) {
    using RunValue = FakePlatform::RunValue;
    const std::string guid = "@product-code {1A2B3C4D-0000-1111-2222-333344445555}\n";
    struct Case {
        const char* what;
        std::string head;  // directives and statements before Reboot and Resume
        const char* all_users;
        const char* command_line;
        const char* program;
        std::optional<RunValue> written;
    };
    // In the fourth case the fact says FALSE, but the script sets ALLUSERS to TRUE first, and the
    // machine key is used. Product codes without braces, or not a whole GUID, write no entry but
    // still restart.
    const Case cases[] = {
        {"all users: the machine's Run key", guid, "TRUE", "/s A=1", "C:\\Setup Files\\setup.exe",
         RunValue{true, "1A2B3C4D", "\"C:\\Setup Files\\setup.exe\" /s A=1"}},
        {"per user", guid, "FALSE", "", "C:\\setup.exe",
         RunValue{false, "1A2B3C4D", "\"C:\\setup.exe\""}},
        {"-1 is true", guid, "-1", "", "C:\\setup.exe",
         RunValue{true, "1A2B3C4D", "\"C:\\setup.exe\""}},
        {"ALLUSERS changed by the script", guid + "Set Variable | ALLUSERS | TRUE\n", "FALSE", "",
         "C:\\s.exe", RunValue{true, "1A2B3C4D", "\"C:\\s.exe\""}},
        {"lower-case digits kept", "@product-code {abcdef12-0000-1111-2222-333344445555}\n",
         "FALSE", "", "C:\\s.exe", RunValue{false, "abcdef12", "\"C:\\s.exe\""}},
        {"a quote in the program path is dropped", guid, "FALSE", "x", "C:\\a\"b.exe",
         RunValue{false, "1A2B3C4D", "\"C:\\ab.exe\" x"}},
        {"product code without braces: no entry",
         "@product-code 1A2B3C4D-0000-1111-2222-333344445555\n", "TRUE", "", "C:\\s.exe",
         std::nullopt},
        {"product code that is no GUID: no entry", "@product-code {1A2B3C4D}\n", "TRUE", "",
         "C:\\s.exe", std::nullopt},
    };
    for (const Case& c : cases) {
        RunFixture fixture;
        fixture.facts.all_users = c.all_users;
        fixture.facts.command_line = c.command_line;
        // The program the resume entry starts; it is set per case to check the quoting.
        fixture.session.resume_program = c.program;
        ASSERT_TRUE(fixture.Run(c.head + "Reboot and Resume\nSet Variable | AFTER | 1")) << c.what;
        EXPECT_EQ(ScriptErrors(fixture), kNoErrors) << c.what;
        const std::vector<RunValue> expected =
            c.written ? std::vector<RunValue>{*c.written} : std::vector<RunValue>{};
        EXPECT_EQ(fixture.platform.run_values, expected) << c.what;
        // One restart, after the entry was written.
        EXPECT_EQ(fixture.platform.restarts, std::vector<std::size_t>{expected.size()}) << c.what;
        EXPECT_EQ(fixture.Value("AFTER"), std::nullopt) << c.what;
    }
}

// A failed write of the Run value is no script error, and the restart still happens, with no entry
// written before it.
TEST(RebootAndResume, RestartsWhenTheEntryCannotBeWritten) {
    RunFixture fixture;
    fixture.platform.run_value_fails = true;
    ASSERT_TRUE(fixture.Run(std::string(kProduct) + "Reboot and Resume\nSet Variable | AFTER | 1"));
    EXPECT_EQ(ScriptErrors(fixture), kNoErrors);
    EXPECT_EQ(fixture.platform.restarts, std::vector<std::size_t>{0});
    EXPECT_EQ(fixture.Value("AFTER"), std::nullopt);
}

// A command line of at least 10000 characters, full of quotes and blanks, is appended unchanged
// after the quoted program path, without being cut or escaped.
TEST(RebootAndResume, LongCommandLineWithQuotesIsCarriedWhole) {
    std::string command_line;
    while (command_line.size() < 10000) command_line += "\"quoted arg\" NAME=\"a b\" ";
    RunFixture fixture;
    fixture.facts.command_line = command_line;
    fixture.session.resume_program = "C:\\Program Files\\Vendor\\setup.exe";
    ASSERT_TRUE(fixture.Run(std::string(kProduct) + "Reboot and Resume"));
    ASSERT_EQ(fixture.platform.run_values.size(), 1u);
    EXPECT_EQ(fixture.platform.run_values[0].command,
              "\"C:\\Program Files\\Vendor\\setup.exe\" " + command_line);
}

}  // namespace
