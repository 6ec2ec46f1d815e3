// The control model without a dialog: the kinds and their property tables, the property text
// form that rules use, and the parsing of rule lines.

#include <gtest/gtest.h>

#include "control_preparation.h"
#include "dialog_control.h"
#include "dialog_rules.h"
#include "template_texts.h"

namespace {

// Each kind's numeric value equals its position in ControlKinds, and KindOfClass maps every listed
// class name back to it. Name lookup ignores case and gives none for a class not in the list.
// KindIs is one-way: a kBitBtn counts as a kButton but not the reverse.
TEST(ControlKinds, TheThirtyEightClassesInTheirOrder) {
    ASSERT_EQ(ControlKinds().size(), kControlKindCount);
    EXPECT_EQ(ControlKinds().front().class_name, "TLabel");
    EXPECT_EQ(ControlKinds().back().class_name, "TRzBmpButton");
    for (std::size_t i = 0; i < ControlKinds().size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(ControlKinds()[i].kind), i);
        EXPECT_EQ(KindOfClass(ControlKinds()[i].class_name), ControlKinds()[i].kind);
    }
    EXPECT_EQ(KindOfClass("tbitbtn"), ControlKind::kBitBtn);
    EXPECT_FALSE(KindOfClass("TFormDesigner").has_value());
    EXPECT_TRUE(KindIs(ControlKind::kBitBtn, ControlKind::kButton));
    EXPECT_FALSE(KindIs(ControlKind::kButton, ControlKind::kBitBtn));
    EXPECT_FALSE(KindIs(ControlKind::kMaskEdit, ControlKind::kEdit));
}

// A dialog file stores only what differs from a new control of the kind; what it leaves out
// has the kind's own value, not zero.
TEST(ControlKinds, PropertiesAFileLeavesOutHaveTheKindsValue) {
    // Each control is built fresh, so PropertyText shows the kind's starting value. For colours
    // this is the numeric text form, for example 16777215 for the Shape brush.
    struct Case {
        ControlKind kind;
        const char* property;
        const char* text;
    };
    for (const Case& c : {Case{ControlKind::kEdit, "BorderStyle", "bsSingle"},
                          Case{ControlKind::kListBox, "BorderStyle", "bsSingle"},
                          Case{ControlKind::kPanel, "BevelOuter", "bvRaised"},
                          Case{ControlKind::kPanel, "Alignment", "taCenter"},
                          Case{ControlKind::kRzCheckBox, "Alignment", "taRightJustify"},
                          Case{ControlKind::kShape, "Brush.Color", "16777215"},
                          Case{ControlKind::kShape, "Pen.Width", "1"},
                          Case{ControlKind::kGauge, "Kind", "gkHorizontalBar"},
                          Case{ControlKind::kUpDown, "Orientation", "udVertical"},
                          Case{ControlKind::kLabel, "Font.Color", "-16777208"},
                          Case{ControlKind::kForm, "Visible", "False"},
                          Case{ControlKind::kForm, "BorderStyle", "bsSizeable"}}) {
        const DialogControl control(c.kind, "C", nullptr);
        EXPECT_EQ(control.PropertyText(c.property), c.text)
            << ClassNameOf(c.kind) << "." << c.property;
    }
}

// Checks that every kind has Tag, Hint and Left, and compares every pair of names in its property
// table so a duplicate entry fails.
TEST(ControlKinds, EveryKindHasNameTagHintAndNoPropertyTwice) {
    for (const ControlKindInfo& info : ControlKinds()) {
        const DialogControl control(info.kind, "C", nullptr);
        EXPECT_TRUE(control.Has("Tag") && control.Has("Hint") && control.Has("Left"))
            << info.class_name;
        const auto table = KindProperties(info.kind);
        for (std::size_t i = 0; i < table.size(); ++i) {
            for (std::size_t j = i + 1; j < table.size(); ++j) {
                EXPECT_NE(table[i].name, table[j].name) << info.class_name;
            }
        }
    }
}

// Each case writes text through SetPropertyText and reads it back. Integers accept a leading blank
// and a $ hex prefix, so "$10" reads 16. Booleans ignore case on input but always read "True" or
// "False". Set brackets are optional and are dropped on reading, and one unknown element refuses
// the whole set. Colour names become their number, so clRed reads 255. Unknown properties and
// sub-properties are refused, and so is Picture.
TEST(PropertyText, ReadAndWriteByType) {
    struct Case {
        ControlKind kind;
        const char* property;
        const char* written;
        const char* read;  // nullptr: refused
    };
    const Case cases[] = {
        {ControlKind::kEdit, "Text", "C:\\App", "C:\\App"},
        {ControlKind::kEdit, "Tag", "42", "42"},
        {ControlKind::kEdit, "Tag", " -7", "-7"},
        {ControlKind::kEdit, "Tag", "$10", "16"},
        {ControlKind::kEdit, "Tag", "abc", nullptr},
        {ControlKind::kEdit, "Tag", "1.5", nullptr},
        {ControlKind::kEdit, "Tag", "99999999999", nullptr},
        {ControlKind::kButton, "Enabled", "false", "False"},
        {ControlKind::kButton, "Enabled", "True", "True"},
        {ControlKind::kButton, "Enabled", "1", nullptr},
        {ControlKind::kEdit, "CharCase", "ecUpperCase", "ecUpperCase"},
        {ControlKind::kEdit, "CharCase", "ecSideways", nullptr},
        {ControlKind::kEdit, "Anchors", "[akLeft,akBottom]", "akLeft,akBottom"},
        {ControlKind::kEdit, "Anchors", "akTop", "akTop"},
        {ControlKind::kEdit, "Anchors", "[akNowhere]", nullptr},
        {ControlKind::kEdit, "Color", "clRed", "255"},
        {ControlKind::kEdit, "Color", "16711680", "16711680"},
        {ControlKind::kEdit, "Font.Name", "Tahoma", "Tahoma"},
        {ControlKind::kEdit, "Font.Style", "[fsBold]", "fsBold"},
        {ControlKind::kListBox, "Items", "a\r\nb", "a\r\nb"},
        {ControlKind::kEdit, "Nothing", "1", nullptr},
        {ControlKind::kEdit, "Font.Nothing", "1", nullptr},
        {ControlKind::kImage, "Picture", "x", nullptr},
    };
    for (const Case& c : cases) {
        DialogControl control(c.kind, "C", nullptr);
        // Kept so that a refused write can be checked to leave the old value in place.
        const std::optional<std::string> before = control.PropertyText(c.property);
        const bool set = control.SetPropertyText(c.property, c.written);
        EXPECT_EQ(set, c.read != nullptr) << c.property << " := " << c.written;
        if (c.read != nullptr) {
            EXPECT_EQ(control.PropertyText(c.property), c.read) << c.property;
        } else {
            EXPECT_EQ(control.PropertyText(c.property), before) << c.property;
        }
    }
}

// Font.Name starts as the empty string, not a font name. TrackBar starts Max at 10.
TEST(PropertyText, DefaultsOfANewControl) {
    const DialogControl button(ControlKind::kButton, "Button1", nullptr);
    EXPECT_EQ(button.PropertyText("Enabled"), "True");
    EXPECT_EQ(button.PropertyText("Visible"), "True");
    EXPECT_EQ(button.PropertyText("Tag"), "0");
    EXPECT_EQ(button.PropertyText("Font.Name"), "");
    const DialogControl bar(ControlKind::kTrackBar, "T", nullptr);
    EXPECT_EQ(bar.PropertyText("Max"), "10");
}

// Replacing Items through the text form drops the old checks and resets ItemIndex to -1. Checking
// an index past the items is ignored and reads back false.
TEST(PropertyText, ChangingItemsClearsChecksAndSelection) {
    DialogControl list(ControlKind::kCheckListBox, "L", nullptr);
    list.SetItems({"A", "B"});
    list.SetItemChecked(1, true);
    list.SetItemIndex(1);
    list.SetPropertyText("Items", "C\r\nD");
    EXPECT_FALSE(list.ItemChecked(1));
    EXPECT_EQ(list.ItemIndex(), -1);
    list.SetItemChecked(5, true);  // beyond the items: nothing
    EXPECT_FALSE(list.ItemChecked(5));
}

// The parser ignores the first four characters and splits at exact texts. " = " or " <> " ends the
// property, with <> setting differs. ")  THEN  ", with two blanks on each side, ends the value.
// The first dot after it ends the target, and " := " ends the target property. A missing separator
// leaves that part empty and parsing goes on from the same place. The assigned text drops the
// final ";" but keeps inner dots, as in "v.w". "IF" and the empty line give a rule with every
// field empty or false.
TEST(DialogRules, ParseSplitsAtTheExactSeparators) {
    struct Case {
        const char* line;
        DialogRule rule;
    };
    const Case cases[] = {
        {"IF (CheckBox1.Checked = True)  THEN  Button1.Enabled := True;",
         {"CheckBox1", "Checked", false, "True", "Button1", "Enabled", "True"}},
        {"....A.B <> x y)  THEN  C.D := v.w;", {"A", "B", true, "x y", "C", "D", "v.w"}},
        // One blank around THEN is not the separator.
        // A missing separator gives an empty part; the text goes on unchanged.
        {"IF (A.B = 1) THEN C.D := 2;", {"A", "B", false, "", "1) THEN C", "D", "2"}},
        {"IF (A.B = 1)  THEN  C.D = 2;", {"A", "B", false, "1", "C", "", "D = 2"}},
        {"IF", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const DialogRule rule = ParseDialogRule(c.line);
        EXPECT_EQ(rule.control, c.rule.control) << c.line;
        EXPECT_EQ(rule.property, c.rule.property) << c.line;
        EXPECT_EQ(rule.differs, c.rule.differs) << c.line;
        EXPECT_EQ(rule.value, c.rule.value) << c.line;
        EXPECT_EQ(rule.target, c.rule.target) << c.line;
        EXPECT_EQ(rule.target_property, c.rule.target_property) << c.line;
        EXPECT_EQ(rule.assigned, c.rule.assigned) << c.line;
    }
}

// CollapseBackslashes halves runs of backslashes, so a run of three becomes two. A leading pair is
// kept, so "\\server" stays as it is. SplitLines accepts \r\n, \n and \r; a final break adds no
// empty line, but leading empty lines are kept. ProgressPosition reads 0x hex and caps at 100, so
// "101" gives 100.
TEST(DialogTexts, HelpersOfTheBinding) {
    EXPECT_EQ(CollapseBackslashes("C:\\\\a\\\\\\b"), "C:\\a\\\\b");
    EXPECT_EQ(CollapseBackslashes("\\\\server\\\\share"), "\\\\server\\share");
    EXPECT_EQ(SplitLines("a\r\nb\nc\rd\r\n"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("\r\n\r\nx"), (std::vector<std::string>{"", "", "x"}));
    EXPECT_EQ(ProgressPosition("0x10"), 16);
    EXPECT_EQ(ProgressPosition("101"), 100);

    // Texts are keyed by the pair, so "A.DF" with "MEDIT1" does not collide with "A.DFM" with
    // "EDIT1". The first record of a pair wins, and an unknown pair gives the empty string.
    TemplateTexts templates;
    templates.Record("A.DFM", "EDIT1", "first");
    templates.Record("A.DFM", "EDIT1", "second");
    templates.Record("A.DF", "MEDIT1", "other pair");
    EXPECT_EQ(templates.Lookup("A.DFM", "EDIT1"), "first");
    EXPECT_EQ(templates.Lookup("A.DF", "MEDIT1"), "other pair");
    EXPECT_EQ(templates.Lookup("B.DFM", "EDIT1"), "");
}

}  // namespace
