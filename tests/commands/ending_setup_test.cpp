// The setup program under Wine ending early: "Terminate with Exit Code" with the code taken from
// the command line, and "Terminate Install". The statements after the ending do not run, the end
// of the run still happens (the support folder is removed) and the process exits with the code.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "setup_fixture.h"

namespace {

using setuptest::Listing;
using setuptest::MakeSetup;
using setuptest::NewFolder;
using setuptest::PathExists;
using setuptest::ReadRecord;
using setuptest::RunSetup;

// Records the variables before the ending into before.txt and after it into after.txt.
std::string EndingListing(const std::string& out, const std::string& ending) {
    return "@plugin Record Variables\n"
           "Set Variable | STEP | before\n"
           "Record Variables | " +
           out + "before.txt | record.dll\n" + ending +
           "\n"
           "Set Variable | STEP | after\n"
           "Record Variables | " +
           out + "after.txt | record.dll\n";
}

TEST(EndingSetup, ExitCodeFromTheCommandLineAndTheStatementsAfterTheEnding) {
    struct Case {
        const char* name;
        const char* ending;
        const char* arguments;
        int exit_code;
    };
    const Case cases[] = {
        {"code-3010", "Terminate with Exit Code | $CODE$", "/s CODE=3010", 3010},
        {"code-abc", "Terminate with Exit Code | $CODE$", "/s CODE=abc", 0},
        {"code-too-large", "Terminate with Exit Code | $CODE$", "/s CODE=4294967296", 0},
        {"terminate", "Terminate Install", "/s", 0},
    };
    for (const Case& c : cases) {
        const std::string out = NewFolder(std::string(c.name) + "-out");
        const std::string program = MakeSetup(c.name, Listing(EndingListing(out, c.ending)));
        const std::string temp = setuptest::FolderOf(program) + "temp\\";
        EXPECT_EQ(RunSetup(program, c.arguments, temp), std::optional<int>(c.exit_code)) << c.name;
        EXPECT_EQ(ReadRecord(out + "before.txt")["STEP"], "before") << c.name;
        EXPECT_FALSE(PathExists(out + "after.txt")) << c.name;
        EXPECT_TRUE(setuptest::SupportFolders(temp).empty()) << c.name;
    }
}

}  // namespace
