// The run around the statements: the prologue's steps and variables, command-line overrides, the
// refreshes before every statement (and what they cache), script errors and their message, the
// end of the run, and plug-in statements up to the worker thread (library path rules, the
// missing-library message, the original-sources prompt, the store round trip).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "comma_text.h"
#include "runner_fixture.h"
#include "script_error.h"

namespace {

using runnertest::kPackage;
using runnertest::kSupport;
using runnertest::RunFixture;
using runnertest::ScriptErrors;

// The four steps every finished run ends with, in this order; the tests compare the last four
// recorded calls against it, whatever came before.
const std::vector<std::string> kEndSteps = {"CloseTextFile", "HideTrayIcon", "FreeDialogs",
                                            "WriteInstanceData"};

// Collects the variable names in the order Entries() yields them, so a comparison with a list also
// checks the order in which the prologue declared them.
std::vector<std::string> Names(const VariableStore& store) {
    std::vector<std::string> names;
    for (const auto& entry : store.Entries()) names.push_back(entry.first);
    return names;
}

// ---- Prologue and end of the run ----------------------------------------------------------

TEST(RunnerPrologue, CallsTheSessionStepsInOrder) {
    RunFixture fixture;
    ASSERT_TRUE(fixture.Run("Set Variable | A | 1\n"));
    // There is no PatchMode here because the default platform files hold only setup.msi and no
    // setup.msp. There is no EnsureMedia because no statement names a media folder.
    const std::vector<std::string> expected = {
        "ClearComponents", "Bootstrap",        "DefinePredefinedComponent",
        "ResumeCleanup",   "CloseTextFile",    "HideTrayIcon",
        "FreeDialogs",     "WriteInstanceData"};
    EXPECT_EQ(fixture.steps.calls, expected);
}

TEST(RunnerPrologue, RunsPatchModeWhenThePatchPackageExists) {
    RunFixture fixture;
    // Only the patch package exists and there is no setup.msi. The run still reaches its
    // statements, so the patch package alone is enough. PatchMode comes fourth, right after
    // DefinePredefinedComponent.
    fixture.platform.files = {"C:\\support\\setup.msp"};
    ASSERT_TRUE(fixture.Run("Set Variable | A | 1\n"));
    ASSERT_GE(fixture.steps.calls.size(), 4u);
    EXPECT_EQ(fixture.steps.calls[3], "PatchMode");
    EXPECT_EQ(fixture.Value("A"), "1");
}

TEST(RunnerPrologue, EndsBeforeTheFirstStatementWithoutAPackage) {
    RunFixture fixture;
    // With neither package present, the run stops after Bootstrap without showing a message.
    // DefinePredefinedComponent, ResumeCleanup and every statement are skipped, but the four end
    // steps still run.
    fixture.platform.files.clear();
    ASSERT_TRUE(fixture.Run("Set Variable | A | 1\n"));
    EXPECT_EQ(fixture.Value("A"), std::nullopt);
    EXPECT_TRUE(fixture.platform.messages.empty());
    const std::vector<std::string> expected = {"ClearComponents", "Bootstrap",
                                               "CloseTextFile",   "HideTrayIcon",
                                               "FreeDialogs",     "WriteInstanceData"};
    EXPECT_EQ(fixture.steps.calls, expected);
}

TEST(RunnerPrologue, DeclaresThePredefinedVariablesInTableOrder) {
    RunFixture fixture;
    // The exe folder fact shows up as ROOTDIR. STARTMENU defaults to the @title. DATE and TIME are
    // the fake clock's default texts. LANGUAGE stays empty because no translation files exist.
    fixture.facts.all_users = "TRUE";
    fixture.facts.exe_folder = "C:\\setup\\";
    ASSERT_TRUE(fixture.Run(R"(
@title Demo Product
@company Halvorne
@version 2.5
Comment | nothing
)"));
    const std::vector<std::string> expected = {
        "TARGETDIR", "STARTMENU", "ALLUSERS",     "ZONDLOGO",     "SELECTED",       "WINDOWHANDLE",
        "EXEFILE",   "EXEDIR",    "PROGRESSTEXT", "PROGRESSMODE", "ABORT",          "PROGRESS",
        "LASTERROR", "LICENSE",   "USERNAME",     "USERCOMPANY",  "REBOOTCOMPUTER", "RUNAPP",
        "WIZARD",    "VERSION",   "SILENT",       "LOGGED",       "CMDLINE",        "REBOOTNOW",
        "SFXPATH",   "SFXFILE",   "COMPLETE",     "NEWLINE",      "MINIMUM",        "PERSONALIZED",
        "MODIFY",    "REPAIR",    "REMOVE",       "ROOTDIR",      "TITLE",          "COMPANY",
        "ADVERTISE", "DATE",      "TIME",         "TEMPDIR",      "SUPPORTDIR",     "MSIFILE",
        "LANGUAGE"};
    EXPECT_EQ(Names(fixture.store), expected);
    EXPECT_EQ(fixture.Value("STARTMENU"), "Demo Product");
    EXPECT_EQ(fixture.Value("ALLUSERS"), "TRUE");
    EXPECT_EQ(fixture.Value("TITLE"), "Demo Product");
    EXPECT_EQ(fixture.Value("COMPANY"), "Halvorne");
    EXPECT_EQ(fixture.Value("VERSION"), "2.5");
    EXPECT_EQ(fixture.Value("ROOTDIR"), "C:\\setup\\");
    EXPECT_EQ(fixture.Value("DATE"), "01.02.2003");
    EXPECT_EQ(fixture.Value("TIME"), "04:05:06");
    EXPECT_EQ(fixture.Value("ABORT"), "FALSE");
    EXPECT_EQ(fixture.Value("MSIFILE"), kPackage);
    EXPECT_EQ(fixture.Value("LANGUAGE"), "");
}

TEST(RunnerPrologue, InjectsCommandLineOverridesAfterTheLanguage) {
    RunFixture fixture;
    // Override names are matched without regard to case. "targetdir" replaces the TARGETDIR the
    // prologue declared, and "newName" becomes a new variable NEWNAME. Both are already visible to
    // the first statement.
    fixture.store.SetOverrides({{"targetdir", "D:\\Tools\\"}, {"newName", "1"}});
    ASSERT_TRUE(fixture.Run("Set Variable | SEEN | $TARGETDIR$ $NEWNAME$\n"));
    EXPECT_EQ(fixture.Value("SEEN"), "D:\\Tools\\ 1");
    EXPECT_EQ(fixture.Value("NEWNAME"), "1");
}

TEST(RunnerPrologue, SilentOverridesCannotBeChangedByTheScript) {
    for (const bool silent : {false, true}) {
        RunFixture fixture;
        // The silent fact and the progress state are set together so that both agree. Only in a
        // silent run does an override keep its given value against a later Set Variable in the
        // script.
        fixture.facts.silent = silent ? "TRUE" : "FALSE";
        fixture.progress.SetSilent(silent);
        fixture.store.SetOverrides({{"TARGETDIR", "D:\\Given\\"}});
        ASSERT_TRUE(fixture.Run("Set Variable | TARGETDIR | C:\\Script\\\n"));
        EXPECT_EQ(fixture.Value("TARGETDIR"), silent ? "D:\\Given\\" : "C:\\Script\\") << silent;
    }
}

TEST(RunnerPrologue, RegistersEveryCommandHeaderSwitchedOff) {
    RunFixture fixture;
    std::vector<std::string> seen;
    // The branch captures the property list when the first statement runs. At that point both
    // header ids are already registered, including the one on the later statement, each as "A"
    // plus the id followed by FALSE. Statements without a header add nothing.
    fixture.branches.Set("Create Folder", [&](RunContext& run, const Statement&) {
        seen = run.property_list.Lines();
        return BranchOutcome::kContinue;
    });
    ASSERT_TRUE(fixture.Run(R"(
[header 0000000A] Create Folder | C:\a
Set Variable | A | 1
[header 0000000B] Write Registry | 0 | Software\x | v | d | 1
)"));
    const std::vector<std::string> expected = {"A0000000A", "FALSE", "A0000000B", "FALSE"};
    EXPECT_EQ(seen, expected);
}

TEST(RunnerPrologue, EndsWhenTheLanguageChoiceIsCancelled) {
    RunFixture fixture;
    // A keys file named after the title and two language lists in the support listing give the
    // dialog two languages to offer. Its answer of nothing stands for cancel.
    fixture.translation_files.files[kSupport + "Demo.mtx"] = "{ID}\n";
    fixture.support_listing = {"translations.German", "translations.English"};
    fixture.language_dialog.answer = std::nullopt;
    ASSERT_TRUE(fixture.Run("@title Demo\n@language-choice TRUE\nSet Variable | A | 1\n"));
    EXPECT_EQ(fixture.Value("A"), std::nullopt);
    // The run ends before A is set, yet the end steps still come last.
    EXPECT_EQ(fixture.steps.calls.back(), "WriteInstanceData");
}

TEST(RunnerEnd, ABranchThatEndsTheRunStopsTheCycle) {
    RunFixture fixture;
    // kEndRun stops the statement cycle at once, so B is never set, while the end steps still run.
    fixture.branches.Set("Terminate Install",
                         [](RunContext&, const Statement&) { return BranchOutcome::kEndRun; });
    ASSERT_TRUE(fixture.Run("Set Variable | A | 1\nTerminate Install\nSet Variable | B | 2\n"));
    EXPECT_EQ(fixture.Value("A"), "1");
    EXPECT_EQ(fixture.Value("B"), std::nullopt);
    const std::vector<std::string> tail(fixture.steps.calls.end() - 4, fixture.steps.calls.end());
    EXPECT_EQ(tail, kEndSteps);
}

TEST(RunnerEnd, FailuresOfClosingTheTextFileAndTheTrayIconAreIgnored) {
    // These overrides throw without recording a call. So the last two recorded calls show that
    // FreeDialogs and WriteInstanceData still ran, and no message was shown for either failure.
    struct FailingSteps : runnertest::RecordingSteps {
        void CloseTextFile(RunContext&) override { throw ScriptError("closing failed"); }
        void HideTrayIcon(RunContext&) override { throw ScriptError("hiding failed"); }
    };
    RunFixture fixture;
    FailingSteps failing;
    fixture.session_steps = &failing;
    ASSERT_TRUE(fixture.Run("Set Variable | A | 1\n"));
    EXPECT_TRUE(fixture.platform.messages.empty());
    const std::vector<std::string> tail(failing.calls.end() - 2, failing.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"FreeDialogs", "WriteInstanceData"}));
}

// ---- Script errors ------------------------------------------------------------------------

constexpr const char* kLateVariable = R"(
Set Variable | X | 0
If | X | 0 | 1 | FALSE
  Set Variable | LATE | 1
End
If | LATE | 0 | 1 | FALSE
End
Set Variable | NEVER | 1
)";

TEST(RunnerErrors, AScriptErrorEndsTheRunWithItsLineNumber) {
    // Line numbers count statements from 1, and the @ lines are not counted. In this listing the
    // first If does not run its body, so LATE is undeclared when the fifth statement reads it. The
    // error ends the run before NEVER, and the end steps still run.
    RunFixture fixture;
    ASSERT_TRUE(fixture.Run(kLateVariable));
    ASSERT_EQ(fixture.platform.messages.size(), 1u);
    EXPECT_EQ(fixture.platform.messages[0].text,
              "Runtime error in setup script:\r\rLine 5: Attempting to get value of undefined "
              "variable LATE");
    // Without an @title, the caption is the bare wizard name, and the message has no owner window.
    EXPECT_EQ(fixture.platform.messages[0].caption, "Corvelle Wizard");
    EXPECT_EQ(fixture.platform.messages[0].owner, 0u);
    EXPECT_EQ(fixture.Value("NEVER"), std::nullopt);
    const std::vector<std::string> tail(fixture.steps.calls.end() - 4, fixture.steps.calls.end());
    EXPECT_EQ(tail, kEndSteps);
}

TEST(RunnerErrors, TheCaptionFollowsTitleAndBranding) {
    struct Case {
        const char* settings;
        const char* caption;
    };
    // A title gives "title - wizard name", and ZONDLOGO set to exactly "TRUE" drops the branding.
    // The lowercase "true" keeps it, so that comparison is case-sensitive. A TITLE set by the
    // script replaces the @title.
    for (const Case& c :
         {Case{"", "Demo - Corvelle Wizard"}, Case{"Set Variable | ZONDLOGO | TRUE\n", "Demo"},
          Case{"Set Variable | ZONDLOGO | true\n", "Demo - Corvelle Wizard"},
          Case{"Set Variable | TITLE | Other\n", "Other - Corvelle Wizard"}}) {
        RunFixture fixture;
        ASSERT_TRUE(fixture.Run(std::string("@title Demo\n") + c.settings + kLateVariable));
        ASSERT_EQ(fixture.platform.messages.size(), 1u) << c.settings;
        EXPECT_EQ(fixture.platform.messages[0].caption, c.caption) << c.settings;
    }
}

TEST(RunnerErrors, ASilentRunShowsNoMessage) {
    RunFixture fixture;
    // In a silent run the error still ends the run, but no message is shown.
    fixture.facts.silent = "TRUE";
    ASSERT_TRUE(fixture.Run(kLateVariable));
    EXPECT_TRUE(fixture.platform.messages.empty());
    EXPECT_EQ(fixture.Value("NEVER"), std::nullopt);
}

TEST(RunnerErrors, AnElseOutsideAnyBlockIsAnError) {
    RunFixture fixture;
    ASSERT_TRUE(fixture.Run("Set Variable | A | 1\nElse\nSet Variable | B | 2\n"));
    ASSERT_EQ(fixture.platform.messages.size(), 1u);
    EXPECT_EQ(fixture.platform.messages[0].text,
              "Runtime error in setup script:\r\rLine 2: END statement not found");
}

TEST(RunnerErrors, TheErrorTextIsTranslatable) {
    RunFixture fixture;
    std::string block;
    for (int line = 1; line <= 115; ++line) {
        block += (line == 20 ? "Laufzeitfehler im Setup-Skript:" : "x") + std::string("\n");
    }
    fixture.translations.ApplyMessageText(block);
    ASSERT_TRUE(fixture.Run(kLateVariable));
    ASSERT_EQ(fixture.platform.messages.size(), 1u);
    EXPECT_EQ(
        fixture.platform.messages[0].text.rfind("Laufzeitfehler im Setup-Skript:\r\rLine 5", 0),
        0u);
}

// ---- Refreshes ----------------------------------------------------------------------------

TEST(RunnerRefresh, LoggedSilentTitleAndBrandingReachTheSession) {
    RunFixture fixture;
    // The refresh runs before each statement, so the final Comment is needed: without it, the
    // ZONDLOGO and SILENT values would never reach the session. The caption drops its branding,
    // and SILENT -1 makes the progress silent.
    ASSERT_TRUE(fixture.Run(R"(
@title Demo
Set Variable | LOGGED | c:\logs\setup.log
Set Variable | TITLE | Renamed
Set Variable | ZONDLOGO | TRUE
Set Variable | SILENT | -1
Comment | one more statement for the refresh
)"));
    EXPECT_EQ(fixture.session.log_setting, "c:\\logs\\setup.log");
    EXPECT_EQ(fixture.session.MessageCaption(), "Renamed");
    EXPECT_TRUE(fixture.progress.IsSilent());
}

TEST(RunnerRefresh, AbortFollowsTheCancelFlag) {
    RunFixture fixture;
    // The branch sets the cancel flag, and the refresh before the next statement turns it into
    // ABORT TRUE. Writing ABORT FALSE in the script clears the cancel request again.
    fixture.branches.Set("Hide Dialog", [](RunContext& run, const Statement&) {
        run.progress.SetCancelRequested(true);  // as the Cancel button does
        return BranchOutcome::kContinue;
    });
    ASSERT_TRUE(fixture.Run(R"(
Set Variable | BEFORE | $ABORT$
Hide Dialog
Set Variable | AFTER | $ABORT$
Set Variable | ABORT | FALSE
Set Variable | CLEARED | $ABORT$
)"));
    EXPECT_EQ(fixture.Value("BEFORE"), "FALSE");
    EXPECT_EQ(fixture.Value("AFTER"), "TRUE");
    EXPECT_EQ(fixture.Value("CLEARED"), "FALSE");
    EXPECT_FALSE(fixture.progress.IsCancelRequested());
}

// The refresh before a statement is left out only while nothing it reads has moved: a new
// time, a value written by another thread and a file written by a statement are all seen by
// the next statement.
TEST(RunnerRefresh, EveryChangeOfWhatARefreshReadsIsSeenByTheNextStatement) {
    RunFixture fixture;
    // The thread is joined before the branch returns. So its TITLE write and the moved clock both
    // happen before the refresh of the next statement, and that refresh must not skip them.
    fixture.branches.Set("Hide Dialog", [&fixture](RunContext& run, const Statement&) {
        fixture.platform.now = {"02.02.2003", "00:00:01"};  // the clock moved on
        std::thread([&run] { run.store.Declare("TITLE", "From a thread", "test"); }).join();
        return BranchOutcome::kContinue;
    });
    ASSERT_TRUE(fixture.Run(R"(
@title Demo
Set Variable | BEFORE | $DATE$ $TIME$
Hide Dialog
Set Variable | AFTER | $DATE$ $TIME$
)"));
    EXPECT_EQ(fixture.Value("BEFORE"), "01.02.2003 04:05:06");
    EXPECT_EQ(fixture.Value("AFTER"), "02.02.2003 00:00:01");
    EXPECT_EQ(fixture.session.caption_title, "From a thread");
}

TEST(RunnerRefresh, ProgressIsStoredWhileADialogWindowIsShown) {
    RunFixture fixture;
    fixture.branches.Set("Display Dialog", [](RunContext& run, const Statement&) {
        // A nonzero dialog window stands for a non-modal dialog on screen. Only while one is set
        // is PROGRESS stored in the progress state, with the text and a maximum of 100.
        run.session.dialog_window = 77;  // a non-modal display
        return BranchOutcome::kContinue;
    });
    ASSERT_TRUE(fixture.Run(R"(
Set Variable | PROGRESSTEXT | Copying
Set Variable | PROGRESS | 10
Display Dialog | Progress |  | FALSE |  |  | 
Set Variable | PROGRESS | 40
Set Variable | SAME | still 40
)"));
    const ProgressRecord record = fixture.progress.ReadProgress();
    EXPECT_EQ(record.text, "Copying");
    EXPECT_EQ(record.maximum, 100);
    EXPECT_EQ(record.position, 40);
    // One message is processed each time the stored position changes. A refresh that finds the
    // same position does nothing.
    EXPECT_EQ(fixture.platform.one_processed, 2);  // 10 once, then 40; unchanged: nothing
}

TEST(RunnerRefresh, ANonIntegerProgressIsAnErrorAtTheNextStatement) {
    RunFixture fixture;
    fixture.branches.Set("Display Dialog", [](RunContext& run, const Statement&) {
        run.session.dialog_window = 77;
        return BranchOutcome::kContinue;
    });
    ASSERT_TRUE(fixture.Run(R"(
Display Dialog | Progress |  | FALSE |  |  | 
Set Variable | PROGRESS | half
Set Variable | NEVER | 1
)"));
    ASSERT_EQ(fixture.platform.messages.size(), 1u);
    EXPECT_EQ(fixture.platform.messages[0].text,
              "Runtime error in setup script:\r\rLine 3: 'half' is not a valid integer value");
    EXPECT_EQ(fixture.Value("NEVER"), std::nullopt);
}

TEST(RunnerRefresh, UserInterfaceMessagesAreProcessedEvery314Statements) {
    RunFixture fixture;
    // A GoTo loop over four statements, 300 turns: 4 * 300 + 1 statements in all.
    ASSERT_TRUE(fixture.Run(R"(
Set Variable | I |
Label | again
Set Variable | I | $I$x
If | I | 0 | )" + std::string(300, 'x') +
                            R"( | TRUE
  GoTo Label | again
End
)"));
    EXPECT_EQ(fixture.Value("I"), std::string(300, 'x'));
    EXPECT_EQ(fixture.platform.pending_processed, 4);  // before statements 1, 315, 629, 943
}

// The language map, the German list and the keys file, which is named after the @title Demo.
const std::string kMap = kSupport + "translations.Map";
const std::string kGerman = kSupport + "translations.German";
const std::string kKeys = kSupport + "Demo.mtx";

TEST(RunnerRefresh, TranslationsAreLoadedOnceWhileTheirInputsStay) {
    RunFixture fixture;
    fixture.translation_files.files = {{kMap, "dialog\n"}, {kGerman, "Hallo\n"}, {kKeys, "{K}\n"}};
    ASSERT_TRUE(fixture.Run(R"(
@title Demo
Set Variable | LANGUAGE | German
Set Variable | A | 1
Set Variable | A | 2
Set Variable | A | 3
Set Variable | A | 4
)"));
    EXPECT_EQ(fixture.translations.SelectedLanguage(), "German");
    EXPECT_EQ(fixture.Value("LANGUAGE"), "German");
    const int first = fixture.translation_files.stamps;
    // At most eight Stamp calls for six statements means the files were checked for one load, not
    // before every statement.
    EXPECT_LE(first, 8);  // one load: the three lists and the shared message file

    RunFixture again;
    again.translation_files.files = fixture.translation_files.files;
    // The branch writes nothing, yet the next refreshes look at the files again. A file command
    // alone is enough to make the runner check its cached translations.
    again.branches.Set("Write to Text File",
                       [](RunContext&, const Statement&) { return BranchOutcome::kContinue; });
    ASSERT_TRUE(again.Run(R"(
@title Demo
Set Variable | LANGUAGE | German
Set Variable | A | 1
Write to Text File | C:\support\translations.German | Guten Tag | FALSE
Set Variable | A | 3
Set Variable | A | 4
)"));
    EXPECT_GT(again.translation_files.stamps, first);  // looked at again after the file command
}

TEST(RunnerRefresh, ALanguageWithoutFilesIsDroppedSilently) {
    RunFixture fixture;
    fixture.translation_files.files = {{kMap, "dialog\n"}, {kGerman, "Hallo\n"}, {kKeys, "{K}\n"}};
    // French has no list in the map, so the language falls back to empty without any message, and
    // the script sees LANGUAGE as empty.
    ASSERT_TRUE(fixture.Run(R"(
@title Demo
Set Variable | LANGUAGE | French
Set Variable | SEEN | [$LANGUAGE$]
)"));
    EXPECT_TRUE(fixture.platform.messages.empty());
    EXPECT_EQ(fixture.Value("SEEN"), "[]");
    EXPECT_EQ(fixture.translations.SelectedLanguage(), "");
}

TEST(RunnerRefresh, UninstallLinkIsAskedForAgainOnlyWhenItsInputsChange) {
    RunFixture fixture;
    fixture.steps.uninstall_link = "C:\\cache\\setup.exe";
    // The link is asked for once at the start and once after ALLUSERS changes; the Set Variables
    // of A change no input. The second request carries the new ALLUSERS and the @title.
    // UNINSTALLLINK holds the step's answer.
    ASSERT_TRUE(fixture.Run(R"(
@title Demo
Set Variable | A | 1
Set Variable | A | 2
Set Variable | ALLUSERS | TRUE
Set Variable | A | 3
Set Variable | LINK | $UNINSTALLLINK$
)"));
    EXPECT_EQ(fixture.Value("LINK"), "C:\\cache\\setup.exe");
    ASSERT_EQ(fixture.steps.uninstall_inputs.size(), 2u);
    EXPECT_EQ(fixture.steps.uninstall_inputs[1].all_users, "TRUE");
    EXPECT_EQ(fixture.steps.uninstall_inputs[1].title, "Demo");
}

// ---- Plug-in statements -------------------------------------------------------------------

// A plug-in statement between two others; the library's file name is the last part of
// parameter 2.
constexpr const char* kPluginScript = R"(
@plugin Zip Tools
Set Variable | PROGRESSTEXT | Packing
Zip Tools | level=9 | C:\build\plugins\zip.dll
Set Variable | AFTER | $PLUGGED$
)";

TEST(RunnerPlugin, HandsTheStoreToTheLibraryAndImportsItsAnswer) {
    RunFixture fixture;
    fixture.platform.files.insert(kSupport + "zip.dll");
    // The answer is the store's comma text with one more name and value pair appended. "yes, done"
    // contains a comma and a space, so the import must undo the quoting that ToCommaText adds.
    fixture.plugins.answer = [](const PluginCall& call) {
        std::vector<std::string> elements = FromCommaText(call.variables);
        elements.push_back("PLUGGED");
        elements.push_back("yes, done");
        return ToCommaText(elements);
    };
    ASSERT_TRUE(fixture.Run(kPluginScript));
    ASSERT_EQ(fixture.plugins.calls.size(), 1u);
    const PluginCall& call = fixture.plugins.calls[0];
    // Only the file name of parameter 2 is kept, and it is looked up in the support folder:
    // C:\build\plugins\zip.dll becomes C:\support\zip.dll. Parameter 1 is passed as the data, and
    // the current PROGRESSTEXT as the progress text. The window is 0 because no dialog is shown.
    EXPECT_EQ(call.library_path, kSupport + "zip.dll");
    EXPECT_EQ(call.data, "level=9");
    EXPECT_EQ(call.progress_text, "Packing");
    EXPECT_EQ(call.window, 0u);
    EXPECT_FALSE(call.native_file_system);
    EXPECT_NE(call.variables.find("PROGRESSTEXT,Packing"), std::string::npos);
    EXPECT_EQ(fixture.Value("AFTER"), "yes, done");
}

TEST(RunnerPlugin, AMissingLibraryShowsItsMessageAndTheRunGoesOn) {
    RunFixture fixture;
    // zip.dll is not in the support folder, so the library is never called. The message uses the
    // same title-based caption as script errors, and the statement after the plug-in still runs.
    ASSERT_TRUE(fixture.Run(std::string("@title Demo\n") + kPluginScript));
    EXPECT_TRUE(fixture.plugins.calls.empty());
    ASSERT_EQ(fixture.platform.messages.size(), 1u);
    EXPECT_EQ(fixture.platform.messages[0].text,
              "Unable to load plug-in library. Please rebuild your project and make sure all "
              "required plug-ins are installed.\r\rAction skipped");
    EXPECT_EQ(fixture.platform.messages[0].caption, "Demo - Corvelle Wizard");
    // PLUGGED was never declared, so AFTER keeps the text $PLUGGED$ as written.
    EXPECT_EQ(fixture.Value("AFTER"), "$PLUGGED$");
}

TEST(RunnerPlugin, AMissingLibraryInASilentRunShowsNothing) {
    RunFixture fixture;
    // In a silent run the missing library is skipped just the same, without a message.
    fixture.facts.silent = "TRUE";
    ASSERT_TRUE(fixture.Run(kPluginScript));
    EXPECT_TRUE(fixture.platform.messages.empty());
    EXPECT_EQ(fixture.Value("AFTER"), "$PLUGGED$");
}

constexpr const char* kMediaPlugin = R"(
@plugin Zip Tools
@media-layout %s
[media OFFLINE\] Zip Tools | data | zip.dll
Set Variable | AFTER | ran
)";

// Puts the layout in place of the first %s of the listing.
std::string MediaPlugin(const char* layout) {
    std::string listing = kMediaPlugin;
    listing.replace(listing.find("%s"), 2, layout);
    return listing;
}

TEST(RunnerPlugin, ALibraryInMediaIsMadePresentFirstWithLayoutTwo) {
    RunFixture fixture;
    // With layout 2, EnsureMedia gets the statement's 0-based index and its media folder. The
    // library is then looked for at the bootstrap data folder, plus the media folder, plus the
    // file name. No folder prompt is shown.
    fixture.session.bootstrap_data_folder = "C:\\cache\\rev\\";
    fixture.platform.files.insert("C:\\cache\\rev\\OFFLINE\\zip.dll");
    ASSERT_TRUE(fixture.Run(MediaPlugin("2")));
    EXPECT_NE(std::find(fixture.steps.calls.begin(), fixture.steps.calls.end(),
                        "EnsureMedia 0 OFFLINE\\"),
              fixture.steps.calls.end());
    ASSERT_EQ(fixture.plugins.calls.size(), 1u);
    EXPECT_EQ(fixture.plugins.calls[0].library_path, "C:\\cache\\rev\\OFFLINE\\zip.dll");
    EXPECT_TRUE(fixture.platform.browse_prompts.empty());
}

TEST(RunnerPlugin, MediaThatCannotBeMadePresentAreAScriptError) {
    RunFixture fixture;
    fixture.steps.media_failure = "Unable to copy installation data to local folders";
    ASSERT_TRUE(fixture.Run(MediaPlugin("2")));
    EXPECT_TRUE(fixture.plugins.calls.empty());
    EXPECT_EQ(ScriptErrors(fixture),
              std::vector<std::string>{"Line 1: Unable to copy installation data to local folders"});
}

TEST(RunnerPlugin, TheOriginalSourcesAreAskedForUntilTheLibraryIsFound) {
    RunFixture fixture;
    fixture.platform.files.insert("E:\\sources\\OFFLINE\\zip.dll");
    // With layout 0, the prompt is repeated until the chosen folder, plus OFFLINE\zip.dll, exists.
    // D:\wrong fails, so E:\sources is asked for. The answer has no trailing backslash, and one is
    // added when joining.
    fixture.platform.browse_answers = {"D:\\wrong", "E:\\sources"};
    ASSERT_TRUE(fixture.Run(MediaPlugin("0")));
    ASSERT_EQ(fixture.platform.browse_prompts.size(), 2u);
    EXPECT_EQ(fixture.platform.browse_prompts[0],
              "Please locate your original setup sources to continue operation");
    ASSERT_EQ(fixture.plugins.calls.size(), 1u);
    EXPECT_EQ(fixture.plugins.calls[0].library_path, "E:\\sources\\OFFLINE\\zip.dll");
    // Two levels above the library: the chosen folder.
    EXPECT_EQ(fixture.session.data_folder, "E:\\sources\\");
    EXPECT_EQ(fixture.Value("AFTER"), "ran");
}

TEST(RunnerPlugin, CancellingThePromptForTheSourcesEndsTheRun) {
    RunFixture fixture;
    // A cancelled prompt is a script error at the plug-in's line, and it ends the run before AFTER
    // is set.
    fixture.platform.browse_answers = {std::nullopt};
    ASSERT_TRUE(fixture.Run(MediaPlugin("0")));
    ASSERT_EQ(fixture.platform.messages.size(), 1u);
    EXPECT_EQ(fixture.platform.messages[0].text,
              "Runtime error in setup script:\r\rLine 1: Original setup sources required to "
              "complete operation, sources not found");
    EXPECT_EQ(fixture.Value("AFTER"), std::nullopt);
}

TEST(RunnerPlugin, PathParts) {
    EXPECT_EQ(FileNamePart("C:\\a\\b.dll"), "b.dll");
    // A drive colon separates the name as a backslash does. A path without any separator is all
    // name and has an empty parent. A path ending in a backslash counts as a folder, so its parent
    // is one level up.
    EXPECT_EQ(FileNamePart("C:b.dll"), "b.dll");
    EXPECT_EQ(FileNamePart("b.dll"), "b.dll");
    EXPECT_EQ(ParentFolder("C:\\a\\b\\c.dll"), "C:\\a\\b\\");
    EXPECT_EQ(ParentFolder("C:\\a\\b\\"), "C:\\a\\");
    EXPECT_EQ(ParentFolder("c.dll"), "");
}

}  // namespace
