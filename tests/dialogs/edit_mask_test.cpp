// The input mask of a mask edit: what the edit shows, what typing and erasing do, and the text
// the control keeps.

#include <gtest/gtest.h>

#include "edit_mask.h"

namespace {

TEST(EditMask, ShowsLiteralsAndBlanks) {
    struct Case {
        const char* mask;
        const char* text;
        const char* shown;
    };
    for (const Case& c : {Case{"!99/99/0000;1;_", "", "__/__/____"},
                          Case{"!99/99/0000;1;_", "12/31/2026", "12/31/2026"},
                          Case{"(999) 000-0000;1;_", "", "(___) ___-____"},
                          Case{">LL-000;0;*", "ab123", "AB-123"},
                          Case{"\\A99", "", "A__"},
                          Case{"00_00", "12 34", "12 34"},
                          Case{"000;1;_", "1x3", "1_3"}}) {
        EXPECT_EQ(EditMask(c.mask).Display(c.text), c.shown) << c.mask << " " << c.text;
    }
    EXPECT_TRUE(EditMask("").empty());
    EXPECT_TRUE(EditMask("--;1;_").empty());
}

TEST(EditMask, TypingFillsInputPositionsAndStepsOverLiterals) {
    const EditMask date("!99/99/0000;1;_");
    EditMask::Typed state{date.Display(""), 0};
    for (char c : std::string("12312026")) {
        const auto next = date.Type(state.shown, state.caret, c);
        ASSERT_TRUE(next.has_value()) << c;
        state = *next;
    }
    EXPECT_EQ(state.shown, "12/31/2026");
    EXPECT_EQ(state.caret, 10u);
    EXPECT_EQ(date.Text(state.shown), "12/31/2026");
    // Refused: a letter in a digit position, anything past the end.
    EXPECT_FALSE(date.Type("__/__/____", 0, 'x').has_value());
    EXPECT_FALSE(date.Type("12/31/2026", 10, '1').has_value());
    // The caret on a literal: the next input position takes the character.
    const auto after_slash = date.Type("12/__/____", 2, '3');
    ASSERT_TRUE(after_slash.has_value());
    EXPECT_EQ(after_slash->shown, "12/3_/____");
    EXPECT_EQ(after_slash->caret, 4u);

    const EditMask code(">LL-000;0;*");
    const auto upper = code.Type(code.Display(""), 0, 'a');
    ASSERT_TRUE(upper.has_value());
    EXPECT_EQ(upper->shown, "A*-***");
    EXPECT_EQ(code.Text("AB-123"), "AB123");
}

TEST(EditMask, BackspaceEmptiesThePositionBeforeTheCaret) {
    const EditMask date("!99/99/0000;1;_");
    const EditMask::Typed erased = date.Erase("12/31/2026", 3);
    EXPECT_EQ(erased.shown, "1_/31/2026");
    EXPECT_EQ(erased.caret, 1u);
    EXPECT_EQ(date.Erase("__/__/____", 0).caret, 0u);
    EXPECT_EQ(date.Text("1_/__/____"), "1 /  /");
}

}  // namespace
