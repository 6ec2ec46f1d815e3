// "Display Dialog" and "Hide Dialog" outside a Wizard Loop, run by the real runner on compiled
// listings; the dialogs are the runner fixture's scripted fake (the dialog runtime's side is
// tested in tests/dialogs/wizard_test.cpp).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runner_fixture.h"

namespace {

using runnertest::RunFixture;
using runnertest::ScriptErrors;

// The expected error list for runs that must report none; it is compared whole, so any error text
// fails the check.
const std::vector<std::string> kNoErrors;

// One value given to PERSONALIZED, and whether the dialog must appear for it.
struct ConditionCase {
    const char* value;
    bool shown;
};

// The fifth field of Display Dialog is the condition, and the dialog shows only when its expanded
// value counts as true: "TRUE", "true" and "-1" show it, while "FALSE", the empty text and "x" do
// not.
TEST(DisplayDialog, ConditionVariableAgainstConditionValue) {
    const ConditionCase cases[] = {
        {"FALSE", false}, {"", false}, {"x", false}, {"TRUE", true}, {"-1", true}, {"true", true},
    };
    for (const ConditionCase& c : cases) {
        // Each case gets a fresh fixture, so the dialog calls and variables of one case cannot
        // leak into the next.
        RunFixture fixture;
        ASSERT_TRUE(fixture.Run(std::string("Set Variable | PERSONALIZED | ") + c.value +
                                "\nDisplay Dialog | Name | RES | TRUE | $PERSONALIZED$ |  | FALSE"));
        EXPECT_EQ(ScriptErrors(fixture), kNoErrors);
        EXPECT_EQ(!fixture.dialogs.calls.empty(), c.shown) << "PERSONALIZED=" << c.value;
        // When the dialog is skipped, RES is never defined rather than set empty; when it is
        // shown, the fake answers NEXT.
        EXPECT_EQ(fixture.Value("RES"), c.shown ? std::optional<std::string>("NEXT") : std::nullopt)
            << "PERSONALIZED=" << c.value;
    }
}

// The window handle is published by a non-modal display and read back as 0 after a modal one and
// after Hide Dialog.
TEST(DisplayDialog, NonModalPublishesItsWindowAndHideTakesItBack) {
    RunFixture fixture;
    ASSERT_TRUE(fixture.Run(
        "Display Dialog | Progress | RES | FALSE |  |  | \n"
        "Set Variable | SEEN | $WINDOWHANDLE$\n"
        "Display Dialog | Question | ANSWER | TRUE |  |  | \n"
        "Set Variable | AFTER_MODAL | $WINDOWHANDLE$\n"
        "Display Dialog | Progress | RES | FALSE |  |  | \n"
        "Hide Dialog\n"));
    EXPECT_EQ(ScriptErrors(fixture), kNoErrors);
    // A non-modal display writes NOTMODAL into its result variable instead of a button word.
    EXPECT_EQ(fixture.Value("RES"), "NOTMODAL");
    EXPECT_EQ(fixture.Value("SEEN"), "20816");  // 0x5150, the fake's window
    EXPECT_EQ(fixture.Value("ANSWER"), "NEXT");
    // After the modal display, WINDOWHANDLE reads 0 even though a non-modal page was up before it.
    EXPECT_EQ(fixture.Value("AFTER_MODAL"), "0");
    EXPECT_EQ(fixture.Value("WINDOWHANDLE"), "0");
    // Hide Dialog clears the session's own copy of the window as well as the variable.
    EXPECT_EQ(fixture.session.dialog_window, 0u);
    // The modal display is prepared while the progress page's window is the dialog window.
    EXPECT_EQ(fixture.dialogs.calls,
              (std::vector<std::string>{"display 0 not-modal 0", "display 2 modal 20816",
                                        "display 4 not-modal 0", "hide"}));
}

// Each outcome of the fake maps to its word, and a custom button's name is upper-cased, so
// BtnRepair gives BTNREPAIR.
TEST(DisplayDialog, ResultWordsOfTheCodes) {
    struct Case {
        DialogDisplayOutcome outcome;
        const char* text;
    };
    const Case cases[] = {
        {{kDialogNext, "", 0}, "NEXT"},
        {{kDialogBack, "", 0}, "BACK"},
        {{kDialogCancel, "", 0}, "CANCEL"},
        {{kDialogCustom, "BtnRepair", 0}, "BTNREPAIR"},
    };
    for (const Case& c : cases) {
        RunFixture fixture;
        // The queued outcome is what the fake answers for the single display below.
        fixture.dialogs.outcomes.push_back(c.outcome);
        // The result field is written as $RES$, yet the word lands in RES.
        ASSERT_TRUE(fixture.Run("Display Dialog | Page | $RES$ | TRUE |  |  | "));
        EXPECT_EQ(fixture.Value("RES"), c.text);
        // A modal display leaves no window published.
        EXPECT_EQ(fixture.Value("WINDOWHANDLE"), "0");
    }
}

// With the result field empty, only WINDOWHANDLE is written, here the fake's 20816.
TEST(DisplayDialog, WithoutResultVariableWritesOnlyTheWindow) {
    RunFixture fixture;
    ASSERT_TRUE(fixture.Run("Display Dialog | Page |  | FALSE |  |  | "));
    EXPECT_EQ(ScriptErrors(fixture), kNoErrors);
    EXPECT_EQ(fixture.Value("WINDOWHANDLE"), "20816");
}

}  // namespace
