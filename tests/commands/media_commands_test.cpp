// Web Media Block and Extract 7Zip Archive through the real runner on compiled listings, over
// the platform in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner_fixture.h"

namespace {

using runnertest::RunFixture;
using runnertest::ScriptErrors;

TEST(WebMediaBlock, AddressesAccumulateAndTheLastBlockNamesTheArchive) {
    RunFixture f;
    ASSERT_TRUE(f.Run("Set Variable | HOST | http://mirror\n"
                      "Web Media Block | First | $HOST$/a.7zip$NEWLINE$$NEWLINE$http://b/a.7zip\n"
                      "Web Media Block | Second | http://c/b.7zip\n"));
    const SessionState::WebMediaBlock& block = f.session.media_block;
    EXPECT_EQ(block.addresses,
              (std::vector<std::string>{"http://mirror/a.7zip", "http://b/a.7zip",
                                        "http://c/b.7zip"}));
    EXPECT_EQ(block.name, "Second");
    EXPECT_EQ(block.archive, "C:\\setup\\data\\Second.7zip");
    EXPECT_TRUE(f.platform.extractions.empty());
}

TEST(Extract7ZipArchive, HandsItsSettingsToTheWorkerAndWritesTheResult) {
    struct Case {
        const char* name;
        const char* flags;     // parameters 5 and 6
        std::string failure;   // what the extraction answers
        bool overwrite;
        bool keep_folders;
        const char* result;
    };
    const Case cases[] = {
        {"both true, success", "TRUE | TRUE", "", true, true, "SUCCESS"},
        {"both false: answer 1, folders discarded", "FALSE | FALSE", "", false, false,
         "SUCCESS"},
        {"a failure text", "TRUE | FALSE", "The archive file was not found", true, false,
         "The archive file was not found"},
    };
    for (const Case& c : cases) {
        RunFixture f;
        if (!c.failure.empty()) f.platform.extraction_failures = {c.failure};
        ASSERT_TRUE(f.Run(std::string("Set Variable | PW | s3cret\n"
                                      "Set Variable | PROGRESSTEXT | Unpacking\n"
                                      "Extract 7Zip Archive | C:\\In\\\\a.7z | C:\\Out\\\\x | "
                                      "outcome | $PW$ | ") +
                          c.flags + "\n"))
            << c.name;
        EXPECT_EQ(ScriptErrors(f), std::vector<std::string>{}) << c.name;
        ASSERT_EQ(f.platform.extractions.size(), 1u) << c.name;
        const ArchiveExtraction& request = f.platform.extractions[0];
        EXPECT_EQ(request.archive, "C:\\In\\a.7z") << c.name;
        EXPECT_EQ(request.target, "C:\\Out\\x") << c.name;
        EXPECT_EQ(request.password, "s3cret") << c.name;
        EXPECT_EQ(request.overwrite, c.overwrite) << c.name;
        EXPECT_EQ(request.keep_folders, c.keep_folders) << c.name;
        EXPECT_EQ(f.Value("OUTCOME"), c.result) << c.name;
        const ProgressRecord shown = f.progress.ReadProgress();
        EXPECT_EQ(shown.text, "Unpacking\rlast.txt, 100% complete") << c.name;
        EXPECT_EQ(shown.position, 100) << c.name;
    }
}

TEST(Extract7ZipArchive, WithoutAResultVariableAFailureIsSilent) {
    RunFixture f;
    f.platform.extraction_failures = {"#2"};
    ASSERT_TRUE(f.Run("Extract 7Zip Archive | C:\\a.7z | C:\\Out | | | TRUE | TRUE\n"
                      "Set Variable | AFTER | ran\n"));
    EXPECT_EQ(ScriptErrors(f), std::vector<std::string>{});
    EXPECT_EQ(f.Value("AFTER"), "ran");
}

}  // namespace
