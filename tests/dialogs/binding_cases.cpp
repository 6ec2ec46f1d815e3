// The binding of dialog controls to variables, their roles and the rules, acted out through a
// ControlSetup (the test parameter): instantiated over the model alone here, and over real
// windows by the tests of the windowed controls, which compile this file too.

#include <gtest/gtest.h>

#include "binding_cases.h"
#include "script_error.h"

namespace dialogtest {

using K = ControlKind;

// Each bench is built from the ControlSetup that the test is instantiated with, so every case
// below runs once for each setup.
DialogBindingTest::DialogBindingTest() : bench(GetParam()) {}

namespace {

// Values written back from check lists and list boxes end every item with this line break.
const std::string kCrLf = "\r\n";

}  // namespace

// ---- Dialog table ------------------------------------------------------------------------------

TEST_P(DialogBindingTest, TwoKeysOfOneFileAreIndependentDialogs) {
    // The same form file under keys "3" and "7" gives two separate templates, so text replaced in
    // one leaves the other at its template text, and each key finds its own dialog.
    const std::vector<ControlRecipe> page = {{K::kEdit, "Edit1", {{"Text", "typed here"}}}};
    TPoolTemplate& three = bench.Build("3", "Folder.dfm", page);
    TPoolTemplate& seven = bench.Build("7", "Folder.dfm", page);
    bench.runtime->PrepareDialog("3");
    bench.runtime->PrepareDialog("7");
    bench.user->Replace(bench.Control(three, "Edit1"), "only in three");
    EXPECT_EQ(bench.Control(three, "Edit1").Text(), "only in three");
    EXPECT_EQ(bench.Control(seven, "Edit1").Text(), "typed here");
    EXPECT_EQ(bench.runtime->FindDialog("3"), &three);
    EXPECT_EQ(bench.runtime->FindDialog("7"), &seven);
}

// ---- Texts -------------------------------------------------------------------------------------

TEST_P(DialogBindingTest, ListItemThatExpandsToNothingDisappears) {
    // An item that expands to an empty text is dropped. Because every preparation rebuilds the
    // items from the template, the item comes back once OPTIONAL has a value.
    TPoolTemplate& dialog = bench.Build(
        "1", "Options.dfm",
        {{K::kListBox, "ListBox1", {{"Items.Strings", "First\r\n$OPTIONAL$\r\nLast"}}}});
    bench.Set("OPTIONAL", "");
    bench.runtime->PrepareDialog("1");
    EXPECT_EQ(bench.Control(dialog, "ListBox1").Items(),
              (std::vector<std::string>{"First", "Last"}));
    bench.Set("OPTIONAL", "Extras");
    bench.runtime->PrepareDialog("1");
    EXPECT_EQ(bench.Control(dialog, "ListBox1").Items(),
              (std::vector<std::string>{"First", "Extras", "Last"}));
}

// The form caption is expanded and gets the wizard suffix added. A second preparation expands the
// template again instead of the text already shown, so "Bob" takes the place of "Ann" and the
// suffix is not added a second time.
TEST_P(DialogBindingTest, EveryPreparationStartsFromTheTemplateText) {
    TPoolTemplate& dialog =
        bench.Build("1", "Welcome.dfm", {{K::kLabel, "Label1", {{"Caption", "Hello $USER$"}}}}, {},
                    "Install $TITLE$");
    bench.Set("USER", "Ann");
    bench.Set("TITLE", "Demo");
    bench.runtime->PrepareDialog("1");
    EXPECT_EQ(bench.Control(dialog, "Label1").Text(), "Hello Ann");
    EXPECT_EQ(dialog.Form().Text(), "Install Demo - Corvelle Wizard");
    bench.Set("USER", "Bob");
    bench.runtime->PrepareDialog("1");
    EXPECT_EQ(bench.Control(dialog, "Label1").Text(), "Hello Bob");
    EXPECT_EQ(dialog.Form().Text(), "Install Demo - Corvelle Wizard");
}

// With caption branding on, a caption that ends in the suffix twice loses exactly one of the two.
TEST_P(DialogBindingTest, BrandedCaptionLosesTheWizardSuffixOnce) {
    TPoolTemplate& dialog =
        bench.Build("1", "Welcome.dfm", {}, {}, "Demo - Corvelle Wizard - Corvelle Wizard");
    bench.session.caption_branding = true;
    bench.runtime->PrepareDialog("1");
    EXPECT_EQ(dialog.Form().Text(), "Demo - Corvelle Wizard");
}

// Memo1 has no hint, so it shows its expanded lines and is read-only. Memo2's hint names a
// variable that is not set, so it keeps the unexpanded template text and stays editable.
TEST_P(DialogBindingTest, MemoWithoutHintIsReadOnlyAndExpandedWithMissingVariableEditable) {
    bench.Set("NAME", "Demo");
    TPoolTemplate& dialog = bench.Build(
        "1", "Memo.dfm",
        {{K::kMemo, "Memo1", {{"Lines.Strings", "About $NAME$"}}},
         {K::kMemo, "Memo2", {{"Lines.Strings", "About $NAME$"}, {"Hint", "MISSING"}}}});
    bench.runtime->PrepareDialog("1");
    EXPECT_EQ(bench.Control(dialog, "Memo1").Text(), "About Demo");
    EXPECT_EQ(bench.Control(dialog, "Memo1").PropertyText("ReadOnly"), "True");
    EXPECT_EQ(bench.Control(dialog, "Memo2").Text(), "About $NAME$");
    EXPECT_EQ(bench.Control(dialog, "Memo2").PropertyText("ReadOnly"), "False");
}

// $NEWLINE$ in the variable splits it into memo lines, and the CR LF breaks the user types are
// written back as $NEWLINE$.
TEST_P(DialogBindingTest, MemoShowsAndWritesLinesThroughNewlineMarks) {
    bench.Set("NOTES", "one$NEWLINE$two");
    TPoolTemplate& dialog =
        bench.Build("1", "Memo.dfm", {{K::kMemo, "Memo1", {{"Hint", "NOTES"}}}});
    bench.runtime->PrepareDialog("1");
    DialogControl& memo = bench.Control(dialog, "Memo1");
    EXPECT_EQ(memo.Items(), (std::vector<std::string>{"one", "two"}));
    bench.user->Replace(memo, "a\r\nb\r\nc");
    EXPECT_EQ(bench.Value("NOTES"), "a$NEWLINE$b$NEWLINE$c");
}

// ---- Edits -------------------------------------------------------------------------------------

TEST_P(DialogBindingTest, TargetEditDefaultsToCollapsedTargetUnlessItHasATemplate) {
    // The doubled backslashes in TARGETDIR are collapsed for a Tag 2 edit without text. Edit2 has
    // its own text, which is kept as it is, without expansion.
    bench.Set("TARGETDIR", "C:\\Program Files\\\\Maker\\\\App");
    TPoolTemplate& dialog =
        bench.Build("1", "Folder.dfm",
                    {{K::kEdit, "Edit1", {{"Tag", "2"}}},
                     {K::kEdit, "Edit2", {{"Tag", "2"}, {"Text", "$TARGETDIR$\\Sub"}}},
                     {K::kMaskEdit, "MaskEdit1", {{"Tag", "2"}}}});
    bench.runtime->PrepareDialog("1");
    EXPECT_EQ(bench.Control(dialog, "Edit1").Text(), "C:\\Program Files\\Maker\\App");
    EXPECT_EQ(bench.Control(dialog, "Edit2").Text(), "$TARGETDIR$\\Sub");
    // A mask edit gets the expansion without the collapse.
    EXPECT_EQ(bench.Control(dialog, "MaskEdit1").Text(), "C:\\Program Files\\\\Maker\\\\App");
}

// The hint "$username$" reads the variable USERNAME, while the write goes to the variable named by
// the whole hint in upper case, "$USERNAME$".
TEST_P(DialogBindingTest, EditWritesWhatTheUserTypesUnderItsHint) {
    TPoolTemplate& dialog =
        bench.Build("1", "Name.dfm", {{K::kEdit, "Edit1", {{"Hint", "$username$"}}}});
    bench.Set("USERNAME", "");
    bench.runtime->PrepareDialog("1");
    bench.user->Type(bench.Control(dialog, "Edit1"), "Ann");
    // Reading accepts $NAME$; writing uses the whole hint upper-cased.
    EXPECT_EQ(bench.Value("USERNAME"), "");
    EXPECT_EQ(bench.Value("$USERNAME$"), "Ann");
}

// Four characters leave the focus where it is. The fifth moves it to the control next in TabOrder,
// which is Part2 and not Part3, the control listed next.
TEST_P(DialogBindingTest, EditOfFiveCharactersMovesTheFocusAfterTheFifth) {
    TPoolTemplate& dialog = bench.Build(
        "1", "Serial.dfm",
        {{K::kEdit, "Part1", {{"MaxLength", "5"}, {"Hint", "PART1"}, {"TabOrder", "0"}}},
         {K::kEdit, "Part3", {{"TabOrder", "2"}}},
         {K::kEdit, "Part2", {{"TabOrder", "1"}}}});
    bench.runtime->PrepareDialog("1");
    DialogControl& first = bench.Control(dialog, "Part1");
    bench.user->Type(first, "ABCD");
    EXPECT_EQ(dialog.focused, nullptr);
    bench.user->Type(first, "E");
    EXPECT_EQ(dialog.focused, &bench.Control(dialog, "Part2"));
    EXPECT_EQ(bench.Value("PART1"), "ABCDE");
}

// ---- Lists -------------------------------------------------------------------------------------

TEST_P(DialogBindingTest, CheckListChecksLinesOfItsVariableAndWritesThemBack) {
    // Lines of the variable match items without regard to case, so "a" checks A. Preparation then
    // rewrites the variable as the checked items' own texts, each followed by CR LF. Checking B
    // places it in item order, between A and C.
    bench.Set("FEATURES", "a\r\nC");
    TPoolTemplate& dialog = bench.Build(
        "1", "Features.dfm",
        {{K::kCheckListBox, "Features", {{"Items.Strings", "A\r\nB\r\nC"}, {"Hint", "FEATURES"}}}});
    bench.runtime->PrepareDialog("1");
    DialogControl& list = bench.Control(dialog, "Features");
    EXPECT_TRUE(list.ItemChecked(0));
    EXPECT_FALSE(list.ItemChecked(1));
    EXPECT_TRUE(list.ItemChecked(2));
    EXPECT_EQ(bench.Value("FEATURES"), "A" + kCrLf + "C" + kCrLf);
    bench.user->CheckItem(list, 1, true);
    EXPECT_EQ(bench.Value("FEATURES"), "A" + kCrLf + "B" + kCrLf + "C" + kCrLf);
}

// Selecting Green writes "Green" with a line break after it. On the next preparation that value
// matches no item, so nothing is selected, while "green" selects item 1 whatever its case.
TEST_P(DialogBindingTest, ListBoxValueWithItsLineBreakSelectsNothingNextTime) {
    bench.Set("CHOICE", "");
    TPoolTemplate& dialog = bench.Build(
        "1", "Choice.dfm",
        {{K::kListBox, "ListBox1", {{"Items.Strings", "Red\r\nGreen"}, {"Hint", "CHOICE"}}}});
    bench.runtime->PrepareDialog("1");
    bench.user->SelectItem(bench.Control(dialog, "ListBox1"), 1);
    EXPECT_EQ(bench.Value("CHOICE"), "Green" + kCrLf);
    bench.runtime->PrepareDialog("1");
    EXPECT_EQ(bench.Control(dialog, "ListBox1").ItemIndex(), -1);
    bench.Set("CHOICE", "green");
    bench.runtime->PrepareDialog("1");
    EXPECT_EQ(bench.Control(dialog, "ListBox1").ItemIndex(), 1);
}

// The drop-down-list combo selects the matching item and shows the item's own spelling. The other
// combo shows the variable's text as it is and selects nothing. A selection writes the item's
// text.
TEST_P(DialogBindingTest, ComboBoxSelectsInADropDownListAndSetsTheTextOtherwise) {
    bench.Set("COLOR", "green");
    TPoolTemplate& dialog = bench.Build(
        "1", "Combo.dfm",
        {{K::kComboBox,
          "List",
          {{"Items.Strings", "Red\r\nGreen"}, {"Style", "csDropDownList"}, {"Hint", "COLOR"}}},
         {K::kComboBox, "Edit", {{"Items.Strings", "Red\r\nGreen"}, {"Hint", "COLOR"}}}});
    bench.runtime->PrepareDialog("1");
    EXPECT_EQ(bench.Control(dialog, "List").ItemIndex(), 1);
    EXPECT_EQ(bench.Control(dialog, "List").Text(), "Green");
    EXPECT_EQ(bench.Control(dialog, "Edit").ItemIndex(), -1);
    EXPECT_EQ(bench.Control(dialog, "Edit").Text(), "green");
    bench.user->SelectItem(bench.Control(dialog, "List"), 0);
    EXPECT_EQ(bench.Value("COLOR"), "Red");
}

// A click writes the state of every bound radio button, TRUE for the one clicked and FALSE for
// each of the others.
TEST_P(DialogBindingTest, RadioButtonsWriteEveryBoundButtonsState) {
    bench.Set("REPAIR", "TRUE");
    TPoolTemplate& dialog = bench.Build("1", "Maintenance.dfm",
                                        {{K::kRzRadioButton, "Repair", {{"Hint", "REPAIR"}}},
                                         {K::kRzRadioButton, "Remove", {{"Hint", "REMOVE"}}},
                                         {K::kRzRadioButton, "Modify", {{"Hint", "MODIFY"}}}});
    bench.runtime->PrepareDialog("1");
    EXPECT_TRUE(bench.Control(dialog, "Repair").Checked());
    bench.user->Click(bench.Control(dialog, "Remove"));
    EXPECT_EQ(bench.Value("REPAIR"), "FALSE");
    EXPECT_EQ(bench.Value("REMOVE"), "TRUE");
    EXPECT_EQ(bench.Value("MODIFY"), "FALSE");
}

// Only "TRUE" in any case, or "-1", checks the box; "1" and "" leave it unchecked. Each case
// rebuilds dialog "1" on the same bench.
TEST_P(DialogBindingTest, CheckBoxFollowsTheTruthOfItsVariable) {
    struct Case {
        const char* value;
        bool checked;
    };
    for (const Case& c : {Case{"TRUE", true}, Case{"true", true}, Case{"-1", true},
                          Case{"1", false}, Case{"", false}}) {
        bench.Set("AGREE", c.value);
        TPoolTemplate& dialog =
            bench.Build("1", "Licence.dfm", {{K::kRzCheckBox, "Agree", {{"Hint", "AGREE"}}}});
        bench.runtime->PrepareDialog("1");
        EXPECT_EQ(bench.Control(dialog, "Agree").Checked(), c.checked) << c.value;
    }
}

// ---- Progress and information texts -------------------------------------------------------------

TEST_P(DialogBindingTest, ProgressBarPositionFromProgress) {
    // Only the Tag 1 bar follows PROGRESS. 150 is clamped to 100, -5 to 0, and a word gives 100,
    // while an empty or unset PROGRESS keeps the template's 42. A fresh bench for each case keeps
    // PROGRESS truly unset in the last case.
    struct Case {
        std::optional<const char*> progress;
        std::int64_t position;
    };
    for (const Case& c : {Case{"150", 100}, Case{"-5", 0}, Case{"word", 100}, Case{"", 42},
                          Case{"37", 37}, Case{std::nullopt, 42}}) {
        DialogBench local(GetParam());
        if (c.progress) local.Set("PROGRESS", *c.progress);
        TPoolTemplate& dialog =
            local.Build("1", "Progress.dfm",
                        {{K::kProgressBar, "Bar", {{"Tag", "1"}, {"Position", "42"}}},
                         {K::kProgressBar, "Other", {{"Position", "42"}}}});
        local.runtime->PrepareDialog("1");
        EXPECT_EQ(local.Control(dialog, "Bar").Integer("Position"), c.position)
            << c.progress.value_or("(missing)");
        EXPECT_EQ(local.Control(dialog, "Other").Integer("Position"), 42);
    }
}

// Tag 1 shows PROGRESSTEXT expanded, including the $COUNT$ inside it. Tags 2 and 3 follow the
// selected component and stay empty until one is selected. Tag 4 shows the size required with
// thousands separators, and Tag 5 shows the space available. Selecting a row in the Tag 1 check
// list turns the component's $NEWLINE$ into CR LF.
TEST_P(DialogBindingTest, StaticTextsShowProgressTextAndComponentFigures) {
    bench.components.Define("Main", "The program$NEWLINE$itself", true);
    bench.components.SetSize("Main", 2048);
    TPoolTemplate& dialog =
        bench.Build("1", "Components.dfm",
                    {{K::kStaticText, "Status", {{"Tag", "1"}, {"Caption", "template"}}},
                     {K::kStaticText, "Description", {{"Tag", "2"}}},
                     {K::kStaticText, "Size", {{"Tag", "3"}}},
                     {K::kStaticText, "Required", {{"Tag", "4"}}},
                     {K::kStaticText, "Available", {{"Tag", "5"}}},
                     {K::kCheckListBox, "List", {{"Tag", "1"}}}});
    bench.Set("PROGRESSTEXT", "Copying $COUNT$");
    bench.Set("COUNT", "3");
    bench.runtime->PrepareDialog("1");
    EXPECT_EQ(bench.Control(dialog, "Status").Text(), "Copying 3");
    EXPECT_EQ(bench.Control(dialog, "Required").Text(), "2,048 bytes");
    // No TARGETDIR: the space available is -1.
    EXPECT_EQ(bench.Control(dialog, "Available").Text(), "-1 bytes");
    EXPECT_EQ(bench.Control(dialog, "Description").Text(), "");
    bench.user->SelectItem(bench.Control(dialog, "List"), 0);
    EXPECT_EQ(dialog.selected_component, "Main");
    EXPECT_EQ(bench.Control(dialog, "Description").Text(), "The program\r\nitself");
    EXPECT_EQ(bench.Control(dialog, "Size").Text(), "2,048 bytes");
}

// ---- Components --------------------------------------------------------------------------------

TEST_P(DialogBindingTest, ComponentTreeShowsTheModelAndSelectsItsFirstNode) {
    // The hidden Docs is left out, and the child is shown by the last part of its path. Image 1
    // marks a selected component and image 0 one that is not. Data numbers the nodes from 1. The
    // first node is expanded and selected, and that selection already writes PICKED. PICKED
    // receives the node text, while selected_component keeps the full path.
    bench.components.Define("Main", "", true);
    bench.components.Define("Main\\Java", "", false);
    bench.components.Define("Docs", "", true);
    bench.components.SetVisibility("Docs", false);
    TPoolTemplate& dialog =
        bench.Build("1", "Tree.dfm", {{K::kTreeView, "Tree", {{"Tag", "1"}, {"Hint", "PICKED"}}}});
    bench.runtime->PrepareDialog("1");
    DialogControl& tree = bench.Control(dialog, "Tree");
    ASSERT_EQ(tree.Nodes().size(), 2u);
    EXPECT_EQ(tree.Nodes()[0].text, "Main");
    EXPECT_EQ(tree.Nodes()[0].image_index, 1);
    EXPECT_EQ(tree.Nodes()[0].data, 1u);
    EXPECT_EQ(tree.Nodes()[1].text, "Java");
    EXPECT_EQ(tree.Nodes()[1].image_index, 0);
    EXPECT_EQ(tree.Nodes()[1].data, 2u);
    EXPECT_TRUE(tree.Nodes()[0].expanded);
    EXPECT_EQ(tree.SelectedNode(), 0u);
    // The initial event reports the selection.
    EXPECT_EQ(dialog.selected_component, "Main");
    EXPECT_EQ(bench.Value("PICKED"), "Main");
    bench.user->SelectNode(tree, 1);
    EXPECT_EQ(dialog.selected_component, "Main\\Java");
    EXPECT_EQ(bench.Value("PICKED"), "Java");
}

// A Tag 1 check list shows only the top-level components and no child. Unchecking Main deselects
// its child as well, and no variable is written.
TEST_P(DialogBindingTest, ComponentCheckListWritesStatesBackAndNoVariable) {
    bench.components.Define("Main", "", true);
    bench.components.Define("Main\\Java", "", true);
    bench.components.Define("Tools", "", false);
    TPoolTemplate& dialog =
        bench.Build("1", "List.dfm", {{K::kCheckListBox, "List", {{"Tag", "1"}}}});
    bench.runtime->PrepareDialog("1");
    DialogControl& list = bench.Control(dialog, "List");
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"Main", "Tools"}));
    EXPECT_TRUE(list.ItemChecked(0));
    bench.user->CheckItem(list, 0, false);
    EXPECT_FALSE(bench.components.IsSelected("Main"));
    EXPECT_FALSE(bench.components.IsSelected("Main\\Java"));
}

// ---- Folders -----------------------------------------------------------------------------------

TEST_P(DialogBindingTest, BrowsedFolderKeepsTheTailBelowTheDeepestExistingFolder) {
    // The deepest existing folder of TARGETDIR is C:\Program Files, which leaves the tail
    // Maker\App. Each browsed folder gets the tail appended, and the result is written to
    // TARGETDIR. "c:\program files\" takes the existing folder's spelling without a doubled
    // backslash. An empty choice gives an empty text.
    struct Case {
        const char* browsed;
        const char* shown;
    };
    for (const Case& c :
         {Case{"D:\\Tools", "D:\\Tools\\Maker\\App"}, Case{"C:\\Prog", "C:\\Prog\\Maker\\App"},
          Case{"C:\\Program Files", "C:\\Program Files\\Maker\\App"},
          Case{"c:\\program files\\", "C:\\Program Files\\Maker\\App"}, Case{"", ""}}) {
        DialogBench local(GetParam());
        local.files.AddFolder("C:\\Program Files");
        local.Set("TARGETDIR", "C:\\Program Files\\Maker\\App");
        TPoolTemplate& dialog = local.Build(
            "1", "Folder.dfm", {{K::kEdit, "Target", {{"Tag", "2"}, {"Hint", "TARGETDIR"}}}});
        local.runtime->PrepareDialog("1");
        local.runtime->ComputeTargetTail();
        EXPECT_EQ(local.runtime->TargetTail(), "Maker\\App");
        local.runtime->ApplyBrowsedFolder(dialog, c.browsed);
        EXPECT_EQ(local.Control(dialog, "Target").Text(), c.shown) << c.browsed;
        EXPECT_EQ(local.Value("TARGETDIR"), c.shown) << c.browsed;
    }
}

// The Tag 1 folder controls show the deepest existing folder of TARGETDIR, with a trailing
// backslash. The drive combo shows the drive letter of its variable. Once the tail is computed,
// choosing D:\Tools writes PICKED and rebuilds TARGETDIR with the tail, and choosing drive C
// writes its root.
TEST_P(DialogBindingTest, FolderControlsShowTheTargetFolderAndWriteTheirChoice) {
    bench.files.AddFolder("C:\\Program Files");
    bench.files.AddFolder("D:\\");
    bench.Set("TARGETDIR", "C:\\Program Files\\Maker\\App");
    bench.Set("DRIVE", "d:\\data");
    TPoolTemplate& dialog =
        bench.Build("1", "Folders.dfm",
                    {{K::kDirectoryListBox, "Dirs", {{"Tag", "1"}}},
                     {K::kPTShellTree, "Shell", {{"Tag", "1"}, {"Hint", "PICKED"}}},
                     {K::kDriveComboBox, "Drive", {{"Hint", "DRIVE"}}},
                     {K::kEdit, "Target", {{"Tag", "2"}, {"Hint", "TARGETDIR"}}}});
    bench.runtime->PrepareDialog("1");
    EXPECT_EQ(bench.Control(dialog, "Dirs").Folder(), "C:\\Program Files\\");
    EXPECT_EQ(bench.Control(dialog, "Shell").Folder(), "C:\\Program Files\\");
    EXPECT_TRUE(bench.Control(dialog, "Shell").SelectionKeptVisible());
    EXPECT_EQ(bench.Control(dialog, "Drive").Drive(), 'd');
    bench.runtime->ComputeTargetTail();
    bench.user->ChooseFolder(bench.Control(dialog, "Shell"), "D:\\Tools");
    EXPECT_EQ(bench.Value("PICKED"), "D:\\Tools");
    EXPECT_EQ(bench.Value("TARGETDIR"), "D:\\Tools\\Maker\\App");
    bench.user->ChooseFolder(bench.Control(dialog, "Drive"), "C");
    EXPECT_EQ(bench.Value("DRIVE"), "C:\\");
}

// A shell combo with Tag 1 shows the drive root of the target folder (which need not exist),
// when that root exists; its variable's folder otherwise.
TEST_P(DialogBindingTest, ShellComboWithTag1ShowsTheTargetDriveRoot) {
    // A target on d: shows "d:\" in the target's own spelling, since that root exists. Q: has no
    // existing root, and an empty target has no drive, so both fall back to PATH's folder.
    struct Case {
        const char* target;
        const char* shown;
    };
    for (const Case& c : {Case{"d:\\Apps\\Maker\\App", "d:\\"}, Case{"Q:\\App", "D:\\Data"},
                          Case{"", "D:\\Data"}}) {
        DialogBench local(GetParam());
        local.files.AddFolder("D:\\Data");
        local.Set("TARGETDIR", c.target);
        local.Set("PATH", "D:\\Data");
        TPoolTemplate& dialog = local.Build(
            "1", "Combo.dfm", {{K::kPTShellCombo, "Combo", {{"Tag", "1"}, {"Hint", "PATH"}}}});
        local.runtime->PrepareDialog("1");
        EXPECT_EQ(local.Control(dialog, "Combo").Folder(), c.shown) << c.target;
    }
}

// Tag 100 edits are updated after the change to TARGETDIR and show it with doubled backslashes
// collapsed, while the variable keeps the typed text. An edit whose variable does not exist keeps
// its own text, and no linked edit creates or writes a variable.
TEST_P(DialogBindingTest, LinkedControlsFollowTheirVariableWithoutWritingBack) {
    bench.Set("TARGETDIR", "C:\\App");
    TPoolTemplate& dialog = bench.Build(
        "1", "Linked.dfm",
        {{K::kEdit, "Target", {{"Hint", "TARGETDIR"}}},
         {K::kEdit, "Shown", {{"Tag", "100"}, {"Hint", "$TARGETDIR$"}}},
         {K::kEdit, "Unknown", {{"Tag", "100"}, {"Hint", "NOSUCH"}, {"Text", "kept"}}}});
    bench.runtime->PrepareDialog("1");
    bench.user->Replace(bench.Control(dialog, "Target"), "D:\\\\Other");
    EXPECT_EQ(bench.Control(dialog, "Shown").Text(), "D:\\Other");
    EXPECT_EQ(bench.Control(dialog, "Unknown").Text(), "kept");
    EXPECT_EQ(bench.Value("TARGETDIR"), "D:\\\\Other");
    EXPECT_FALSE(bench.Value("NOSUCH").has_value());
}

// ---- Support files -----------------------------------------------------------------------------

TEST_P(DialogBindingTest, SupportFilesAreLookedUpWithTheLanguageAndExplainedWhenMissing) {
    // Tag 1 memos load the readme and Tag 2 controls load the license. A missing file is replaced
    // by text telling what to add, and the rich edit's text also names .rtf files. The HTML viewer
    // and the player path point into kFolder.
    TPoolTemplate& dialog = bench.Build("1", "Readme.dfm",
                                        {{K::kMemo, "Readme", {{"Tag", "1"}}},
                                         {K::kMemo, "License", {{"Tag", "2"}}},
                                         {K::kRichEdit, "Rich", {{"Tag", "2"}}},
                                         {K::kHTMLViewer, "Html", {{"Tag", "1"}}},
                                         {K::kFlashFrame, "Flash", {{"Tag", "1"}}}});
    // No language: "readme..txt" comes first.
    bench.files.AddFile(kFolder + "\\readme..txt", "first\r\nsecond\r\n");
    bench.files.AddFile(kFolder + "\\readme.txt", "plain");
    bench.files.AddFile(kFolder + "\\index.htm", "<html/>");
    bench.runtime->PrepareDialog("1");
    EXPECT_EQ(bench.Control(dialog, "Readme").Items(),
              (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(bench.Control(dialog, "License").Text(),
              "Add a license..txt or license.txt file to your project as a support "
              "file/creative to display it here.");
    EXPECT_EQ(bench.Control(dialog, "Rich").Text(),
              "Add a license..rtf or license.rtf, or license..txt or license.txt file to your "
              "project as a support file/creative to display it here.");
    EXPECT_EQ(bench.Control(dialog, "Html").DocumentFile(), kFolder + "\\index.htm");
    EXPECT_EQ(bench.Control(dialog, "Flash").Text(),
              "Add a movie.swf file to your project to display it here.");
    EXPECT_EQ(bench.Control(dialog, "Flash").PlayerPath(), kFolder + "\\flash.ocx");
}

// ---- Rules -------------------------------------------------------------------------------------

TEST_P(DialogBindingTest, RulePairMakesAButtonFollowACheckBox) {
    // The rules are already applied during preparation, so the button starts disabled while the
    // box is unchecked. Each click then applies the rule that matches the new state.
    TPoolTemplate& dialog = bench.Build(
        "1", "Licence.dfm",
        {{K::kRzCheckBox, "CheckBox1", {{"Hint", "AGREE"}}}, {K::kButton, "Button1", {}}},
        {"IF (CheckBox1.Checked = True)  THEN  Button1.Enabled := True;",
         "IF (CheckBox1.Checked = False)  THEN  Button1.Enabled := False;"});
    bench.runtime->PrepareDialog("1");
    DialogControl& button = bench.Control(dialog, "Button1");
    EXPECT_FALSE(button.Enabled());
    bench.user->Click(bench.Control(dialog, "CheckBox1"));
    EXPECT_TRUE(button.Enabled());
    bench.user->Click(bench.Control(dialog, "CheckBox1"));
    EXPECT_FALSE(button.Enabled());
}

// With no rule for the unchecked state, the button stays enabled after the second click.
TEST_P(DialogBindingTest, SingleRuleNeverReverts) {
    TPoolTemplate& dialog = bench.Build(
        "1", "Licence.dfm",
        {{K::kRzCheckBox, "CheckBox1", {}}, {K::kButton, "Button1", {{"Enabled", "False"}}}},
        {"IF (CheckBox1.Checked = True)  THEN  Button1.Enabled := True;"});
    bench.runtime->PrepareDialog("1");
    bench.user->Click(bench.Control(dialog, "CheckBox1"));
    bench.user->Click(bench.Control(dialog, "CheckBox1"));
    EXPECT_TRUE(bench.Control(dialog, "Button1").Enabled());
}

TEST_P(DialogBindingTest, RuleValuesAndTargets) {
    struct Case {
        const char* rule;
        const char* edit2;  // Edit2's text afterwards
    };
    const Case cases[] = {
        // A value with a decimal point is a property reference; "1" is no control: empty.
        {"IF (Edit1.Text = 1.5)  THEN  Edit2.Text := hit;", "start"},
        {"IF (Edit1.Text = )  THEN  Edit2.Text := hit;", "start"},
        {"IF (Edit1.Text = 1,5)  THEN  Edit2.Text := hit;", "hit"},
        {"IF (Edit1.Text <> 1,5)  THEN  Edit2.Text := hit;", "start"},
        // A reference to another control's property on either side.
        {"IF (Edit1.Text = Edit3.Text)  THEN  Edit2.Text := Edit3.Text;", "1,5"},
        // Names ignore letter case, values do not.
        {"IF (edit1.text = 1,5)  THEN  EDIT2.TEXT := hit;", "hit"},
        {"IF (Edit1.Text = 1,5)  THEN  Edit2.Text := Edit9.Text;", ""},
        // A value that does not convert is ignored, as is a property that does not exist.
        {"IF (Edit1.Text = 1,5)  THEN  Edit2.Tag := abc;", "start"},
        {"IF (Edit1.Text = 1,5)  THEN  Edit2.Nothing := 1;", "start"},
        // Broken lines do nothing.
        {"IF (Edit1.Text = 1,5)  THEN  Edit2.Text", "start"},
        {"", "start"},
        {"xxxx", "start"},
    };
    // A fresh bench for each rule, evaluated once by PrepareDialog without any user action.
    // Edit2's Tag stays 7 in every case, so "abc" changed nothing.
    for (const Case& c : cases) {
        DialogBench local(GetParam());
        TPoolTemplate& dialog = local.Build("1", "Rules.dfm",
                                            {{K::kEdit, "Edit1", {{"Text", "1,5"}}},
                                             {K::kEdit, "Edit2", {{"Text", "start"}, {"Tag", "7"}}},
                                             {K::kEdit, "Edit3", {{"Text", "1,5"}}}},
                                            {c.rule});
        local.runtime->PrepareDialog("1");
        EXPECT_EQ(local.Control(dialog, "Edit2").Text(), c.edit2) << c.rule;
        EXPECT_EQ(local.Control(dialog, "Edit2").Tag(), 7) << c.rule;
    }
}

// The user's "b" triggers the second rule, which sets "a". The write-back of that change reaches
// FLIP, but the first rule does not fire again.
TEST_P(DialogBindingTest, RulesThatFlipAnEditBackAndForthEnd) {
    TPoolTemplate& dialog =
        bench.Build("1", "Flip.dfm", {{K::kEdit, "Edit1", {{"Text", "a"}, {"Hint", "FLIP"}}}},
                    {"IF (Edit1.Text = a)  THEN  Edit1.Text := b;",
                     "IF (Edit1.Text = b)  THEN  Edit1.Text := a;"});
    bench.runtime->PrepareDialog("1");
    bench.user->Replace(bench.Control(dialog, "Edit1"), "b");
    // One pass: b became a; the assignment's change wrote it back without a second pass.
    EXPECT_EQ(bench.Control(dialog, "Edit1").Text(), "a");
    EXPECT_EQ(bench.Value("FLIP"), "a");
}

// ---- Failures ----------------------------------------------------------------------------------

TEST_P(DialogBindingTest, TrackBarOnAWordFailsThePreparationButNotTheWriteBack) {
    // "high" makes preparation throw a ScriptError. The binding flag is cleared and the current
    // folder is back at C:\start, so a later preparation with "7" succeeds and the edit's
    // write-back works.
    bench.Set("LEVEL", "high");
    TPoolTemplate& dialog = bench.Build(
        "1", "Level.dfm",
        {{K::kTrackBar, "Level", {{"Hint", "LEVEL"}}}, {K::kEdit, "Edit1", {{"Hint", "NAME"}}}});
    try {
        bench.runtime->PrepareDialog("1");
        ADD_FAILURE() << "no error";
    } catch (const ScriptError& error) {
        EXPECT_STREQ(error.what(), "'high' is not a valid integer value");
    }
    EXPECT_FALSE(bench.runtime->BindingInProgress());
    EXPECT_EQ(bench.files.CurrentFolder(), "C:\\start");
    bench.Set("LEVEL", "7");
    bench.runtime->PrepareDialog("1");
    EXPECT_EQ(bench.Control(dialog, "Level").Integer("Position"), 7);
    bench.user->Type(bench.Control(dialog, "Edit1"), "x");
    EXPECT_EQ(bench.Value("NAME"), "x");
}

// After release, the change handler is gone and typing writes nothing. In silent mode, preparation
// leaves the controls alone, so the edit keeps "tx" and does not show "silent".
TEST_P(DialogBindingTest, ReleaseDetachesHandlersAndSilentModeDoesNothing) {
    TPoolTemplate& dialog =
        bench.Build("1", "Name.dfm", {{K::kEdit, "Edit1", {{"Hint", "NAME"}, {"Text", "t"}}}});
    bench.runtime->PrepareDialog("1");
    bench.runtime->ReleaseDialog("1");
    EXPECT_EQ(bench.Control(dialog, "Edit1").Handler(ControlEvent::kChange), nullptr);
    bench.user->Type(bench.Control(dialog, "Edit1"), "x");
    EXPECT_FALSE(bench.Value("NAME").has_value());

    bench.progress.SetSilent(true);
    bench.Set("NAME", "silent");
    bench.runtime->PrepareDialog("1");
    EXPECT_EQ(bench.Control(dialog, "Edit1").Text(), "tx");
}

}  // namespace dialogtest
