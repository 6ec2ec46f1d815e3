// A setup program run under Wine reads a text file line by line and writes its lines in reverse
// order to a new file (each line inserted at the top), then reads the new file back whole.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "file_system.h"
#include "setup_fixture.h"

namespace {

TEST(TextFileSetup, WritesTheLinesOfAFileInReverseOrder) {
    const std::string folder = setuptest::NewFolder("text-file-data");
    ASSERT_TRUE(WriteNewFile(folder + "in.txt", "alpha\r\nbeta gamma\r\n\r\ndelta\nepsilon").ok);
    const std::string record = setuptest::NewFolder("text-file-out") + "record.txt";
    const std::string program = setuptest::MakeSetup(
        "text-file", setuptest::Listing("Set Variable | DIR | " + folder +
                                        "\n"
                                        "Label | again\n"
                                        "Read from Text File | $DIR$in.txt | LINE | EOF\n"
                                        "Write to Text File | $DIR$out.txt | $LINE$ | TRUE\n"
                                        "If | EOF | 0 | FALSE | FALSE\n"
                                        "  GoTo Label | again\n"
                                        "End\n"
                                        "Read from Text File | #READALL\\$DIR$out.txt | ALL | END\n" +
                                        setuptest::RecordStatement(record)));
    const std::string temp = setuptest::FolderOf(program) + "temp\\";
    ASSERT_EQ(setuptest::RunSetup(program, "/s", temp), 0);

    const FileRead written = ReadWholeFile(folder + "out.txt", 1 << 20);
    ASSERT_TRUE(written.ok) << written.error;
    EXPECT_EQ(written.bytes, "epsilon\r\ndelta\r\n\r\nbeta gamma\r\nalpha\r\n");
    std::map<std::string, std::string> values = setuptest::ReadRecord(record);
    EXPECT_EQ(values["END"], "TRUE");
    EXPECT_EQ(values["LINE"], "epsilon");
}

}  // namespace
