// The windows behind dialog controls: what the window shows after a preparation (support files,
// progress, the component tree, combo boxes, the focus), bounds and fonts scaled by the system
// DPI, hostile sizes clamped, names kept on the windows, and no window before a preparation.
// Run at 96 DPI in the shared prefix and again at 144 DPI in a prefix of its own, where
// QOR_EXPECT_DPI says which DPI the run is for.

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "control_geometry.h"
#include "control_window_name.h"
#include "dialog_text.h"
#include "window_controls.h"

namespace dialogtest {
namespace {

using K = ControlKind;

// Returns the screen's horizontal logical DPI and releases the device context again; expectations
// divide it by 96 to get the scale.
int SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// Maps both corners, passed as two POINTs, from screen coordinates into the parent's client area,
// so results compare directly with scaled Left and Top.
RECT BoundsInParent(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// True only when every requested bit is set, not just one of them.
bool HasStyle(HWND window, LONG_PTR bits) {
    return (GetWindowLongPtrA(window, GWL_STYLE) & bits) == bits;
}

// Dialogs shown as the wizard shows them.
class ControlWindowsTest : public testing::Test {
  protected:
    // gtest makes a new fixture per test, so each test starts from an empty bench.
    DialogBench bench{WindowControls(true)};
};

TEST_F(ControlWindowsTest, RunsAtTheDpiItWasStartedFor) {
    const char* expected = std::getenv("QOR_EXPECT_DPI");
    // Unset means the 96 DPI run; the 144 DPI run fails here if its prefix did not actually change
    // the DPI.
    EXPECT_EQ(SystemDpi(), expected != nullptr ? std::atoi(expected) : 96);
}

TEST_F(ControlWindowsTest, BoundsAndFontsAreScaledByTheSystemDpi) {
    // Label1 turns off ParentFont so its own font is used; the negative Font.Height is a character
    // height in the LOGFONT convention.
    TPoolTemplate& dialog = bench.Build(
        "1", "Scaled.dfm",
        {{K::kButton,
          "Button1",
          {{"Left", "100"}, {"Top", "50"}, {"Width", "75"}, {"Height", "25"}, {"Caption", "OK"}}},
         {K::kLabel,
          "Label1",
          {{"Left", "8"}, {"Top", "8"}, {"Caption", "Text"}, {"ParentFont", "False"},
           {"Font.Height", "-20"}, {"Font.Name", "Tahoma"}}}});
    // The client size is set before PrepareDialog, which is where the windows are made.
    dialog.Form().SetPropertyText("ClientWidth", "400");
    dialog.Form().SetPropertyText("ClientHeight", "300");
    bench.runtime->PrepareDialog("1");
    const int dpi = SystemDpi();
    const RECT button = BoundsInParent(WindowOf(bench.Control(dialog, "Button1")));
    // At 144 DPI: (150, 75, 113 x 38).
    EXPECT_NEAR(button.left, 100 * dpi / 96.0, 1);
    EXPECT_NEAR(button.top, 50 * dpi / 96.0, 1);
    // 75 × 144 / 96 = 112.5, as the height gives 37.5, so the tolerance of 1 accepts either
    // rounding.
    EXPECT_NEAR(button.right - button.left, 75 * dpi / 96.0, 1);
    EXPECT_NEAR(button.bottom - button.top, 25 * dpi / 96.0, 1);
    RECT client{};
    GetClientRect(WindowOf(dialog.Form()), &client);
    EXPECT_NEAR(client.right, 400 * dpi / 96.0, 1);
    EXPECT_NEAR(client.bottom, 300 * dpi / 96.0, 1);
    auto font = reinterpret_cast<HFONT>(
        SendMessageA(WindowOf(bench.Control(dialog, "Label1")), WM_GETFONT, 0, 0));
    LOGFONTA face{};
    // Stops the test if WM_GETFONT did not return a usable font, before its fields are read.
    ASSERT_NE(GetObjectA(font, sizeof face, &face), 0);
    // At 144 DPI: -20 × 1.5 = -30; the face name is not scaled.
    EXPECT_NEAR(face.lfHeight, -20 * dpi / 96.0, 1);
    EXPECT_STREQ(face.lfFaceName, "Tahoma");
}

TEST_F(ControlWindowsTest, HostileSizesAreClampedAndTheDialogStillShows) {
    // Positions near the int limits, a negative height, huge and zero font heights and a very wide
    // image sit next to one ordinary button.
    TPoolTemplate& dialog = bench.Build(
        "1", "Hostile.dfm",
        {{K::kEdit,
          "Huge",
          {{"Left", "-2000000000"}, {"Top", "2000000000"}, {"Width", "2000000000"},
           {"Height", "-5"}, {"ParentFont", "False"}, {"Font.Height", "10000"}}},
         {K::kLabel, "Zero", {{"Caption", "zero"}, {"ParentFont", "False"}, {"Font.Height", "0"}}},
         {K::kButton, "Fine", {{"Left", "10"}, {"Top", "10"}, {"Width", "50"}, {"Height", "20"}}},
         {K::kImage, "Poster", {{"Width", "100000"}, {"Height", "50"}}}});
    dialog.Form().SetPropertyText("ClientWidth", "2000000000");
    // A picture far larger than the screen (1024 x 768).
    PropertyValue poster;
    poster.picture.format = PictureFormat::Png;
    poster.picture.width = 2400;
    poster.picture.height = 1800;
    // 2400 × 1800 = 4,320,000 pixels of one colour; the unsigned literals keep the product
    // unsigned.
    poster.picture.pixels.assign(2400u * 1800u, 0xFF3366CCu);
    bench.Control(dialog, "Poster").Sub("Picture")->Set("Data", std::move(poster));
    bench.runtime->PrepareDialog("1");
    const int dpi = SystemDpi();
    HWND huge = WindowOf(bench.Control(dialog, "Huge"));
    ASSERT_NE(huge, nullptr);
    const RECT bounds = BoundsInParent(huge);
    // Expected values are clamped in design units and only then scaled, so -2,000,000,000 is
    // expected as ScaleToDpi(-kMaxPosition, dpi).
    EXPECT_EQ(bounds.left, ScaleToDpi(-kMaxPosition, dpi));
    EXPECT_EQ(bounds.top, ScaleToDpi(kMaxPosition, dpi));
    EXPECT_EQ(bounds.right - bounds.left, ScaleToDpi(kMaxExtent, dpi));
    // Height -5 gives an empty window height, not a negative one.
    EXPECT_EQ(bounds.bottom - bounds.top, 0);
    LOGFONTA huge_font{}, zero_font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(huge, WM_GETFONT, 0, 0)), sizeof huge_font,
               &huge_font);
    GetObjectA(reinterpret_cast<HFONT>(
                   SendMessageA(WindowOf(bench.Control(dialog, "Zero")), WM_GETFONT, 0, 0)),
               sizeof zero_font, &zero_font);
    // 10000 is capped at kMaxFontHeight and read back negative; 0 falls back to
    // kDefaultFontHeight.
    EXPECT_EQ(huge_font.lfHeight, -ScaleToDpi(kMaxFontHeight, dpi));
    EXPECT_EQ(zero_font.lfHeight, -ScaleToDpi(kDefaultFontHeight, dpi));
    // The hostile values must neither stop the dialog showing nor keep the ordinary button from
    // getting a window.
    EXPECT_TRUE(IsWindowVisible(WindowOf(dialog.Form())));
    EXPECT_NE(WindowOf(bench.Control(dialog, "Fine")), nullptr);
    HWND poster_window = WindowOf(bench.Control(dialog, "Poster"));
    const RECT poster_bounds = BoundsInParent(poster_window);
    EXPECT_EQ(poster_bounds.right - poster_bounds.left, ScaleToDpi(kMaxExtent, dpi));
    // RDW_UPDATENOW paints before returning, so drawing the capped picture happens within the
    // test.
    EXPECT_TRUE(RedrawWindow(poster_window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW));
}

TEST_F(ControlWindowsTest, DialogAndControlsAreFoundByCaptionAndName) {
    // The empty braces are the rules; the last argument is the caption.
    TPoolTemplate& dialog = bench.Build("1", "Found.dfm", {{K::kEdit, "UserName", {}}}, {},
                                        "Found Page");
    bench.runtime->PrepareDialog("1");
    // The title is the caption plus a fixed suffix.
    HWND found = FindWindowA(DialogWindows::kDialogClass, "Found Page - Corvelle Wizard");
    ASSERT_EQ(found, WindowOf(dialog.Form()));
    // WS_EX_APPWINDOW gives the dialog a taskbar button.
    EXPECT_TRUE(GetWindowLongPtrA(found, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    // Lookup ignores case, while the name kept on the window has the designed case; an unknown
    // name finds nothing.
    EXPECT_EQ(FindControlWindow(found, "username"), WindowOf(bench.Control(dialog, "UserName")));
    EXPECT_EQ(ControlWindowName(WindowOf(bench.Control(dialog, "UserName"))), "UserName");
    EXPECT_EQ(FindControlWindow(found, "Nobody"), nullptr);
}

TEST_F(ControlWindowsTest, NoWindowUntilTheFirstPreparationAndNoneInSilentMode) {
    // The page is compiled from dialog text into the bench's files with an empty .qorf file beside
    // it, then loaded instead of built from recipes.
    bench.files.AddFile(kFolder + "\\Quiet.dfm", [] {
        const qordialog::Compiled page = qordialog::CompileDialogText(R"(
object Quiet: TPoolTemplate
  Caption = 'Quiet Page'
  object Edit1: TEdit
    Hint = 'NAME'
  end
end)");
        return page.bytes;
    }());
    bench.files.AddFile(kFolder + "\\Quiet.dfm.qorf", "");
    // Loading returns 0 and already builds the model, so Edit1 exists before any preparation.
    EXPECT_EQ(bench.runtime->LoadDialog("3", kFolder + "\\Quiet.dfm"), 0u);
    TPoolTemplate* dialog = bench.runtime->FindDialog("3");
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog->FindComponent("Edit1"), nullptr);
    bench.progress.SetSilent(true);
    bench.runtime->PrepareDialog("3");
    // Silent mode makes no window at all: the handle stays 0 and no window of the dialog class
    // exists.
    EXPECT_EQ(dialog->Form().WindowHandle(), 0u);
    EXPECT_EQ(FindWindowA(DialogWindows::kDialogClass, nullptr), nullptr);
    bench.progress.SetSilent(false);
    bench.Set("NAME", "Ann");
    // With silent mode off, this preparation makes the windows and fills Edit1 from the variable
    // its Hint names.
    bench.runtime->PrepareDialog("3");
    EXPECT_EQ(WindowText(WindowOf(*dialog->FindComponent("Edit1"))), "Ann");
}

TEST_F(ControlWindowsTest, SupportFilesAreShownReadOnlyWithoutHint) {
    bench.files.AddFile(kFolder + "\\license.txt", "Terms\r\nof use\r\n");
    // License and Readme carry a Tag and no Hint and come out read-only; Notes names a variable in
    // its Hint and stays editable.
    TPoolTemplate& dialog = bench.Build("1", "Docs.dfm",
                                        {{K::kMemo, "License", {{"Tag", "2"}}},
                                         {K::kRichEdit, "Readme", {{"Tag", "1"}}},
                                         {K::kMemo, "Notes", {{"Hint", "NOTES"}}}});
    bench.Set("NOTES", "mine");
    bench.runtime->PrepareDialog("1");
    HWND license = WindowOf(bench.Control(dialog, "License"));
    // The file's final line break is not shown.
    EXPECT_EQ(WindowText(license), "Terms\r\nof use");
    EXPECT_TRUE(HasStyle(license, ES_READONLY));
    EXPECT_FALSE(HasStyle(WindowOf(bench.Control(dialog, "Notes")), ES_READONLY));
    EXPECT_TRUE(HasStyle(WindowOf(bench.Control(dialog, "Readme")), ES_READONLY));
}

TEST_F(ControlWindowsTest, ProgressBarIsFullForProgressAbove100) {
    // Set above the range before building; the bar is capped at 100, and PBM_GETRANGE with FALSE
    // returns the upper limit, also 100.
    bench.Set("PROGRESS", "150");
    TPoolTemplate& dialog =
        bench.Build("1", "Progress.dfm", {{K::kProgressBar, "Bar", {{"Tag", "1"}}}});
    bench.runtime->PrepareDialog("1");
    HWND bar = WindowOf(bench.Control(dialog, "Bar"));
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 100);
    EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, FALSE, 0), 100);
}

TEST_F(ControlWindowsTest, ComponentTreeIsExpandedWithItsFirstNodeSelected) {
    // Main is defined with true, the others with false, and the images checked below follow that
    // flag; the backslash makes Java Main's child, shown by its last part.
    bench.components.Define("Main", "", true);
    bench.components.Define("Main\\Java", "", false);
    bench.components.Define("Tools", "", false);
    TPoolTemplate& dialog = bench.Build("1", "Tree.dfm", {{K::kTreeView, "Tree", {{"Tag", "1"}}}});
    bench.runtime->PrepareDialog("1");
    HWND tree = WindowOf(bench.Control(dialog, "Tree"));
    // The text buffer is static, so each call overwrites what the previous result's pszText points
    // to; each result is checked before the next call.
    auto item = [&](std::size_t node) {
        TVITEMA data{};
        data.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_TEXT | TVIF_HANDLE;
        data.stateMask = TVIS_EXPANDED;
        static char text[64];
        data.pszText = text;
        data.cchTextMax = sizeof text;
        data.hItem = static_cast<HTREEITEM>(TreeItemOfNode(tree, node));
        SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data));
        return data;
    };
    ASSERT_EQ(SendMessageA(tree, TVM_GETCOUNT, 0, 0), 3);
    EXPECT_STREQ(item(0).pszText, "Main");
    EXPECT_EQ(item(0).iImage, 1);
    EXPECT_EQ(item(0).iSelectedImage, 1);
    EXPECT_TRUE(item(0).state & TVIS_EXPANDED);
    EXPECT_STREQ(item(1).pszText, "Java");
    EXPECT_EQ(item(1).iImage, 0);
    // TVGN_CARET gives the selected item, which must be node 0.
    EXPECT_EQ(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0),
              reinterpret_cast<LRESULT>(TreeItemOfNode(tree, 0)));
    EXPECT_FALSE(HasStyle(tree, TVS_EDITLABELS));
}

TEST_F(ControlWindowsTest, ComboBoxesShowTheSelectedItemOrTheText) {
    bench.Set("COLOR", "green");
    // COLOR is lower case: the drop-down list matches 'Green' ignoring case and shows the item,
    // while the editable combo selects nothing and shows the value as stored.
    TPoolTemplate& dialog = bench.Build(
        "1", "Combo.dfm",
        {{K::kComboBox,
          "List",
          {{"Items.Strings", "Red\r\nGreen"}, {"Style", "csDropDownList"}, {"Hint", "COLOR"}}},
         {K::kComboBox, "Edit", {{"Items.Strings", "Red\r\nGreen"}, {"Hint", "COLOR"}}}});
    bench.runtime->PrepareDialog("1");
    HWND list = WindowOf(bench.Control(dialog, "List"));
    HWND edit = WindowOf(bench.Control(dialog, "Edit"));
    EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(WindowText(list), "Green");
    EXPECT_EQ(SendMessageA(edit, CB_GETCURSEL, 0, 0), -1);
    EXPECT_EQ(WindowText(edit), "green");
    EXPECT_TRUE(HasStyle(list, CBS_DROPDOWNLIST));
}

TEST_F(ControlWindowsTest, FifthCharacterMovesTheWindowFocus) {
    TPoolTemplate& dialog = bench.Build(
        "1", "Serial.dfm",
        {{K::kEdit, "Part1", {{"MaxLength", "5"}, {"Hint", "PART1"}, {"TabOrder", "0"}}},
         {K::kEdit, "Part2", {{"TabOrder", "1"}}}});
    bench.runtime->PrepareDialog("1");
    SetFocus(WindowOf(bench.Control(dialog, "Part1")));
    bench.user->Type(bench.Control(dialog, "Part1"), "ABCDE");
    // The fifth character fills Part1 (MaxLength 5) and moves focus to Part2, which must also
    // follow Part1 in window order.
    EXPECT_EQ(GetFocus(), WindowOf(bench.Control(dialog, "Part2")));
    EXPECT_EQ(GetWindow(WindowOf(bench.Control(dialog, "Part1")), GW_HWNDNEXT),
              WindowOf(bench.Control(dialog, "Part2")));
}

TEST_F(ControlWindowsTest, MaskEditAppliesItsMaskWhileTyping) {
    TPoolTemplate& dialog = bench.Build(
        "1", "Date.dfm",
        {{K::kMaskEdit, "Date", {{"EditMask", "!99/99/0000;1;_"}, {"Hint", "DATE"}}}});
    // An empty DATE leaves only blank characters and separators in the window.
    bench.Set("DATE", "");
    bench.runtime->PrepareDialog("1");
    HWND edit = WindowOf(bench.Control(dialog, "Date"));
    EXPECT_EQ(WindowText(edit), "__/__/____");
    // The caret goes to the start so typing fills the mask from its first slot.
    SendMessageA(edit, EM_SETSEL, 0, 0);
    // The letter is refused; digits step over the separators.
    for (char c : std::string("12x312026")) SendMessageA(edit, WM_CHAR, c, 1);
    EXPECT_EQ(WindowText(edit), "12/31/2026");
    EXPECT_EQ(bench.Value("DATE"), "12/31/2026");
    // Backspace empties the last slot: the window shows the blank character, while the stored
    // value drops it.
    SendMessageA(edit, WM_CHAR, VK_BACK, 1);
    EXPECT_EQ(WindowText(edit), "12/31/202_");
    EXPECT_EQ(bench.Value("DATE"), "12/31/202");
    bench.Set("DATE", "01/02/2003");
    // A second preparation refills the same window from the changed variable.
    bench.runtime->PrepareDialog("1");
    EXPECT_EQ(WindowText(edit), "01/02/2003");
}

TEST_F(ControlWindowsTest, ShownDialogFocusesItsFirstControlAndAnswersEnterAndEscape) {
    // Second is listed before First with the higher TabOrder, after a label, so the focus check
    // shows that tab order, not creation order, picks the first control.
    TPoolTemplate& dialog = bench.Build(
        "1", "Keys.dfm",
        {{K::kLabel, "Label1", {{"Caption", "Name:"}}},
         {K::kEdit, "Second", {{"TabOrder", "1"}, {"Width", "80"}, {"Height", "20"}}},
         {K::kEdit, "First", {{"TabOrder", "0"}, {"Width", "80"}, {"Height", "20"}}},
         {K::kButton, "Next", {{"Default", "True"}, {"Width", "80"}, {"Height", "20"}}},
         {K::kButton, "Quit", {{"Cancel", "True"}, {"Width", "80"}, {"Height", "20"}}}});
    bench.runtime->PrepareDialog("1");
    // In place of the navigation handlers that the preparation attaches to buttons.
    std::string clicked;
    for (const char* name : {"Next", "Quit"}) {
        bench.Control(dialog, name).Attach(
            ControlEvent::kClick,
            {"Test", [&clicked](DialogControl& control) { clicked += control.Name() + ";"; }});
    }
    HWND form = WindowOf(dialog.Form());
    EXPECT_EQ(GetFocus(), WindowOf(bench.Control(dialog, "First")));
    // DM_GETDEFID returns the default button's ID in its low word; it must be the button with
    // Default True.
    EXPECT_EQ(LOWORD(SendMessageA(form, DM_GETDEFID, 0, 0)),
              GetDlgCtrlID(WindowOf(bench.Control(dialog, "Next"))));
    // Key-downs aimed at the focused window; Enter must click the Default button and Escape the
    // Cancel button, in that order.
    for (WPARAM key : {WPARAM{VK_RETURN}, WPARAM{VK_ESCAPE}}) {
        MSG down{GetFocus(), WM_KEYDOWN, key, 1, 0, {}};
        EXPECT_TRUE(IsDialogMessageA(form, &down));
    }
    EXPECT_EQ(clicked, "Next;Quit;");
}

// Run without an X display (dialog_windows_no_display): Wine cannot make windows, the dialog is
// its model alone and still binds.
TEST(NoDisplay, DialogsLoadAndBindAsTheirModelAlone) {
    // Without a display every handle stays 0, yet Edit1 still takes its text from NAME and typing
    // 'e' writes 'Anne' back.
    if (std::getenv("QOR_NO_DISPLAY") == nullptr) GTEST_SKIP() << "run with a display";
    DialogBench bench{WindowControls()};
    bench.files.AddFile(kFolder + "\\Quiet.dfm", [] {
        return qordialog::CompileDialogText(R"(
object Quiet: TPoolTemplate
  Caption = 'Quiet Page'
  object Edit1: TEdit
    Hint = 'NAME'
  end
end)").bytes;
    }());
    bench.files.AddFile(kFolder + "\\Quiet.dfm.qorf", "");
    EXPECT_EQ(bench.runtime->LoadDialog("3", kFolder + "\\Quiet.dfm"), 0u);
    TPoolTemplate& dialog = *bench.runtime->FindDialog("3");
    bench.Set("NAME", "Ann");
    bench.runtime->PrepareDialog("3");
    EXPECT_EQ(dialog.Form().WindowHandle(), 0u);
    EXPECT_EQ(dialog.FindComponent("Edit1")->WindowHandle(), 0u);
    EXPECT_EQ(dialog.FindComponent("Edit1")->Text(), "Ann");
    bench.user->Type(*dialog.FindComponent("Edit1"), "e");
    EXPECT_EQ(bench.Value("NAME"), "Anne");
}

}  // namespace
}  // namespace dialogtest
