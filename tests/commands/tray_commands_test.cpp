// MessageBalloon and System Tray, run by the real runner on compiled listings over the runner
// fixture's scripted dialogs, which record the tray calls. The real tray icon and the wizard's
// windows are tested under Wine (tests/wizard/tray_gui_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner_fixture.h"
#include "tray_commands.h"

namespace {

using runnertest::kSupport;
using runnertest::RunFixture;
using runnertest::ScriptErrors;

// Compared with ScriptErrors wherever a run must end without any script error.
const std::vector<std::string> kNoErrors;

// The tray calls of a run, without the displays.
std::vector<std::string> TrayCalls(const RunFixture& fixture) {
    std::vector<std::string> calls;
    for (const std::string& call : fixture.dialogs.calls) {
        // rfind with position 0 only matches at the start, so this keeps every call that does not
        // begin with "display".
        if (call.rfind("display", 0) != 0) calls.push_back(call);
    }
    return calls;
}

TEST(MessageBalloon, TimeOutsAndIconCodes) {
    struct Case {
        const char* icon;
        const char* timeout;
        const char* expected;  // the flags and the time-out in milliseconds
    };
    // Icon codes 0, 1 and 2 give flags 1, 2 and 3; any other integer gives 0. The time-out is
    // given in seconds: 20 stays 20000 ms, 45 is held to 30000, while 5, -4, empty and non-numeric
    // text become 10000, and "$1E" reads as hexadecimal 30.
    const Case cases[] = {
        {"0", "5", "1|10000"},   {"1", "45", "2|30000"},  {"2", "", "3|10000"},
        {"0", "20", "1|20000"},  {"0", "abc", "1|10000"}, {"0", "-4", "1|10000"},
        {"0", "$1E", "1|30000"}, {"3", "10", "0|10000"},  {"-1", "30", "0|30000"},
    };
    for (const Case& c : cases) {
        RunFixture fixture;
        // The balloon call carries the title from @title, then the balloon's title and text after
        // $WHO$ is expanded.
        ASSERT_TRUE(fixture.Run(std::string("@title Demo\nSet Variable | WHO | Ann\n"
                                            "MessageBalloon | Hello $WHO$ | Done. | ") +
                                c.icon + " | " + c.timeout));
        EXPECT_EQ(ScriptErrors(fixture), kNoErrors) << c.icon << "/" << c.timeout;
        EXPECT_EQ(
            TrayCalls(fixture),
            std::vector<std::string>{std::string("balloon Demo|Hello Ann|Done.|") + c.expected})
            << c.icon << "/" << c.timeout;
    }
}

// An icon code that is no integer gives a script error and no balloon; a silent run skips the
// balloon without an error and goes on to the next statement.
TEST(MessageBalloon, BadIconCodeIsAScriptErrorAndSilentRunsShowNothing) {
    RunFixture bad;
    ASSERT_TRUE(bad.Run("MessageBalloon | T | X | info | 5\nSet Variable | AFTER | 1"));
    EXPECT_EQ(ScriptErrors(bad),
              std::vector<std::string>{"Line 1: 'info' is not a valid integer value"});
    EXPECT_TRUE(TrayCalls(bad).empty());

    RunFixture silent;
    silent.facts.silent = "TRUE";
    ASSERT_TRUE(silent.Run("MessageBalloon | T | X | 1 | 5\nSet Variable | AFTER | 1"));
    EXPECT_EQ(ScriptErrors(silent), kNoErrors);
    EXPECT_EQ(silent.Value("AFTER"), "1");
    EXPECT_TRUE(TrayCalls(silent).empty());
}

TEST(MessageBalloon, TitleAndTextAreTranslatedWhileALanguageIsSelected) {
    RunFixture fixture;
    // Demo.mtx holds the identifier {B1}, so the statement marked [id {B1}] takes the German
    // lines, and the translated text is expanded afterwards, which puts Ann into "Fertig, $WHO$".
    fixture.translation_files.files = {
        {kSupport + "translations.Map", "x\nx\nx\n"},
        {kSupport + "translations.German", "Fertig, $WHO$\nAlles installiert.\n"},
        {kSupport + "Demo.mtx", "{B1}\n"},
    };
    ASSERT_TRUE(fixture.Run(R"(
@title Demo
Set Variable | WHO | Ann
Set Variable | LANGUAGE | German
[id {B1}] MessageBalloon | Done, $WHO$ | All installed. | 0 | 10
)"));
    EXPECT_EQ(ScriptErrors(fixture), kNoErrors);
    EXPECT_EQ(TrayCalls(fixture),
              std::vector<std::string>{"balloon Demo|Fertig, Ann|Alles installiert.|1|10000"});
}

TEST(SystemTray, FlagsActInOrderOnlyWhenExactlyTrue) {
    struct Case {
        const char* flags;
        bool silent;
        std::vector<std::string> expected;
    };
    // Each flag acts only when it is exactly TRUE, the four in order: the first shows the tray
    // icon and sends the window to the tray, the second only shows the icon, the third restores
    // the window, the fourth hides the icon and restores. A silent run leaves out "tray Demo" but
    // keeps the rest. With no non-modal display the window number is 0.
    const Case cases[] = {
        {"TRUE | FALSE | FALSE | FALSE", false, {"tray Demo", "to tray 0"}},
        {"TRUE | FALSE | FALSE | FALSE", true, {"to tray 0"}},
        {"FALSE | TRUE | FALSE | FALSE", false, {"tray Demo"}},
        {"FALSE | TRUE | FALSE | FALSE", true, {}},
        {"FALSE | FALSE | TRUE | FALSE", false, {"restore 0"}},
        {"FALSE | FALSE | FALSE | TRUE", false, {"tray hidden", "restore 0"}},
        {"FALSE | FALSE | FALSE | TRUE", true, {"tray hidden", "restore 0"}},
        {"TRUE | TRUE | TRUE | TRUE",
         false,
         {"tray Demo", "to tray 0", "tray Demo", "restore 0", "tray hidden", "restore 0"}},
        {"true | True | yes | 1", false, {}},
        {"| | |", false, {}},
    };
    for (const Case& c : cases) {
        RunFixture fixture;
        if (c.silent) fixture.facts.silent = "TRUE";
        ASSERT_TRUE(fixture.Run(std::string("@title Demo\nSystem Tray | ") + c.flags));
        EXPECT_EQ(ScriptErrors(fixture), kNoErrors) << c.flags;
        EXPECT_EQ(TrayCalls(fixture), c.expected) << c.flags << (c.silent ? " silent" : "");
    }
}

TEST(SystemTray, ActsOnTheDialogWindowOfTheLastNonModalDisplay) {
    RunFixture fixture;
    // The scripted Display Dialog returns as non-modal with window 20816, which both System Tray
    // statements then act on.
    fixture.dialogs.outcomes.push_back({kDialogNotModal, "", 20816});
    ASSERT_TRUE(fixture.Run(R"(
@title Demo
Display Dialog | progress | | FALSE | | |
System Tray | TRUE | FALSE | FALSE | FALSE
System Tray | FALSE | FALSE | FALSE | TRUE
)"));
    EXPECT_EQ(ScriptErrors(fixture), kNoErrors);
    EXPECT_EQ(TrayCalls(fixture), (std::vector<std::string>{"tray Demo", "to tray 20816",
                                                            "tray hidden", "restore 20816"}));
}

}  // namespace
