// What the installer session computes before and while it calls Windows Installer: the transfer
// file, the command lines and removal properties, the progress of the handler, the message
// rules with their silent answers, the database edits and the results with their texts.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "database_edits.h"
#include "engine_messages.h"
#include "installer_command_line.h"
#include "installer_messages.h"
#include "installer_progress.h"
#include "installer_result.h"
#include "progress.h"
#include "reserved_properties.h"
#include "transfer_file.h"
#include "variable_store.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Fixture for the transfer file: each test declares variables in the store, fills a TransferInput
// and compares the text that Build returns.
class TransferFileText : public ::testing::Test {
  protected:
    // Expansion goes through the store's PathNormalise, so "$TARGETDIR$\\bin" in a property line
    // becomes "C:\\App\\bin" once TARGETDIR is declared.
    TransferFile Build(const TransferInput& input) {
        return BuildTransferFile(
            input, [this](std::string_view value) { return store.PathNormalise(value); });
    }

    // Declared before store because store is built with a reference to it and members are
    // initialised in declaration order.
    ProgressState flags;
    VariableStore store{flags};
};

// Each record is name, value and "$ex", each ending in CRLF. SourceDir comes first, then
// MEDIAPACKAGEPATH, then the property lines taken in pairs, then the variables. A "$NEWLINE$" in a
// value splits it over two lines.
TEST_F(TransferFileText, InstallModeRecordsInOrder) {
    store.Declare("TARGETDIR", "C:\\App\\", "test");
    TransferInput input;
    input.data_folder = "C:\\SETUP~1\\data\\";
    input.media_path = "\\SETUP~1\\";
    input.property_lines = {"A0000000A",        "TRUE",    "P0000000A_1",
                            "$TARGETDIR$\\bin", "PNOTE_1", "a$NEWLINE$b"};
    // REMOVE and addlocal are reserved names, so they are missing from the expected text; MY_VAR
    // and Lower keep their given order.
    input.variables = {{"MY_VAR", "x"}, {"REMOVE", "ALL"}, {"addlocal", "F1"}, {"Lower", "y"}};
    EXPECT_EQ(Build(input).text,
              "SourceDir\r\nC:\\SETUP~1\\data\\\r\n$ex\r\n"
              "MEDIAPACKAGEPATH\r\n\\SETUP~1\\\r\n$ex\r\n"
              "A0000000A\r\nTRUE\r\n$ex\r\n"
              "P0000000A_1\r\nC:\\App\\bin\r\n$ex\r\n"
              "PNOTE_1\r\na\r\nb\r\n$ex\r\n"
              "MY_VAR\r\nx\r\n$ex\r\n"
              "Lower\r\ny\r\n$ex\r\n");
}

// In patch mode the data folder is not written: both SourceDir and SRCDIREX take patch_source. The
// odd property line "LONELY" gets an empty value line.
TEST_F(TransferFileText, PatchModeNamesThePatchSourceTwice) {
    TransferInput input;
    input.mode = SessionMode::kPatch;
    input.data_folder = "C:\\ignored\\";
    input.patch_source = "D:\\PATCH~1\\";
    input.property_lines = {"LONELY"};
    EXPECT_EQ(Build(input).text,
              "SourceDir\r\nD:\\PATCH~1\\\r\n$ex\r\n"
              "SRCDIREX\r\nD:\\PATCH~1\\\r\n$ex\r\n"
              "LONELY\r\n\r\n$ex\r\n");
}

// In these cases silent is true only for "TRUE" and "true"; "-1", "FALSE" and an empty value all
// give false. The title is expanded, so "$PRODUCT$ Setup" gives "Probe Setup".
TEST_F(TransferFileText, SilentAndTitleComeFromTheVariables) {
    store.Declare("PRODUCT", "Probe", "test");
    struct Case {
        std::string_view silent;
        bool expected;
    };
    for (const Case& c : {Case{"TRUE", true}, Case{"true", true}, Case{"-1", false},
                          Case{"FALSE", false}, Case{"", false}}) {
        TransferInput input;
        input.variables = {{"silent", std::string(c.silent)}, {"TITLE", "$PRODUCT$ Setup"}};
        const TransferFile file = Build(input);
        EXPECT_EQ(file.silent, c.expected) << c.silent;
        EXPECT_EQ(file.title, "Probe Setup");
    }
}

// A value of 100000 characters must appear as one whole record, with no cut or split.
TEST_F(TransferFileText, AHundredThousandCharacterValueIsWrittenWhole) {
    TransferInput input;
    input.variables = {{"BIG", std::string(100000, 'v')}};
    const std::string text = Build(input).text;
    EXPECT_NE(text.find("BIG\r\n" + std::string(100000, 'v') + "\r\n$ex\r\n"), std::string::npos);
}

// Only whole names count, compared ignoring case: "REMOVEX" and "REMOV" are not reserved, and
// neither is the empty name. TARGETDIR and SILENT are ordinary names here.
TEST(ReservedPropertyNames, ComparedIgnoringCase) {
    struct Case {
        std::string_view name;
        bool reserved;
    };
    for (const Case& c :
         {Case{"REMOVE", true}, Case{"addlocal", true}, Case{"SourceDir", true},
          Case{"SOURCEDIR", true}, Case{"mediasourcedir", true}, Case{"ACTION", true},
          Case{"SOURCEDIRPRODUCT", true}, Case{"REDIRECTEDDLLSUPORT", true}, Case{"MY_VAR", false},
          Case{"REMOVEX", false}, Case{"REMOV", false}, Case{"", false}, Case{"TARGETDIR", false},
          Case{"SILENT", false}}) {
        EXPECT_EQ(IsReservedPropertyName(c.name), c.reserved) << c.name;
    }
}

// With an odd count the last name is paired with an empty value; an empty list yields no pairs.
TEST(PairsOfFlatList, ALastNameWithoutValueGetsAnEmptyOne) {
    EXPECT_EQ(PairsOfFlatList({"A", "1", "B"}), (Pairs{{"A", "1"}, {"B", ""}}));
    EXPECT_TRUE(PairsOfFlatList({}).empty());
}

// Builds folders the way the tests need them: the media path is derived from the data folder, the
// patch source defaults to the data folder, and both quoting flags are set directly.
SessionFolders Folders(std::string data, std::string msi, bool quote_data, bool quote_msi) {
    SessionFolders folders;
    folders.data_folder = std::move(data);
    folders.msi_folder = std::move(msi);
    folders.media_path = MediaPathOf(folders.data_folder);
    folders.patch_source = folders.data_folder;
    folders.quote_data = quote_data;
    folders.quote_msi = quote_msi;
    return folders;
}

// Order: the kind's argument, ALLUSERS, the four ARP properties, SRCDIR, SOURCELIST as data
// folder, semicolon, package folder, then MEDIAPACKAGEPATH and REBOOT=R. Each argument ends in a
// blank, including the last one.
TEST(InstallCommandLine, PrefixesAllUsersAndFolders) {
    const SessionFolders plain = Folders("C:\\SETUP\\data\\", "C:\\SETUP\\", false, false);
    EXPECT_EQ(InstallCommandLine(InstallKind::kInstall, false, plain),
              "ADDLOCAL=ALL ALLUSERS=\"\" ARPSYSTEMCOMPONENT=1 ARPNOREMOVE=1 ARPNOMODIFY=1 "
              "ARPNOREPAIR=1 SRCDIR=C:\\SETUP\\data\\ SOURCELIST=C:\\SETUP\\data\\;C:\\SETUP\\ "
              "MEDIAPACKAGEPATH=\\SETUP\\ REBOOT=R ");
    EXPECT_TRUE(InstallCommandLine(InstallKind::kAdvertise, true, plain)
                    .starts_with("ADVERTISE=ALL ALLUSERS=1 ARPSYSTEMCOMPONENT=1 "));
    EXPECT_TRUE(InstallCommandLine(InstallKind::kReinstall, false, plain)
                    .starts_with("REINSTALL=ALL REINSTALLMODE=vomus ALLUSERS=\"\" "));
}

// The first argument (installed) overrides the second: both calls with true give kReinstall. Only
// when it is false does the second choose advertise over install.
TEST(InstallCommandLine, AnInstalledProductIsReinstalledWhateverWasAsked) {
    EXPECT_EQ(InstallKindOf(true, false), InstallKind::kReinstall);
    EXPECT_EQ(InstallKindOf(true, true), InstallKind::kReinstall);
    EXPECT_EQ(InstallKindOf(false, true), InstallKind::kAdvertise);
    EXPECT_EQ(InstallKindOf(false, false), InstallKind::kInstall);
}

// The name is matched ignoring case ("allusers"), but the value must be exactly "TRUE": "true",
// "1" and " TRUE" fail, and so does a missing variable.
TEST(InstallCommandLine, OnlyTheExactTextTrueAsksForAllUsers) {
    struct Case {
        Pairs variables;
        bool expected;
    };
    for (const Case& c : {Case{{{"ALLUSERS", "TRUE"}}, true}, Case{{{"allusers", "TRUE"}}, true},
                          Case{{{"ALLUSERS", "true"}}, false}, Case{{{"ALLUSERS", "1"}}, false},
                          Case{{{"ALLUSERS", " TRUE"}}, false}, Case{{}, false}}) {
        EXPECT_EQ(AllUsersRequested(c.variables), c.expected)
            << (c.variables.empty() ? "none" : c.variables[0].second);
    }
    EXPECT_EQ(AllUsersArgument(true), "ALLUSERS=1 ");
    EXPECT_EQ(AllUsersArgument(false), "ALLUSERS=\"\" ");
}

TEST(InstallCommandLine, QuotingFollowsTheFolderThatNeedsIt) {
    // A data folder whose short form keeps a blank: SRCDIR, the media path and the whole
    // source list are quoted.
    const SessionFolders data = Folders("C:\\My Setup\\data\\", "C:\\MSI\\", true, false);
    // Each search includes the trailing blank, so a closing quote in the wrong place would make
    // the find fail.
    const std::string line = InstallCommandLine(InstallKind::kInstall, false, data);
    EXPECT_NE(line.find("SRCDIR=\"C:\\My Setup\\data\\\" "), std::string::npos) << line;
    EXPECT_NE(line.find("SOURCELIST=\"C:\\My Setup\\data\\;C:\\MSI\\\" "), std::string::npos);
    EXPECT_NE(line.find("MEDIAPACKAGEPATH=\"\\My Setup\\\" "), std::string::npos);
    // Only the package folder needs quotes: the source list alone is quoted.
    const SessionFolders msi = Folders("C:\\SETUP\\data\\", "C:\\My Msi\\", false, true);
    const std::string second = InstallCommandLine(InstallKind::kInstall, false, msi);
    EXPECT_NE(second.find("SRCDIR=C:\\SETUP\\data\\ "), std::string::npos) << second;
    EXPECT_NE(second.find("SOURCELIST=\"C:\\SETUP\\data\\;C:\\My Msi\\\" "), std::string::npos);
    EXPECT_NE(second.find("MEDIAPACKAGEPATH=\\SETUP\\ "), std::string::npos);
}

// Here the patch source gets the quotes because quote_data is set, even though it differs from the
// data folder. Without all-users the patch line holds ALLUSERS=1 and SRCDIREX repeats SRCDIR.
TEST(InstallCommandLine, PatchAndRemoval) {
    SessionFolders folders = Folders("C:\\SETUP\\data\\", "C:\\SETUP\\", false, false);
    folders.patch_source = "D:\\Patch Source\\";
    folders.quote_data = true;
    EXPECT_EQ(PatchCommandLine(true, folders),
              "ADDLOCAL=ALL ALLUSERS=1 SRCDIR=\"D:\\Patch Source\\\" "
              "SRCDIREX=\"D:\\Patch Source\\\" ");
    // Removal gives name/value pairs, not a command line. A value that needs quotes carries them
    // itself, and ALLUSERS without all-users is an empty value, not the two quote characters the
    // command line uses.
    EXPECT_EQ(RemovalProperties(false, folders),
              (Pairs{{"ALLUSERS", ""},
                     {"REMOVE", "ALL"},
                     {"SRCDIR", "\"C:\\SETUP\\data\\\""},
                     {"SOURCELIST", "\"C:\\SETUP\\data\\;C:\\SETUP\\\""},
                     {"MEDIAPACKAGEPATH", "\"\\SETUP\\\""},
                     {"REBOOT", "R"}}));
    EXPECT_EQ(RemovalProperties(true, folders).front(),
              (std::pair<std::string, std::string>{"ALLUSERS", "1"}));
}

// The drive or the "\\server\share" prefix is dropped, then the last folder. For example
// "C:\\a\\b\\data" becomes "\\a\\b\\". In these cases the result starts and ends with a backslash;
// a bare "data\\" or an empty text gives "\\".
TEST(MediaPath, ParentOfTheDataFolderWithoutItsDrive) {
    struct Case {
        std::string_view data;
        std::string_view media;
    };
    for (const Case& c :
         {Case{"C:\\Setup\\data\\", "\\Setup\\"}, Case{"C:\\data\\", "\\"},
          Case{"C:\\a\\b\\data", "\\a\\b\\"}, Case{"\\\\server\\share\\Setup\\data\\", "\\Setup\\"},
          Case{"\\\\server\\share\\data\\", "\\"}, Case{"data\\", "\\"}, Case{"", "\\"}}) {
        EXPECT_EQ(MediaPathOf(c.data), c.media) << c.data;
    }
}

// Messages read "1: type 2: value 3: ...". Type 0 resets: the total becomes field 2, the position
// becomes 0, and field 3 = 1 makes later reports count backward. Type 2 moves the position and
// type 3 adds to the total. Negative values count by size: 10 + 25 + 5 = 40, and -2147483648 gives
// 2147483648. A reset to 0 keeps the old total. Unreadable input acts as a reset, except that an
// empty text or an unknown type changes nothing.
TEST(InstallerProgress, SequencesOfProgressMessages) {
    struct Case {
        const char* name;
        std::vector<std::string_view> messages;
        std::int64_t total;
        std::int64_t position;
    };
    const std::vector<Case> cases = {
        {"reset then report forward", {"1: 0 2: 500 3: 0 4: 1", "1: 2 2: 100"}, 500, 100},
        {"reset backward then report", {"1: 0 2: 500 3: 1", "1: 2 2: 100"}, 500, -100},
        {"the lowest 32-bit total", {"1: 0 2: -2147483648"}, 2147483648, 0},
        {"reset with total 0 keeps the total", {"1: 0 2: 40", "1: 2 2: 5", "1: 0 2: 0"}, 40, 0},
        {"add to total", {"1: 0 2: 10", "1: 3 2: -25", "1: 3 2: 5"}, 40, 0},
        {"an unreadable field is a reset", {"1: 0 2: 10", "1: 2 2: 7", "1: x"}, 10, 0},
        {"an empty text changes nothing", {"1: 0 2: 10", "1: 2 2: 7", ""}, 10, 7},
        {"no field at all is a reset", {"1: 0 2: 10", "1: 2 2: 7", "nothing"}, 10, 0},
        {"an unknown type changes nothing", {"1: 0 2: 10", "1: 2 2: 7", "1: 9 2: 3"}, 10, 7},
        {"a value beyond 32 bits is unreadable", {"1: 0 2: 10", "1: 2 2: 4294967296"}, 10, 0},
    };
    for (const Case& c : cases) {
        InstallerProgress progress;
        for (const std::string_view message : c.messages) progress.Progress(message);
        EXPECT_EQ(progress.Total(), c.total) << c.name;
        EXPECT_EQ(progress.Position(), c.position) << c.name;
    }
}

// Type 1 sets the step from field 2; with field 3 = 1 each ActionData advances by it, so two files
// give 2 × 25 = 50. After "3: 0" the step is 0, and the "3: 7" message leaves it there instead of
// taking 99.
TEST(InstallerProgress, ActionDataStepsByTheActionInformation) {
    InstallerProgress progress;
    progress.Progress("1: 0 2: 1000 3: 0");
    progress.Progress("1: 1 2: 25 3: 1");
    progress.ActionData("File: a.txt");
    progress.ActionData("File: b.txt");
    EXPECT_EQ(progress.Position(), 50);
    EXPECT_EQ(progress.ActionText(), "File: b.txt");
    progress.Progress("1: 1 2: 25 3: 0");
    progress.ActionData("File: c.txt");
    EXPECT_EQ(progress.Position(), 50);
    // Field 3 neither 0 nor 1 keeps the step.
    progress.Progress("1: 1 2: 99 3: 7");
    EXPECT_EQ(progress.Step(), 0);
}

// The text starts two characters after the first dot, skipping the dot and the blank that follows
// it. So "a.bc. d" gives "c. d". A dot in the last or second-to-last place gives "" rather than
// reading past the end.
TEST(InstallerProgress, ActionStartTextWithoutOverRead) {
    struct Case {
        std::string_view message;
        std::string_view text;
    };
    for (const Case& c :
         {Case{"Action 12:00:01: InstallFiles. Copying new files", "Copying new files"},
          Case{"no dot at all", "no dot at all"}, Case{"ends in a dot.", ""},
          Case{"ends in a dot and blank. ", ""}, Case{".", ""}, Case{"a.bc. d", "c. d"},
          Case{"", ""}}) {
        InstallerProgress progress;
        progress.ActionStart(c.message);
        EXPECT_EQ(progress.ActionText(), c.text) << c.message;
    }
}

// Each message kind maps to a rule: a handler action, a 1-based prefix line, an icon, a silent
// answer and a remember flag. In this table only fatal errors and errors are remembered, and an
// unlisted kind such as 0xFF falls back to kAnswer with answer 0.
TEST(InstallerMessages, KindsTheirBoxesAndSilentAnswers) {
    struct Case {
        std::uint32_t kind;
        HandlerAction action;
        std::string_view prefix;  // built-in text of the prefix line, "" for none
        BoxIcon icon;
        int answer;
        bool remember;
    };
    using enum HandlerAction;
    const std::vector<Case> cases = {
        {0x00, kBox, "Fatal Error", BoxIcon::kHand, 0, true},
        {0x01, kBox, "Error", BoxIcon::kHand, 1, true},
        {0x02, kBox, "Warning", BoxIcon::kExclamation, 1, false},
        {0x03, kBox, "", BoxIcon::kQuestion, 1, false},
        {0x04, kAnswer, "", BoxIcon::kNone, 1, false},
        {0x05, kBox, "Files in Use", BoxIcon::kExclamation, 0, false},
        {0x06, kAnswer, "", BoxIcon::kNone, 0, false},
        {0x07, kBox, "Out of Disk Space", BoxIcon::kHand, 1, false},
        {0x08, kActionStart, "", BoxIcon::kNone, 1, false},
        {0x09, kActionData, "", BoxIcon::kNone, 1, false},
        {0x0A, kProgress, "", BoxIcon::kNone, 1, false},
        {0x0B, kAnswer, "", BoxIcon::kNone, 1, false},
        {0x0E, kAnswer, "", BoxIcon::kNone, 1, false},
        {0x0F, kAnswer, "", BoxIcon::kNone, 0, false},
        {0xFF, kAnswer, "", BoxIcon::kNone, 0, false},
    };
    for (const Case& c : cases) {
        const InstallerMessageRule& rule = RuleOfMessageKind(c.kind);
        EXPECT_EQ(rule.action, c.action) << c.kind;
        const int line = rule.prefix_line;
        // A prefix_line of 0 means no prefix; any other value indexes kBuiltInMessages one lower.
        // Because at() is used, an index out of range throws and fails the test.
        const std::string_view prefix = line == 0 ? "" : kBuiltInMessages.at(line - 1);
        EXPECT_EQ(prefix, c.prefix) << c.kind;
        EXPECT_EQ(rule.icon, c.icon) << c.kind;
        EXPECT_EQ(rule.answer, c.answer) << c.kind;
        EXPECT_EQ(rule.remember, c.remember) << c.kind;
    }
}

// The kind is the top byte of the type: 0x01000005 gives 1. The box flags keep the low 24 bits and
// add the icon's bits: 0x05 with kHand gives 0x15, while kNone adds nothing.
TEST(InstallerMessages, TypeKindFlagsAndText) {
    // An error message asking for Retry and Cancel buttons.
    const std::uint32_t type = 0x01000005;
    EXPECT_EQ(MessageKindOf(type), 0x01u);
    EXPECT_EQ(BoxFlagsOf(type, BoxIcon::kHand), 0x15u);
    EXPECT_EQ(BoxFlagsOf(0xFF123456, BoxIcon::kNone), 0x123456u);
    // The prefix and the text are joined by two CR characters; an empty prefix leaves the text
    // alone.
    EXPECT_EQ(BoxTextOf("Error", "Disk full"), "Error\r\rDisk full");
    EXPECT_EQ(BoxTextOf("", "Continue?"), "Continue?");
}

// Each single quote becomes $QUOTE$, so "''" becomes two of them. "$newline$" is matched ignoring
// case and becomes CRLF. The queries wrap names in backticks and values in single quotes.
TEST(DatabaseEdits, PropertyValuesAndQueries) {
    EXPECT_EQ(PropertyTableValue("it's"), "it$QUOTE$s");
    EXPECT_EQ(PropertyTableValue("a$newline$b''"), "a\r\nb$QUOTE$$QUOTE$");
    EXPECT_EQ(PropertyInsertQuery("NAME", "v"),
              "INSERT INTO `Property` ( `Property` , `Value` ) VALUES ( 'NAME' , 'v' )");
    EXPECT_EQ(PropertyUpdateQuery("NAME", "v"),
              "UPDATE `Property` SET `Value`='v' WHERE `Property`='NAME'");
}

// The platform before the ";" is replaced (x64, Intel for Win32, Intel64 for ia64) and the
// languages are kept. A template without ";" gains one, and platform_changed reports only a
// changed platform: "x64" becomes "x64;" with false. Attribute bit 0x100 is set for x64 and
// cleared for Win32; the ia64 case keeps 0x100.
TEST(DatabaseEdits, TemplateAndComponentBitsFollowThePlatform) {
    struct Case {
        std::string_view setup_platform;
        std::string_view before;
        std::string_view after;
        bool changed;
        std::int32_t attributes_in;
        std::int32_t attributes_out;
    };
    for (const Case& c :
         {Case{"x64", "Intel;1033", "x64;1033", true, 0x04, 0x104},
          Case{"Win32", "x64;1033", "Intel;1033", true, 0x104, 0x04},
          Case{"Win32", "Intel;1033,1031", "Intel;1033,1031", false, 0x04, 0x04},
          Case{"ia64", "Intel;0", "Intel64;0", true, 0x100, 0x100},
          Case{"x64", "x64", "x64;", false, 0, 0x100}, Case{"x64", "", "x64;", true, 0x100, 0x100},
          Case{"Win32", ";1033", "Intel;1033", true, 0, 0}}) {
        const TemplateRewrite rewrite = RewriteTemplate(c.before, c.setup_platform);
        EXPECT_EQ(rewrite.text, c.after) << c.before;
        EXPECT_EQ(rewrite.platform_changed, c.changed) << c.before;
        EXPECT_EQ(ComponentAttributesFor(c.attributes_in, c.setup_platform), c.attributes_out)
            << c.setup_platform;
    }
}

// Bit 8 is set and the other bits are kept: 2 becomes 10, 0 becomes 8, and 10 already has it.
TEST(DatabaseEdits, TheWordCountKeepsItsCompressedBit) {
    EXPECT_EQ(WordCountWithCompressedFiles(10), 10);  // a wixl package with a cabinet
    EXPECT_EQ(WordCountWithCompressedFiles(2), 10);
    EXPECT_EQ(WordCountWithCompressedFiles(0), 8);
}

// By field order: a true first flag answers 0. Otherwise a true second flag answers -1, a true
// third flag answers 2, and all false answers 1.
TEST(SessionResult, AnswersAndErrorTexts) {
    struct Case {
        SessionResults results;
        int answer;
    };
    for (const Case& c : {Case{{true, true, true, ""}, 0}, Case{{false, true, true, ""}, -1},
                          Case{{false, false, true, ""}, 2}, Case{{false, false, false, ""}, 1}}) {
        EXPECT_EQ(SessionAnswerOf(c.results), c.answer);
    }
    // 0 is success, 3010 and 1641 mean a restart is needed, and other codes such as 1603 and 1602
    // are errors.
    EXPECT_EQ(ClassifyInstallCode(0), InstallerCode::kSuccess);
    EXPECT_EQ(ClassifyInstallCode(3010), InstallerCode::kRestart);
    EXPECT_EQ(ClassifyInstallCode(1641), InstallerCode::kRestart);
    EXPECT_EQ(ClassifyInstallCode(1603), InstallerCode::kError);
    EXPECT_EQ(ClassifyInstallCode(1602), InstallerCode::kError);

    // Trailing blanks, tabs, CR, LF and dots are stripped, even down to nothing; dots inside the
    // text stay.
    EXPECT_EQ(TrimmedSystemText("Fatal error during installation.\r\n"),
              "Fatal error during installation");
    EXPECT_EQ(TrimmedSystemText("Ends in dots... \t"), "Ends in dots");
    EXPECT_EQ(TrimmedSystemText(" .\r\n"), "");
    EXPECT_EQ(TrimmedSystemText("Version 1.0 ok"), "Version 1.0 ok");

    // A nonempty first text is used as it is. Otherwise the second is trimmed, though "See
    // C:\\log.txt." keeps its dot. The third is used only when the second is empty, so a lone "."
    // yields "" and not the fallback.
    EXPECT_EQ(SessionErrorText("Code text.", "ignored", "General"), "Code text.");
    EXPECT_EQ(SessionErrorText("", "Disk full.", "General"), "Disk full");
    EXPECT_EQ(SessionErrorText("", "See C:\\log.txt.", "General"), "See C:\\log.txt.");
    EXPECT_EQ(SessionErrorText("", "", "General setup failure"), "General setup failure");
    EXPECT_EQ(SessionErrorText("", ".", "General"), "");
}

}  // namespace
