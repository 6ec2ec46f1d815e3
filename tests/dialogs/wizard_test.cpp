// The wizard over the control model and a recording screen: showing dialogs modally and not,
// their placement, the navigation clicks, the progress display, the component pop-up menu,
// the runtime's side of Display Dialog, and a three-page wizard through the real runner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "dialog_display.h"
#include "dialog_fixture.h"
#include "dialog_statements.h"
#include "progress_display.h"
#include "script_error.h"

namespace {

using dialogtest::BuildDialog;
using dialogtest::ControlRecipe;
using dialogtest::DialogBench;
using dialogtest::FakeDialogScreen;
using dialogtest::kFolder;
using K = ControlKind;

const char kCancelQuestion[] = "ask Corvelle Wizard: Are you sure you want to cancel?";

// A page with one button per tag (Next 1, Back 2, Cancel 3, Browse 4) and a custom button
// BtnRepair (Tag 5).
std::vector<ControlRecipe> Page() {
    return {{K::kButton, "Next", {{"Tag", "1"}}},   {K::kButton, "Back", {{"Tag", "2"}}},
            {K::kButton, "Cancel", {{"Tag", "3"}}}, {K::kButton, "Browse", {{"Tag", "4"}}},
            {K::kButton, "BtnRepair", {{"Tag", "5"}}}};
}

class Wizard : public testing::Test {
  protected:
    // Each test starts with an empty caption title in the session, whatever DialogBench set up.
    Wizard() { bench.session.caption_title.clear(); }

    // Builds a page holding the five Page() buttons followed by any extra controls, then sets its
    // client size (400 by 300 unless given). The returned reference is the dialog the bench built,
    // so tests can change its form and controls before and after a display.
    TPoolTemplate& AddPage(const std::string& key, const std::string& file, int width = 400,
                           int height = 300, std::vector<ControlRecipe> extra = {}) {
        std::vector<ControlRecipe> controls = Page();
        controls.insert(controls.end(), extra.begin(), extra.end());
        TPoolTemplate& dialog = bench.Build(key, file, controls);
        dialog.Form().SetInteger("ClientWidth", width);
        dialog.Form().SetInteger("ClientHeight", height);
        return dialog;
    }

    // A user's click on a control of the dialog, as one window message of the modal wait.
    void QueueClick(TPoolTemplate& dialog, const std::string& control) {
        // The lambda runs only when the fake screen's modal wait takes this message, so the click
        // lands while ShowDialog is waiting. It captures the dialog by reference and the control
        // name by value, and answers kDispatched so the wait carries on and checks the page's
        // result.
        bench.screen.messages.push_back([this, &dialog, control] {
            bench.Control(dialog, control).Raise(ControlEvent::kClick);
            return MessageWait::kDispatched;
        });
    }

    DialogBench bench;
    // The members are built in the order they are declared, so bench exists before display,
    // progress and statements take references to its runtime and screen.
    DialogDisplay display{*bench.runtime, bench.screen};
    ProgressDisplay progress{*bench.runtime, bench.screen};
    DialogStatements statements{*bench.runtime, display, bench.screen};
};

// ---- ShowDialog --------------------------------------------------------------------------------

TEST_F(Wizard, SilentDisplayIsNextShowsNothingAndKeepsTheDirectory) {
    // A silent display with a cancel already requested still reports Next, makes no screen call,
    // moves into kFolder and back to C:\start, and clears the cancel flag.
    AddPage("1", "Welcome.dfm");
    bench.progress.SetSilent(true);
    bench.progress.SetCancelRequested(true);
    const DialogDisplayOutcome outcome = display.ShowDialog("1", true);
    EXPECT_EQ(outcome.code, kDialogNext);
    EXPECT_EQ(outcome.custom_result, "");
    EXPECT_TRUE(bench.screen.calls.empty());
    EXPECT_EQ(bench.files.CurrentFolder(), "C:\\start");
    EXPECT_EQ(bench.files.directory_changes, (std::vector<std::string>{kFolder, "C:\\start"}));
    EXPECT_FALSE(bench.progress.IsCancelRequested());
}

TEST_F(Wizard, DirectoryIsPutBackWhenTheDisplayFails) {
    // No dialog was built under key "99", so the display throws ScriptError, and the folder is
    // still C:\start afterwards.
    EXPECT_THROW(display.ShowDialog("99", true), ScriptError);
    EXPECT_EQ(bench.files.CurrentFolder(), "C:\\start");
}

TEST_F(Wizard, ModalDisplayEndsWithTheButtonsCode) {
    struct Case {
        const char* button;
        std::int32_t code;
        const char* custom;
    };
    // Each case builds page "1" again and prepares it, then clicks one button. The expectations
    // are that Next and Back give their codes, and that the custom button gives kDialogCustom with
    // its own name as the custom result. After each modal display no dialog is current and the
    // folder is back to C:\start.
    for (const Case& c : {Case{"Next", kDialogNext, ""}, Case{"Back", kDialogBack, ""},
                          Case{"BtnRepair", kDialogCustom, "BtnRepair"}}) {
        TPoolTemplate& page = AddPage("1", "Page.dfm");
        bench.runtime->PrepareDialog("1");
        QueueClick(page, c.button);
        const DialogDisplayOutcome outcome = display.ShowDialog("1", true);
        EXPECT_EQ(outcome.code, c.code) << c.button;
        EXPECT_EQ(outcome.custom_result, c.custom) << c.button;
        EXPECT_EQ(bench.runtime->CurrentDialogKey(), "");
        EXPECT_EQ(bench.files.CurrentFolder(), "C:\\start");
    }
}

TEST_F(Wizard, AWaitThatCanNoLongerEndIsCancel) {
    TPoolTemplate& page = AddPage("1", "Page.dfm");
    bench.runtime->PrepareDialog("1");
    // WM_QUIT taken by the wait (the screen posts it again), and a dialog without a window.
    bench.screen.messages.push_back([] { return MessageWait::kDispatched; });
    bench.screen.messages.push_back([] { return MessageWait::kQuit; });
    EXPECT_EQ(display.ShowDialog("1", true).code, kDialogCancel);
    EXPECT_TRUE(bench.screen.messages.empty());
    // With nothing left in the queue the second display ends with Cancel as well, and the page's
    // result is left at kDialogCancel.
    EXPECT_EQ(display.ShowDialog("1", true).code, kDialogCancel);
    EXPECT_EQ(page.result, kDialogCancel);
}

TEST_F(Wizard, PagesAreCentredUntilOneKeepsTheSizeOfTheLast) {
    TPoolTemplate& a = AddPage("1", "A.dfm", 400, 300);
    TPoolTemplate& b = AddPage("2", "B.dfm", 500, 360);
    TPoolTemplate& c = AddPage("3", "C.dfm", 500, 360);
    for (const char* key : {"1", "2", "3"}) bench.runtime->PrepareDialog(key);
    QueueClick(a, "Next");
    display.ShowDialog("1", true);
    // The expected values centre a 400 by 300 page on a 1024 by 768 screen: Left (1024 - 400) / 2
    // = 312 and Top (768 - 300) / 2 = 234.
    EXPECT_EQ(a.Form().Integer("Left"), (1024 - 400) / 2);
    EXPECT_EQ(a.Form().Integer("Top"), (768 - 300) / 2);
    // The user moves B before pressing Next.
    bench.screen.messages.push_back([&] {
        b.Form().SetInteger("Left", 10);
        b.Form().SetInteger("Top", 20);
        bench.Control(b, "Next").Raise(ControlEvent::kClick);
        return MessageWait::kDispatched;
    });
    display.ShowDialog("2", true);
    QueueClick(c, "Next");
    display.ShowDialog("3", true);
    // C has the same 500 by 360 size as B, so it is not centred: it takes B's last position, 10
    // and 20.
    EXPECT_EQ(c.Form().Integer("Left"), 10);
    EXPECT_EQ(c.Form().Integer("Top"), 20);
}

TEST_F(Wizard, HandingTheScreenHidesThePageBeforeAndLetsItClose) {
    TPoolTemplate& a = AddPage("1", "A.dfm");
    TPoolTemplate& b = AddPage("2", "B.dfm");
    bench.runtime->PrepareDialog("1");
    bench.runtime->PrepareDialog("2");
    // A non-modal display returns at once with kDialogNotModal and leaves A as the current dialog.
    const DialogDisplayOutcome progress_page = display.ShowDialog("1", false);
    EXPECT_EQ(progress_page.code, kDialogNotModal);
    EXPECT_EQ(bench.runtime->CurrentDialogKey(), "1");
    QueueClick(b, "Next");
    display.ShowDialog("2", true);
    // The recorded order shows B is shown before A is hidden. A ends up hidden and closable, while
    // B, the modal page, stays up and cannot close.
    EXPECT_EQ(bench.screen.calls, (std::vector<std::string>{"show A.dfm", "show B.dfm", "hide A.dfm"}));
    EXPECT_TRUE(a.can_close);
    EXPECT_FALSE(b.can_close);
    EXPECT_EQ(a.Form().Integer("Visible"), 0);
    EXPECT_EQ(display.ShownDialog(), &b);  // a modal page stays up after its result
}

TEST_F(Wizard, HideCurrentDialogHidesTheNonModalPage) {
    TPoolTemplate& a = AddPage("1", "A.dfm");
    bench.runtime->PrepareDialog("1");
    display.ShowDialog("1", false);
    display.HideCurrentDialog();
    // Hiding the non-modal page records one hide, makes the page closable, and clears the current
    // key, the shown dialog and the restore target.
    EXPECT_EQ(bench.screen.calls, (std::vector<std::string>{"show A.dfm", "hide A.dfm"}));
    EXPECT_TRUE(a.can_close);
    EXPECT_EQ(bench.runtime->CurrentDialogKey(), "");
    EXPECT_EQ(display.ShownDialog(), nullptr);
    EXPECT_EQ(display.RestoreTarget(), 0u);
    display.HideCurrentDialog();  // nothing up: nothing happens
    EXPECT_EQ(bench.screen.calls.size(), 2u);
}

// ---- Navigation clicks ---------------------------------------------------------------------------

TEST_F(Wizard, CancelQuestionNoKeepsWaitingYesCancelsAndDisables) {
    TPoolTemplate& page = AddPage("1", "Page.dfm");
    bench.runtime->PrepareDialog("1");
    // The first Cancel click gets No and the second gets Yes.
    bench.screen.yes_no_answers = {false, true};
    // Inside the wait the No answer leaves the page waiting with no cancel requested. The second,
    // queued click gets Yes, which ends the display with Cancel, sets the flag and disables the
    // Cancel button. The question is recorded once for each click.
    bench.screen.messages.push_back([&] {
        bench.Control(page, "Cancel").Raise(ControlEvent::kClick);
        EXPECT_EQ(page.result, kDialogWaiting);
        EXPECT_FALSE(bench.progress.IsCancelRequested());
        return MessageWait::kDispatched;
    });
    QueueClick(page, "Cancel");
    EXPECT_EQ(display.ShowDialog("1", true).code, kDialogCancel);
    EXPECT_TRUE(bench.progress.IsCancelRequested());
    EXPECT_FALSE(bench.Control(page, "Cancel").Enabled());
    EXPECT_EQ(std::count(bench.screen.calls.begin(), bench.screen.calls.end(), kCancelQuestion),
              2);
}

TEST_F(Wizard, CancelOnAProgressPageOnlySetsTheFlag) {
    TPoolTemplate& page = AddPage("1", "Progress.dfm");
    bench.runtime->PrepareDialog("1");
    // The page is shown non-modally, so no wait is running. Cancel answered Yes only sets the flag
    // and disables the button.
    display.ShowDialog("1", false);
    bench.screen.yes_no_answers = {true};
    bench.Control(page, "Cancel").Raise(ControlEvent::kClick);
    EXPECT_TRUE(bench.progress.IsCancelRequested());
    EXPECT_FALSE(bench.Control(page, "Cancel").Enabled());
    // The next display clears the flag.
    AddPage("2", "Next.dfm");
    bench.runtime->PrepareDialog("2");
    display.ShowDialog("2", false);
    EXPECT_FALSE(bench.progress.IsCancelRequested());
}

// Folder.dfm binds Target to TARGETDIR. Because "C:\Program Files" exists, the display splits
// TARGETDIR into that folder and the tail Maker\App. A browsed folder is put in front of the tail:
// D:\Tools gives D:\Tools\Maker\App. A cancelled browse (nullopt), or an empty result from a
// button, leaves the text as it was. An empty result from a label makes the text empty. In no case
// does the page's result change.
TEST_F(Wizard, BrowseButtonPutsTheFolderAboveTheTargetTail) {
    struct Case {
        std::optional<std::string> browsed;
        ControlKind kind;
        const char* shown;
    };
    const Case cases[] = {
        {"D:\\Tools", K::kButton, "D:\\Tools\\Maker\\App"},
        {std::nullopt, K::kButton, "C:\\Program Files\\Maker\\App"},  // cancelled
        {"", K::kButton, "C:\\Program Files\\Maker\\App"},  // a button passes an empty path over
        {"", K::kLabel, ""},                                // a label does not
    };
    for (const Case& c : cases) {
        // A fresh bench for each case, so no folder, variable or dialog carries over between
        // cases.
        DialogBench local;
        local.files.AddFolder("C:\\Program Files");
        local.Set("TARGETDIR", "C:\\Program Files\\Maker\\App");
        TPoolTemplate& page = local.Build(
            "1", "Folder.dfm",
            {{c.kind, "Browse", {{"Tag", "4"}}},
             {K::kEdit, "Target", {{"Tag", "2"}, {"Hint", "TARGETDIR"}}}});
        local.runtime->PrepareDialog("1");
        DialogDisplay shown(*local.runtime, local.screen);
        shown.ShowDialog("1", false);  // computes the target tail
        local.screen.browsed = c.browsed;
        local.Control(page, "Browse").Raise(ControlEvent::kClick);
        EXPECT_EQ(local.Control(page, "Target").Text(), c.shown);
        EXPECT_EQ(page.result, kDialogWaiting);
    }
}

TEST_F(Wizard, ClicksDoNothingWhileTheBindingRuns) {
    TPoolTemplate& page = AddPage("1", "Page.dfm");
    bench.runtime->PrepareDialog("1");
    // The result is set to Next first, so the expectation below shows that the click itself brings
    // it back to waiting.
    page.result = kDialogNext;
    // A tag outside 1 to 5 only evaluates the rules.
    DialogControl& odd = page.CreateControl(K::kLabel, "Odd", page.Form());
    odd.SetInteger("Tag", 9);
    page.Label1Click(odd);
    EXPECT_EQ(page.result, kDialogWaiting);
}

TEST_F(Wizard, EveryClickableKindNavigates) {
    // Each of these kinds, given Tag 1, must give Next. A shape is driven by kMouseUp and the
    // others by kClick.
    const ControlKind kinds[] = {K::kLabel,  K::kButton, K::kBitBtn,     K::kSpeedButton,
                                 K::kImage,  K::kShape,  K::kRzBmpButton};
    std::vector<ControlRecipe> controls;
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        controls.push_back({kinds[i], "C" + std::to_string(i), {{"Tag", "1"}}});
    }
    TPoolTemplate& page = bench.Build("1", "Kinds.dfm", controls);
    bench.runtime->PrepareDialog("1");
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        DialogControl& control = bench.Control(page, "C" + std::to_string(i));
        // The result is reset before each control, so one control's Next cannot pass for the next
        // control's.
        page.result = kDialogWaiting;
        control.Raise(kinds[i] == K::kShape ? ControlEvent::kMouseUp : ControlEvent::kClick);
        EXPECT_EQ(page.result, kDialogNext) << control.Name();
    }
    // The BitBtn control gets the click handler named BitBtn1Click.
    EXPECT_EQ(bench.Control(page, "C2").Handler(ControlEvent::kClick)->name, "BitBtn1Click");
    // Release takes the handlers away.
    bench.runtime->ReleaseDialog("1");
    EXPECT_EQ(bench.Control(page, "C1").Handler(ControlEvent::kClick), nullptr);
}

// ---- Display Dialog's side -----------------------------------------------------------------------

TEST_F(Wizard, PreparationThatRaisesLeavesTheScreenUnlocked) {
    // "high" is not a number, so preparing the track bar bound to LEVEL throws.
    bench.Set("LEVEL", "high");
    bench.Build("1", "Track.dfm", {{K::kTrackBar, "Level", {{"Hint", "LEVEL"}}}});
    Statement statement;
    statement.Index = 1;
    // The statement's Index selects dialog "1", and 4242 appears as given in the recorded lock
    // call. The screen is unlocked even though preparation threw.
    EXPECT_THROW(statements.Display(statement, true, 4242), ScriptError);
    EXPECT_EQ(bench.screen.calls, (std::vector<std::string>{"lock 4242", "unlock"}));
}

TEST_F(Wizard, TheKeptDialogIsReleasedByTheNextDisplay) {
    TPoolTemplate& first = AddPage("1", "One.dfm");
    TPoolTemplate& second = AddPage("2", "Two.dfm");
    Statement one;
    one.Index = 1;
    Statement two;
    two.Index = 2;
    QueueClick(first, "Next");
    // After a modal display the dialog is kept as "1", and its handlers stay attached.
    EXPECT_EQ(statements.ShowModal(one, 0).button, DialogResult::Button::kNext);
    EXPECT_EQ(statements.KeptDialog(), "1");
    EXPECT_NE(bench.Control(first, "Next").Handler(ControlEvent::kClick), nullptr);
    // A non-modal display releases the kept dialog but keeps nothing.
    const DialogDisplayOutcome outcome = statements.Display(two, false, 0);
    EXPECT_EQ(outcome.code, kDialogNotModal);
    EXPECT_EQ(bench.Control(first, "Next").Handler(ControlEvent::kClick), nullptr);
    EXPECT_EQ(statements.KeptDialog(), std::nullopt);
    EXPECT_EQ(second.Form().Integer("Visible"), 1);
    statements.Hide();
    EXPECT_EQ(second.Form().Integer("Visible"), 0);
}

// ---- The tray -------------------------------------------------------------------------------------

// Dialog windows with handles: the form of the n-th dialog made has the handle n * 100.
class FormWithHandle : public DialogControl {
  public:
    // A form whose window handle is fixed when it is made.
    FormWithHandle(ControlKind kind, std::string name, DialogControl* parent, std::uintptr_t handle)
        : DialogControl(kind, std::move(name), parent), handle_(handle) {}
    std::uintptr_t WindowHandle() const override { return handle_; }

  private:
    std::uintptr_t handle_;
};

// Only forms get handles. Each form made adds 100 to the handle: the first form gets 100, the
// second 200. Every other kind comes from the base factory.
class HandleFactory : public ControlFactory {
  public:
    std::unique_ptr<DialogControl> Create(ControlKind kind, std::string name,
                                          DialogControl* parent) override {
        if (kind != K::kForm) return ControlFactory::Create(kind, std::move(name), parent);
        forms_ += 100;
        return std::make_unique<FormWithHandle>(kind, std::move(name), parent, forms_);
    }

  private:
    std::uintptr_t forms_ = 0;
};

// The model controls, but with forms made by HandleFactory. The Tray fixture builds A and then B,
// so A's window is 100 and B's is 200.
dialogtest::ControlSetup FormsWithHandles() {
    dialogtest::ControlSetup setup = dialogtest::ModelControls();
    setup.factory = [] { return std::make_unique<HandleFactory>(); };
    return setup;
}

class Tray : public testing::Test {
  protected:
    Tray() {
        bench.Build("1", "A.dfm", Page());
        bench.Build("2", "B.dfm", Page());
        bench.runtime->PrepareDialog("1");
        bench.runtime->PrepareDialog("2");
    }

    // The calls made since the last look.
    std::vector<std::string> NewCalls() {
        // seen_ is never larger than calls.size(), because the recorded calls are only added to.
        // That keeps the slice start within range.
        std::vector<std::string> calls(bench.screen.calls.begin() + seen_, bench.screen.calls.end());
        seen_ = bench.screen.calls.size();
        return calls;
    }

    DialogBench bench{FormsWithHandles()};
    DialogDisplay display{*bench.runtime, bench.screen};
    DialogStatements statements{*bench.runtime, display, bench.screen};
    std::size_t seen_ = 0;
};

TEST_F(Tray, MinimizingHidesToTheTrayOnlyWhileTheIconIsVisible) {
    display.ShowDialog("1", false);
    NewCalls();
    // Without a visible tray icon, minimizing records nothing and does not count as being in the
    // tray.
    display.Minimized();  // no icon: the minimized window stays on the task bar
    EXPECT_FALSE(display.MinimizedToTray());
    EXPECT_TRUE(NewCalls().empty());

    statements.ShowTrayIcon("Demo");
    display.Minimized();
    EXPECT_TRUE(display.MinimizedToTray());
    // Once the icon is shown, minimizing records the icon with its text and hides window 100. The
    // first restore brings it back restored. A second restore, made when not in the tray, records
    // only "bring back 100".
    EXPECT_EQ(NewCalls(), (std::vector<std::string>{"tray Demo", "hide window 100"}));
    display.RestoreFromTray();
    EXPECT_FALSE(display.MinimizedToTray());
    EXPECT_EQ(NewCalls(), std::vector<std::string>{"bring back 100 restored"});
    display.RestoreFromTray();  // not in the tray: only brought to the top
    EXPECT_EQ(NewCalls(), std::vector<std::string>{"bring back 100"});
}

TEST_F(Tray, ADialogShownWhileInTheTrayWaitsForTheClick) {
    TPoolTemplate& b = *bench.runtime->FindDialog("2");
    display.ShowDialog("1", false);
    statements.ShowTrayIcon("Demo");
    display.Minimized();
    NewCalls();
    // These messages run inside the modal wait for B, while the screen is still in the tray.
    bench.screen.messages.push_back([&] {
        // The modal page is pending: not shown, the page before hidden, no new restore target.
        EXPECT_EQ(NewCalls(), std::vector<std::string>{"hide A.dfm"});
        EXPECT_EQ(display.PendingDialog(), &b);
        EXPECT_EQ(display.RestoreTarget(), 100u);
        EXPECT_EQ(b.Form().Integer("Visible"), 0);
        // Restoring from inside the wait is what shows the pending page B. The next message then
        // clicks Next to end the wait.
        display.RestoreFromTray();  // the tray icon clicked
        return MessageWait::kDispatched;
    });
    bench.screen.messages.push_back([&] {
        bench.Control(b, "Next").Raise(ControlEvent::kClick);
        return MessageWait::kDispatched;
    });
    EXPECT_EQ(display.ShowDialog("2", true).code, kDialogNext);
    // After the wait, B has been shown and window 200 brought back restored. Nothing is pending
    // any more, and B's window is now the restore target.
    EXPECT_EQ(NewCalls(), (std::vector<std::string>{"show B.dfm", "bring back 200 restored"}));
    EXPECT_EQ(display.PendingDialog(), nullptr);
    EXPECT_EQ(display.RestoreTarget(), 200u);
    EXPECT_EQ(b.Form().Integer("Visible"), 1);
}

TEST_F(Tray, RefusedCloseAndSystemTrayBringTheWindowBack) {
    display.ShowDialog("1", false);
    NewCalls();
    // With no icon shown, a refused close only brings window 100 back, restored.
    display.CloseRefused();  // no icon
    EXPECT_EQ(NewCalls(), std::vector<std::string>{"bring back 100 restored"});

    // System Tray: hidden to the tray without an icon; a page shown meanwhile is pending and
    // comes with the restore.
    statements.HideToTray(100);
    EXPECT_TRUE(display.MinimizedToTray());
    display.ShowDialog("2", false);
    EXPECT_EQ(NewCalls(), (std::vector<std::string>{"hide window 100", "hide A.dfm"}));
    statements.RestoreWindow(200);
    EXPECT_FALSE(display.MinimizedToTray());
    EXPECT_EQ(NewCalls(), (std::vector<std::string>{"show B.dfm", "bring back 200 restored"}));

    // With the icon, a refused close while in the tray is a tray click.
    statements.ShowTrayIcon("Demo");
    display.Minimized();
    NewCalls();
    // With the icon visible and the window minimized, a refused close restores window 200, just as
    // a tray click does, and leaves the tray.
    display.CloseRefused();
    EXPECT_FALSE(display.MinimizedToTray());
    EXPECT_EQ(NewCalls(), std::vector<std::string>{"bring back 200 restored"});
}

TEST_F(Tray, HidingThePendingDialogForgetsItAndTheIconHidesOnlyWhenVisible) {
    // No icon is up yet, so hiding the icon records nothing.
    statements.HideTrayIcon();
    EXPECT_TRUE(NewCalls().empty());
    statements.HideToTray(0);
    display.ShowDialog("2", false);
    EXPECT_NE(display.PendingDialog(), nullptr);
    // Hiding the current dialog while page 2 is pending drops the pending page. A restore then has
    // no target and no page, so it records nothing and stays in the tray.
    display.HideCurrentDialog();
    EXPECT_EQ(display.PendingDialog(), nullptr);
    NewCalls();
    display.RestoreFromTray();  // no restore target, nothing pending: nothing happens
    EXPECT_TRUE(NewCalls().empty());
    EXPECT_TRUE(display.MinimizedToTray());

    // The fields appear in the recorded balloon call in the order given.
    BalloonMessage balloon{"Done", "Installed.", 1, 10000, "Demo"};
    statements.ShowBalloon(balloon);
    // Here the hide records "tray hidden", unlike the first hide, which recorded nothing. So after
    // the balloon the icon counts as visible.
    statements.HideTrayIcon();
    EXPECT_EQ(NewCalls(),
              (std::vector<std::string>{"balloon Done: Installed. 1 10000", "tray hidden"}));
}

// ---- Progress display ----------------------------------------------------------------------------

TEST(FitProgressRange, MaximaBeyondTheBarAreScaledDown) {
    struct Case {
        std::int64_t minimum, maximum, position;
        ProgressBarNumbers expected;
    };
    // Worked cases. 2^32 with 1024 and 2048 are all divided by 1024, giving 1, 4194304 and 2. 2^50
    // and 2^49 are divided by 2^20, giving 2^30 and 2^29. A position of 2^60 comes back as the new
    // maximum, 2^30. A position of -5 comes back as 0. A minimum above the maximum does not fit.
    // 2147483647 is kept as it is.
    const Case cases[] = {
        {0, 100, 50, {0, 100, 50, true}},
        {0, 2147483647, 7, {0, 2147483647, 7, true}},
        {1024, std::int64_t{4294967296}, 2048, {1, 4194304, 2, true}},
        {0, std::int64_t{1} << 50, std::int64_t{1} << 49, {0, 1 << 30, 1 << 29, true}},
        {0, std::int64_t{1} << 50, std::int64_t{1} << 60, {0, 1 << 30, 1 << 30, true}},
        {0, 100, -5, {0, 100, 0, true}},
        {50, 10, 20, {50, 10, 0, false}},
    };
    for (const Case& c : cases) {
        const ProgressBarNumbers got = FitProgressRange(c.minimum, c.maximum, c.position);
        EXPECT_EQ(got.minimum, c.expected.minimum) << c.maximum;
        EXPECT_EQ(got.maximum, c.expected.maximum) << c.maximum;
        EXPECT_EQ(got.fits, c.expected.fits) << c.maximum;
        // Position is compared only for ranges that fit.
        if (got.fits) {
            EXPECT_EQ(got.position, c.expected.position) << c.maximum;
        }
    }
}

class ProgressPage : public Wizard {
  protected:
    ProgressPage() {
        // Bar, Gauge and Status carry Tag 1, and Other carries no tag. Title's caption holds a
        // $PRODUCT$ reference. The page is shown non-modally with PROGRESSMODE empty, so each test
        // starts from a current progress page.
        page = &bench.Build("1", "Progress.dfm",
                            {{K::kProgressBar, "Bar", {{"Tag", "1"}}},
                             {K::kProgressBar, "Other", {}},
                             {K::kGauge, "Gauge", {{"Tag", "1"}}},
                             {K::kStaticText, "Status", {{"Tag", "1"}}},
                             {K::kLabel, "Title", {{"Caption", "Installing $PRODUCT$"}}}});
        bench.Set("PRODUCT", "Maker");
        bench.Set("PROGRESSMODE", "");
        bench.runtime->PrepareDialog("1");
        display.ShowDialog("1", false);
    }
    DialogControl& Bar() { return bench.Control(*page, "Bar"); }
    TPoolTemplate* page = nullptr;
};

TEST_F(ProgressPage, NumbersTextAndExpandedCaptions) {
    progress.UpdateDialogProgress("Copying files", 0, std::int64_t{4294967296}, 1024);
    // 0 to 2^32 at 1024 becomes 0 to 4194304 at 1024 / 1024 = 1.
    EXPECT_EQ(Bar().Integer("Max"), 4194304);
    EXPECT_EQ(Bar().Integer("Min"), 0);
    EXPECT_EQ(Bar().Integer("Position"), 1);
    // Other carries no tag, so the update leaves its position at 0.
    EXPECT_EQ(bench.Control(*page, "Other").Integer("Position"), 0);
    EXPECT_EQ(bench.Control(*page, "Gauge").Integer("MaxValue"), 100);  // out of a gauge's range
    EXPECT_EQ(bench.Control(*page, "Status").Text(), "Copying files");
    EXPECT_EQ(bench.Control(*page, "Title").Text(), "Installing Maker");
    // Title has no tag, but it still gets the Label1Click handler.
    EXPECT_EQ(bench.Control(*page, "Title").Handler(ControlEvent::kClick)->name, "Label1Click");

    bench.progress.StoreProgress("Registering", 10, 20, 15);
    // kKeepProgress makes the update use the stored text and numbers: 10 to 20 at 15.
    progress.UpdateDialogProgress(kKeepProgress, 0, 0, 0);
    EXPECT_EQ(Bar().Integer("Max"), 20);
    EXPECT_EQ(Bar().Integer("Min"), 10);
    EXPECT_EQ(Bar().Integer("Position"), 15);
    EXPECT_EQ(bench.Control(*page, "Gauge").Integer("Progress"), 15);
    EXPECT_EQ(bench.Control(*page, "Status").Text(), "Registering");

    progress.UpdateDialogProgress("Broken", 30, 5, 3);  // a minimum above the maximum
    // The range 30 to 5 does not fit. The expected position, 20, equals the maximum set by the
    // previous update.
    EXPECT_EQ(Bar().Integer("Position"), 20);
}

TEST_F(ProgressPage, MarqueeOnAndOffAgain) {
    bench.Set("PROGRESSMODE", "MARQUEE");
    progress.UpdateDialogProgress("Waiting", 0, 100, 40);
    progress.UpdateDialogProgress("Waiting", 0, 100, 60);
    // Two marquee updates leave only Bar in marquee mode. Only one marquee call is recorded on the
    // way in, because the call count below is two, the second being the switch off.
    EXPECT_EQ(bench.screen.marquees, (std::set<std::string>{"Bar"}));
    EXPECT_EQ(Bar().Integer("Position"), 0);  // the numbers are ignored
    bench.Set("PROGRESSMODE", "");
    progress.UpdateDialogProgress("Done", 0, 100, 100);
    EXPECT_TRUE(bench.screen.marquees.empty());
    EXPECT_EQ(Bar().Integer("Position"), 100);
    EXPECT_EQ(std::count_if(bench.screen.calls.begin(), bench.screen.calls.end(),
                            [](const std::string& call) { return call.rfind("marquee", 0) == 0; }),
              2);
}

TEST_F(ProgressPage, BeforeWindowsXpAMarqueeStepsEveryTenthUpdate) {
    // Without marquee support, every tenth update moves the bar by 10 within its maximum of 20.
    // The first step comes at update 10 (10), the next at update 20 (20), and the one at update 30
    // goes past 20 and wraps to the minimum, 0.
    bench.screen.marquee_available = false;
    bench.Set("PROGRESSMODE", "MARQUEE");
    Bar().SetInteger("Max", 20);
    for (int i = 0; i < 9; ++i) progress.UpdateDialogProgress("Waiting", 0, 100, 0);
    EXPECT_EQ(Bar().Integer("Position"), 0);
    progress.UpdateDialogProgress("Waiting", 0, 100, 0);
    EXPECT_EQ(Bar().Integer("Position"), 10);
    for (int i = 0; i < 20; ++i) progress.UpdateDialogProgress("Waiting", 0, 100, 0);
    EXPECT_EQ(Bar().Integer("Position"), 0);  // past the maximum: back to the minimum
    EXPECT_TRUE(bench.screen.marquees.empty());
}

TEST_F(ProgressPage, NothingWithoutACurrentDialogOrWhenSilent) {
    // With no current dialog the update changes nothing. When the page is shown again, a silent
    // session also changes nothing.
    display.HideCurrentDialog();
    progress.UpdateDialogProgress("Copying", 0, 100, 50);
    EXPECT_EQ(Bar().Integer("Position"), 0);
    display.ShowDialog("1", false);
    bench.progress.SetSilent(true);
    progress.UpdateDialogProgress("Copying", 0, 100, 50);
    EXPECT_EQ(Bar().Integer("Position"), 0);
}

TEST_F(ProgressPage, RefreshTimerUpdatesOnlyDuringALongOperation) {
    bench.progress.StoreProgress("Extracting", 0, 100, 30);
    // Outside a long operation the tick leaves the bar alone. During one it applies the stored
    // progress, here a position of 30, and the timer stays enabled.
    progress.RefreshTimerTick(*page);
    EXPECT_EQ(Bar().Integer("Position"), 0);
    bench.progress.SetLongOperation(true);
    progress.RefreshTimerTick(*page);
    EXPECT_EQ(Bar().Integer("Position"), 30);
    EXPECT_TRUE(page->refresh_timer.enabled);
}

// ---- Component pop-up menu -----------------------------------------------------------------------

TEST(ImageListPool, MenuItemsInOrder) {
    DialogBench bench;
    const TImageListPool& pool = *bench.runtime->ImageListPool();
    std::vector<std::string> shown;
    // Only the visible items count. "-" is the separator between the install choices and the
    // unavailable one.
    for (const ComponentMenuItem& item : pool.Items()) {
        if (item.visible) shown.push_back(item.caption);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "Will be &installed on local hard drive",
                         "&Entire feature will be installed on local hard drive", "-",
                         "Entire feature will be &unavailable"}));
    // Freeing the dialogs also drops the image list pool.
    bench.runtime->FreeDialogs();
    EXPECT_EQ(bench.runtime->ImageListPool(), nullptr);
}

class ComponentTreePage : public Wizard {
  protected:
    ComponentTreePage() {
        // Main\Java is a child of Main. Tools, defined with true, is used below to show that
        // changing Main leaves it alone.
        bench.components.Define("Main", "", false);
        bench.components.Define("Main\\Java", "", false);
        bench.components.Define("Tools", "", true);
        page = &bench.Build("1", "Tree.dfm", {{K::kTreeView, "Tree", {{"Tag", "1"}}}});
        bench.runtime->PrepareDialog("1");
    }
    DialogControl& Tree() { return bench.Control(*page, "Tree"); }
    TPoolTemplate* page = nullptr;
};

TEST_F(ComponentTreePage, IconClickOpensTheMenuAndTheChoiceSetsStatesAndImages) {
    // Preparing the page records that images were set on Tree.
    EXPECT_NE(std::find(bench.screen.calls.begin(), bench.screen.calls.end(), "images Tree"),
              bench.screen.calls.end());
    Tree().SetSelectedNode(0);  // Main
    bench.screen.icon_node = 0;
    bench.screen.menu_choice = 1;  // the entire feature
    // A mouse-up over node 0's icon opens the menu. Choice 1 selects Main and its child, and their
    // image indexes become 1.
    Tree().Raise(ControlEvent::kMouseUp);
    EXPECT_TRUE(bench.components.IsSelected("Main"));
    EXPECT_TRUE(bench.components.IsSelected("Main\\Java"));
    EXPECT_EQ(Tree().Nodes()[0].image_index, 1);
    EXPECT_EQ(Tree().Nodes()[1].selected_index, 1);

    bench.screen.menu_choice = 3;  // the entire feature unavailable
    // Choice 3 deselects Main and its child and sets image index 0. Tools stays selected.
    Tree().Raise(ControlEvent::kMouseUp);
    EXPECT_FALSE(bench.components.IsSelected("Main"));
    EXPECT_FALSE(bench.components.IsSelected("Main\\Java"));
    EXPECT_EQ(Tree().Nodes()[1].image_index, 0);
    EXPECT_TRUE(bench.components.IsSelected("Tools"));
}

TEST_F(ComponentTreePage, NoMenuOffTheIconOrForALockedComponent) {
    Tree().SetSelectedNode(0);
    bench.screen.menu_choice = 1;
    bench.screen.icon_node = std::nullopt;
    // Off the icon the menu does not open. After SetChoice("Main", false) it does not open on the
    // icon either, so no "menu" call is recorded and Main is not selected.
    Tree().Raise(ControlEvent::kMouseUp);
    bench.components.SetChoice("Main", false);
    bench.screen.icon_node = 0;
    Tree().Raise(ControlEvent::kMouseUp);
    EXPECT_EQ(std::count(bench.screen.calls.begin(), bench.screen.calls.end(), "menu"), 0);
    EXPECT_FALSE(bench.components.IsSelected("Main"));
}

// ---- Through the runner --------------------------------------------------------------------------

// Statement indexes of the pages below.
constexpr const char* kThreePages = R"(
Wizard Loop
  Display Dialog | Welcome | WIZARD |  |  |  | 
  Display Dialog | Folder | WIZARD |  |  |  | 
  Display Dialog | Ready | WIZARD |  |  |  | 
End
Set Variable | AFTER | $WIZARD$
)";

TEST(WizardRun, NextBackNextCancelYes) {
    runnertest::RunFixture fixture;
    dialogtest::MemoryDialogFiles files;
    files.AddFolder(kFolder);
    ControlFactory factory;
    FakeDialogScreen screen;
    DialogRuntime runtime(DialogServices{fixture.store, fixture.translations, fixture.progress,
                                         fixture.components, fixture.session, fixture.platform,
                                         files, factory, screen, {}});
    // The dialogs are initialised from kFolder before the three pages are built as keys 1, 2 and
    // 3.
    runtime.InitDialogs(kFolder);
    const std::string names[] = {"Welcome.dfm", "Folder.dfm", "Ready.dfm"};
    for (int i = 0; i < 3; ++i) BuildDialog(runtime, std::to_string(i + 1), names[i], Page());
    DialogDisplay display(runtime, screen);
    DialogStatements statements(runtime, display, screen);
    // Through this pointer the runner's Display Dialog statements go to these statements and this
    // screen.
    fixture.wizard_dialogs = &statements;

    auto click = [&](const std::string& button) {
        // The page is looked up when the message runs, not when it is queued, so each click hits
        // whichever page is current at that moment.
        screen.messages.push_back([&runtime, button] {
            TPoolTemplate* shown = runtime.FindDialog(runtime.CurrentDialogKey());
            shown->FindComponent(button)->Raise(ControlEvent::kClick);
            return MessageWait::kDispatched;
        });
    };
    // The clicks are Next on Welcome, Back on Folder, Next on Welcome again, and Cancel on Folder.
    // Cancel is answered Yes.
    click("Next");
    click("Back");
    click("Next");
    click("Cancel");
    screen.yes_no_answers = {true};
    ASSERT_TRUE(fixture.Run(kThreePages));
    // WIZARD ends as CANCEL, the cancel flag is set, and the run's last step call is
    // WriteInstanceData.
    EXPECT_EQ(fixture.Value("AFTER"), "CANCEL");
    EXPECT_TRUE(fixture.progress.IsCancelRequested());
    std::vector<std::string> shown;
    for (const std::string& call : screen.calls) {
        // Only the "show" calls are kept, with their five-character "show " prefix cut off, which
        // leaves the page sequence.
        if (call.rfind("show ", 0) == 0) shown.push_back(call.substr(5));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Welcome.dfm", "Folder.dfm", "Welcome.dfm",
                                               "Folder.dfm"}));
    EXPECT_EQ(fixture.steps.calls.back(), "WriteInstanceData");
}

}  // namespace
