// LoadDialog over dialog files written in the text form and compiled by qordialog's library,
// with their rules files, into the dialog runtime (file system in memory).

#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "dialog_text.h"

namespace dialogtest {
namespace {

// Compiles the text form into the bytes of a dialog file. A failure is reported with the first
// compiler error, and the test goes on with whatever bytes the result holds.
std::string Compile(std::string_view text) {
    const qordialog::Compiled compiled = qordialog::CompileDialogText(text);
    EXPECT_TRUE(compiled.ok()) << (compiled.ok() ? "" : compiled.errors.front());
    return compiled.bytes;
}

// Besides ordinary controls, the page holds a class the runtime does not know (with a child of its
// own), a component named cmpFormDesigner, an OnChange event and a form Hint. The tests below
// check how loading treats each of these.
const char kWelcome[] = R"(
object Welcome: TPoolTemplate
  Caption = 'Welcome to $TITLE$'
  ClientWidth = 480
  Hint = 'set by the file'
  object Label1: TLabel
    Left = 16
    Caption = 'Hello $USERNAME$'
    Font.Style = [fsBold]
  end
  object Panel1: TPanel
    object Edit1: TEdit
      Hint = 'USERNAME'
      Text = ''
      OnChange = Edit1Change
      MaxLength = 20
    end
  end
  object cmpFormDesigner: TLabel
    Caption = 'design time $TITLE$'
  end
  object Mystery: TNoSuchControl
    object Hidden: TButton
    end
  end
  object Next: TBitBtn
    Tag = 1
    Caption = '&Next >'
    Kind = bkOK
  end
end
)";

// Each test starts from a bench whose in-memory files hold Welcome.dfm and its rules under the
// same name plus .qorf. The rules disable Next while Edit1 is empty and enable it otherwise.
class LoadDialogTest : public testing::Test {
  protected:
    LoadDialogTest() {
        bench.files.AddFile(kFolder + "\\Welcome.dfm", Compile(kWelcome));
        bench.files.AddFile(kFolder + "\\Welcome.dfm.qorf",
                            "IF (Edit1.Text = )  THEN  Next.Enabled := False;\r\n"
                            "IF (Edit1.Text <> )  THEN  Next.Enabled := True;\r\n");
    }
    DialogBench bench;
};

TEST_F(LoadDialogTest, ReadsTheControlsOfTheFileAndItsRules) {
    bench.runtime->LoadDialog("0", kFolder + "\\Welcome.dfm");
    TPoolTemplate* dialog = bench.runtime->FindDialog("0");
    ASSERT_NE(dialog, nullptr);
    // Only the base name of the file is kept, and the form's Hint from the file ('set by the
    // file') is replaced by that name.
    EXPECT_EQ(dialog->file_name, "Welcome.dfm");
    EXPECT_EQ(dialog->Form().Hint(), "Welcome.dfm");
    EXPECT_EQ(dialog->Form().Integer("ClientWidth"), 480);
    // Loading starts a one-second refresh timer while the page timer stays off, and the result
    // starts at -1.
    EXPECT_EQ(dialog->refresh_timer.interval_ms, 1000);
    EXPECT_TRUE(dialog->refresh_timer.enabled);
    EXPECT_FALSE(dialog->page_timer.enabled);
    EXPECT_EQ(dialog->result, -1);

    // The unknown class is left out with what it holds; the design-time component is read but
    // ignored by every step.
    std::vector<std::string> names;
    // Components are listed parent first, so Panel1 comes before its child Edit1. Mystery and its
    // child Hidden are not in the list at all.
    for (const auto& control : dialog->Components()) names.push_back(control->Name());
    EXPECT_EQ(names,
              (std::vector<std::string>{"Label1", "Panel1", "Edit1", "cmpFormDesigner", "Next"}));
    EXPECT_EQ(dialog->FindComponent("cmpformdesigner"), nullptr);
    DialogControl& edit = bench.Control(*dialog, "Edit1");
    EXPECT_EQ(edit.Parent(), &bench.Control(*dialog, "Panel1"));
    EXPECT_EQ(edit.Integer("MaxLength"), 20);
    EXPECT_EQ(bench.Control(*dialog, "Label1").PropertyText("Font.Style"), "fsBold");
    // Event properties of the file are not bound: preparation attaches the handlers.
    EXPECT_EQ(edit.Handler(ControlEvent::kChange), nullptr);

    // Preparation substitutes these variables into captions and feeds the rules. With USERNAME
    // empty, Edit1 starts empty.
    bench.Set("TITLE", "Demo");
    bench.Set("USERNAME", "");
    bench.runtime->PrepareDialog("0");
    // $TITLE$ in the caption becomes Demo, and preparation appends a fixed suffix to the form's
    // text.
    EXPECT_EQ(dialog->Form().Text(), "Welcome to Demo - Corvelle Wizard");
    // The design-time component is not prepared.
    EXPECT_EQ(dialog->Components()[3]->Text(), "design time $TITLE$");
    EXPECT_FALSE(bench.Control(*dialog, "Next").Enabled());
    // Typing fires the change handler attached at preparation. The rules enable Next again, and
    // since Edit1's Hint names USERNAME, the typed text is written to that variable.
    bench.user->Type(edit, "Ann");
    EXPECT_TRUE(bench.Control(*dialog, "Next").Enabled());
    EXPECT_EQ(bench.Value("USERNAME"), "Ann");
}

TEST_F(LoadDialogTest, OneFileUnderTwoKeysGivesTwoDialogs) {
    bench.runtime->LoadDialog("3", kFolder + "\\Welcome.dfm");
    bench.runtime->LoadDialog("7", kFolder + "\\Welcome.dfm");
    TPoolTemplate* three = bench.runtime->FindDialog("3");
    TPoolTemplate* seven = bench.runtime->FindDialog("7");
    ASSERT_TRUE(three != nullptr && seven != nullptr);
    EXPECT_NE(three, seven);
    bench.runtime->PrepareDialog("3");
    bench.runtime->PrepareDialog("7");
    bench.user->Type(bench.Control(*three, "Edit1"), "typed");
    // Typing in dialog 3 writes USERNAME but leaves dialog 7's edit untouched until 7 is prepared
    // again and reads the variable.
    EXPECT_EQ(bench.Control(*seven, "Edit1").Text(), "");
    // Only through the variable.
    bench.runtime->PrepareDialog("7");
    EXPECT_EQ(bench.Control(*seven, "Edit1").Text(), "typed");
}

TEST_F(LoadDialogTest, LoadingAgainUnderAKeyReplacesTheDialog) {
    // The freed dialog's address may be reused, so the replacement is told
    // apart by what it was read from, not by where it lives.
    bench.files.AddFile(kFolder + "\\Other.dfm", Compile("object P: TPoolTemplate end"));
    bench.files.AddFile(kFolder + "\\Other.dfm.qorf", "second");
    bench.runtime->LoadDialog("a", kFolder + "\\Welcome.dfm");
    // The key was given as 'a' but is found as 'A', so keys are matched without regard to case,
    // here and below.
    ASSERT_NE(bench.runtime->FindDialog("A"), nullptr);
    EXPECT_NE(bench.runtime->FindDialog("A")->rules, "second");
    // Loading under an existing key replaces the dialog. Its rules text from Other.dfm.qorf tells
    // the new one apart.
    bench.runtime->LoadDialog("A", kFolder + "\\Other.dfm");
    ASSERT_NE(bench.runtime->FindDialog("a"), nullptr);
    EXPECT_EQ(bench.runtime->FindDialog("a")->rules, "second");
    // FreeDialogs drops the loaded dialog, so the key finds nothing afterwards.
    bench.runtime->FreeDialogs();
    EXPECT_EQ(bench.runtime->FindDialog("a"), nullptr);
}

TEST_F(LoadDialogTest, TheDialogFolderIsCurrentWhileReadingAndRestoredAfter) {
    bench.files.AddFile(kFolder + "\\sub\\Page.dfm", Compile("object P: TPoolTemplate end"));
    bench.files.AddFile(kFolder + "\\sub\\Page.dfm.qorf", "");
    bench.runtime->LoadDialog("1", kFolder + "\\sub\\Page.dfm");
    // Reading switches to the dialog's own folder, written with a trailing backslash, and then
    // back to the folder that was current before (C:\start here).
    EXPECT_EQ(bench.files.directory_changes,
              (std::vector<std::string>{kFolder + "\\sub\\", "C:\\start"}));
    // An empty rules file is accepted and gives empty rules.
    EXPECT_EQ(bench.runtime->FindDialog("1")->rules, "");
}

TEST_F(LoadDialogTest, FailuresNameTheirCause) {
    // Damaged.dfm has its rules file, so its error comes from the dialog bytes themselves.
    bench.files.AddFile(kFolder + "\\Damaged.dfm", "TPF0 without its header");
    bench.files.AddFile(kFolder + "\\Damaged.dfm.qorf", "");
    bench.files.AddFile(kFolder + "\\NoRules.dfm", Compile("object P: TPoolTemplate end"));
    bench.files.AddFile(kFolder + "\\Unreadable.dfm", Compile("object P: TPoolTemplate end"));
    bench.files.AddFile(kFolder + "\\Unreadable.dfm.qorf", "");
    // Unreadable.dfm exists, but the in-memory file system refuses to open it, which gives the
    // same message as a missing file.
    bench.files.unreadable.insert(kFolder + "\\Unreadable.dfm");
    struct Case {
        std::string path;
        std::string error;
    };
    // An empty error stands for a path that must be refused as outside the dialogs folder. These
    // are parent steps, forward slashes, a drive or server name inside the path, or a path in
    // another place.
    const Case cases[] = {
        {kFolder + "\\Damaged.dfm", "Invalid stream format"},
        {kFolder + "\\NoRules.dfm", "Cannot open file \"" + kFolder + "\\NoRules.dfm.qorf\"."},
        {kFolder + "\\Missing.dfm", "Cannot open file \"" + kFolder + "\\Missing.dfm\"."},
        {kFolder + "\\Unreadable.dfm", "Cannot open file \"" + kFolder + "\\Unreadable.dfm\"."},
        // Names that lead out of the dialogs folder.
        {kFolder + "\\..\\Welcome.dfm", ""},
        {kFolder + "\\sub\\..\\..\\x.dfm", ""},
        {kFolder + "\\sub/../../x.dfm", ""},
        {kFolder + "\\D:\\x.dfm", ""},
        {kFolder + "\\\\\\server\\share\\x.dfm", ""},
        {"D:\\elsewhere\\Welcome.dfm", ""},
        {"C:\\supportive\\Welcome.dfm", ""},
    };
    for (const Case& c : cases) {
        // For those paths the expected message is built from the path exactly as passed, e.g.
        // 'Dialog file outside the support folder: D:\elsewhere\Welcome.dfm'.
        const std::string expected =
            c.error.empty() ? "Dialog file outside the support folder: " + c.path : c.error;
        try {
            bench.runtime->LoadDialog("9", c.path);
            ADD_FAILURE() << "loaded " << c.path;
        } catch (const DialogReadError& error) {
            EXPECT_EQ(error.what(), expected) << c.path;
        }
        // A failed load leaves no dialog under the key and restores the current folder, whichever
        // step failed.
        EXPECT_EQ(bench.runtime->FindDialog("9"), nullptr) << c.path;
        EXPECT_EQ(bench.files.CurrentFolder(), "C:\\start") << c.path;
    }
}

TEST_F(LoadDialogTest, TreeViewNodesOfTheFileAreExpandedAtPreparation) {
    bench.files.AddFile(kFolder + "\\Tree.dfm", Compile(R"(
object Tree: TPoolTemplate
  object Stored: TTreeView
    Hint = 'PICKED'
    Items.Data = {
      02000000
      1E000000 00000000 01000000 FFFFFFFF FFFFFFFF 00000000 01000000 05 2441505024
        1D000000 00000000 00000000 FFFFFFFF FFFFFFFF 00000000 00000000 04 446F6373
      1E000000 02000000 02000000 FFFFFFFF FFFFFFFF 00000000 00000000 05 546F6F6C73 }
  end
  object Damaged: TTreeView
    Items.Data = { 01000000 1D000000 00000000 }
  end
end)"));
    bench.files.AddFile(kFolder + "\\Tree.dfm.qorf", "");
    bench.runtime->LoadDialog("1", kFolder + "\\Tree.dfm");
    TPoolTemplate& dialog = *bench.runtime->FindDialog("1");
    const DialogControl& stored = bench.Control(dialog, "Stored");
    // The Items.Data of Stored is read into three nodes with their selection, image and parent
    // fields. Node 2 has no parent, so it sits at the top level.
    ASSERT_EQ(stored.Nodes().size(), 3u);
    EXPECT_EQ(stored.Nodes()[0].selected_index, 1);
    EXPECT_EQ(stored.Nodes()[1].parent, 0u);
    EXPECT_EQ(stored.Nodes()[2].image_index, 2);
    EXPECT_FALSE(stored.Nodes()[2].parent.has_value());
    // Damaged's cut-short Items.Data gives an empty tree instead of a read error.
    EXPECT_TRUE(bench.Control(dialog, "Damaged").Nodes().empty());

    bench.Set("APP", "Demo");
    bench.runtime->PrepareDialog("1");
    // Preparation substitutes variables into node texts, so node 0 reads Demo once APP is Demo.
    // NodePath joins the texts from the top down with backslashes.
    EXPECT_EQ(stored.Nodes()[0].text, "Demo");
    EXPECT_EQ(stored.NodePath(1), "Demo\\Docs");
    // Preparation also makes the tree read-only.
    EXPECT_EQ(stored.PropertyText("ReadOnly"), "True");
    // No node selected: the initial event writes nothing.
    EXPECT_FALSE(bench.Value("PICKED").has_value());
    // Selecting node 2 writes its text to PICKED, the variable named by the tree's Hint.
    bench.user->SelectNode(bench.Control(dialog, "Stored"), 2);
    EXPECT_EQ(bench.Value("PICKED"), "Tools");
}

}  // namespace
}  // namespace dialogtest
