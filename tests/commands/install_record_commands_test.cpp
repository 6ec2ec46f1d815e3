// The install actions that only record, through the real runner on compiled listings: their
// activation and parameter properties (the recording table's rows), the media fetch between
// them with media layout 2, and the stop box and end of the run when the media is missing.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

#include "runner_fixture.h"

namespace {

using runnertest::Pairs;
using runnertest::RecordedProperties;
using runnertest::RunFixture;
using runnertest::ScriptErrors;

// Every listing below ends with it: RecordedProperties gives what its session received.
constexpr char kApply[] = "Apply Changes | | RESULT | TRUE | FALSE\n";

struct RecordCase {
    const char* name;
    const char* statement;
    Pairs recorded;
};

TEST(InstallRecordCommands, EachRecordsItsActivationAndParameters) {
    const RecordCase cases[] = {
        {"Install Files: the target folder, path-normalised",
         "[header 51A0F001] Install Files | *.* | program | $TARGETDIR$\\bin\\",
         {{"A51A0F001", "TRUE"}, {"P51A0F001_1", "C:\\Apps\\Demo\\bin\\"}}},
        {"Install Assembly: parameter 3",
         "[header 51A0F002] Install Assembly | a.dll | gac | C:\\GAC\\",
         {{"A51A0F002", "TRUE"}, {"P51A0F002_1", "C:\\GAC\\"}}},
        {"Install ODBC Driver: parameter 4",
         "[header 51A0F003] Install ODBC Driver | Demo ODBC | x.dll | y | $TARGETDIR$odbc\\",
         {{"A51A0F003", "TRUE"}, {"P51A0F003_1", "C:\\Apps\\Demo\\odbc\\"}}},
        {"Create ODBC DSN: the activation alone",
         "[header 51A0F004] Create ODBC DSN",
         {{"A51A0F004", "TRUE"}}},
        {"Create File Type: five parameters in order",
         "[header 51A0F005] Create File Type | .qdm | Qor.Document | Qor document | "
         "$TARGETDIR$qor.exe | 0",
         {{"A51A0F005", "TRUE"},
          {"P51A0F005_1", ".qdm"},
          {"P51A0F005_2", "Qor.Document"},
          {"P51A0F005_3", "Qor document"},
          {"P51A0F005_4", "C:\\Apps\\Demo\\qor.exe"},
          {"P51A0F005_5", "0"}}},
    };
    for (const RecordCase& c : cases) {
        RunFixture f;
        ASSERT_TRUE(f.Run(std::string("Set Variable | TARGETDIR | C:\\Apps\\Demo\\\n") +
                          c.statement + "\n" + kApply))
            << c.name;
        EXPECT_EQ(ScriptErrors(f), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(RecordedProperties(f), c.recorded) << c.name;
    }
}

TEST(InstallRecordCommands, WithoutAHeaderTheRunEnds) {
    RunFixture f;
    ASSERT_TRUE(
        f.Run(std::string("[noheader] Install Files | *.* | program | C:\\App\\\n") + kApply));
    EXPECT_EQ(ScriptErrors(f),
              std::vector<std::string>{"Line 1: Unable to obtain command headers. Please rebuild "
                                       "your project."});
    EXPECT_TRUE(f.installer.sessions.empty());
}

TEST(InstallRecordCommands, MediaIsFetchedBetweenActivationAndParameters) {
    RunFixture f;
    const std::string listing =
        "@media-layout 2\n"
        "[header 51A0F001] [media DISK1\\] Install Files | *.* | a | C:\\App\\\n"
        "[header 51A0F002] Install Files | *.* | b | C:\\Other\\\n";
    ASSERT_TRUE(f.Run(listing + kApply));
    EXPECT_EQ(ScriptErrors(f), std::vector<std::string>{});
    EXPECT_EQ(std::count(f.steps.calls.begin(), f.steps.calls.end(), "EnsureMedia 0 DISK1\\"), 1)
        << "only the statement with a media folder";
    EXPECT_EQ(RecordedProperties(f), (Pairs{{"A51A0F001", "TRUE"},
                                  {"P51A0F001_1", "C:\\App\\"},
                                  {"A51A0F002", "TRUE"},
                                  {"P51A0F002_1", "C:\\Other\\"}}));
}

TEST(InstallRecordCommands, MissingMediaShowsAStopBoxAndEndsTheRun) {
    for (const bool silent : {false, true}) {
        RunFixture f;
        f.steps.media_failure = "The media block DISK1 cannot be found";
        ASSERT_TRUE(f.Run(std::string(silent ? "Set Variable | SILENT | TRUE\n" : "") +
                          "@media-layout 2\n"
                          "[header 51A0F001] [media DISK1\\] Install Files | *.* | a | C:\\App\\\n"
                          "Set Variable | AFTER | ran\n" +
                          kApply));
        EXPECT_EQ(f.Value("AFTER"), std::nullopt) << silent;
        EXPECT_TRUE(f.installer.sessions.empty()) << silent;
        if (silent) {
            EXPECT_TRUE(f.platform.messages.empty());
        } else {
            ASSERT_EQ(f.platform.messages.size(), 1u);
            EXPECT_EQ(f.platform.messages[0].text, "The media block DISK1 cannot be found");
        }
    }
}

}  // namespace
