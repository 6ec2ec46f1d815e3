// The rules of Run Program As without the system: the environment block, the show commands and
// the negative codes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "run_as_rules.h"

namespace {

using namespace std::string_literals;

// Empty text gives nullopt, which means the inherited environment. Otherwise lines are split only
// at CR LF and empty lines are dropped. Each kept line ends in a NUL, and the block ends in one
// more NUL, so text of only empty lines gives two NULs.
TEST(RunAsRules, EnvironmentBlockOfTheLines) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> block;
    };
    // The s suffix keeps the embedded NULs; a plain literal would end at the first one.
    const Case cases[] = {
        {"empty text: inherited", "", std::nullopt},
        {"two lines", "A=1\r\nB=2", "A=1\0B=2\0\0"s},
        {"trailing line break", "A=1\r\nB=2\r\n", "A=1\0B=2\0\0"s},
        {"empty lines left out", "\r\nA=1\r\n\r\n\r\nB=2\r\n\r\n", "A=1\0B=2\0\0"s},
        {"only empty lines: a block of no variable", "\r\n\r\n", "\0\0"s},
        {"a lone LF stays in its line", "A=1\nB=2\r\nC=3", "A=1\nB=2\0C=3\0\0"s},
        {"a lone CR stays in its line", "A=1\r", "A=1\r\0\0"s},
    };
    for (const Case& c : cases) EXPECT_EQ(EnvironmentBlock(c.text), c.block) << c.name;
}

// The program is always quoted and followed by a space, even without arguments.
TEST(RunAsRules, CommandLineQuotesTheProgram) {
    EXPECT_EQ(RunAsCommandLine("C:\\My Tools\\t.exe", "/a \"b c\""),
              "\"C:\\My Tools\\t.exe\" /a \"b c\"");
    EXPECT_EQ(RunAsCommandLine("t.exe", ""), "\"t.exe\" ");
}

TEST(RunAsRules, ShowCommandsAndCodes) {
    // SW_SHOW 5, SW_HIDE 0, SW_SHOWMAXIMIZED 3, SW_SHOWMINIMIZED 2, SW_SHOWMINNOACTIVE 7.
    const std::pair<std::int32_t, std::uint16_t> shows[] = {{0, 5}, {1, 0},  {2, 3},  {3, 2},
                                                            {4, 7}, {5, 0},  {7, 0},  {-1, 0}};
    // Indices 1, 5, 7 and -1 all give 0.
    for (const auto& [index, show] : shows) EXPECT_EQ(ShowCommandOf(index), show) << index;

    EXPECT_EQ(LogonFailureCode(1314), -2);
    EXPECT_EQ(LogonFailureCode(1326), -3);
    EXPECT_EQ(LogonFailureCode(5), -4);
    EXPECT_EQ(LogonFailureCode(1327), -5);
    // The first argument selects the path; the same error 2 gives -9 with true and -11 with false.
    EXPECT_EQ(ProcessFailureCode(true, 1314), -8);
    EXPECT_EQ(ProcessFailureCode(true, 2), -9);
    EXPECT_EQ(ProcessFailureCode(true, 3), -10);
    EXPECT_EQ(ProcessFailureCode(false, 2), -11);
}

}  // namespace
