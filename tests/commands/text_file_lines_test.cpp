// The lines of a text file as the text-file commands read them, from sources that hand out their
// bytes in pieces of every size, so that a CR LF split between two pieces is seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "runner_fixture.h"
#include "text_file_lines.h"

namespace {

using runnertest::MemorySource;

// Reads every line of bytes from a source that hands them out in pieces of piece bytes.
std::vector<std::string> AllLines(const std::string& bytes, std::size_t piece) {
    TextFileLines lines(std::make_unique<MemorySource>(bytes, piece));
    return lines.RestLines();
}

struct LinesCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
};

TEST(TextFileLines, SplitAtEveryKindOfLineBreak) {
    const LinesCase cases[] = {
        {"CR LF", "a\r\nb\r\nc\r\n", {"a", "b", "c"}},
        {"no final line break", "a\r\nb\r\nc", {"a", "b", "c"}},
        {"lone LF", "a\nb\n", {"a", "b"}},
        {"lone CR", "a\rb\rc", {"a", "b", "c"}},
        {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
        {"CR CR LF: an empty line between", "a\r\r\nb", {"a", "", "b"}},
        {"empty lines kept", "\r\n\r\nx\r\n\r\n", {"", "", "x", ""}},
        {"an empty file has no line", "", {}},
        {"a lone line break is one empty line", "\r\n", {""}},
        {"NUL bytes belong to the line", std::string("a\0b\r\n\0", 6),
         {std::string("a\0b", 3), std::string("\0", 1)}},
        {"8-bit bytes", "\xE9t\xE9\r\n\xFF", {"\xE9t\xE9", "\xFF"}},
    };
    for (const LinesCase& c : cases) {
        // Pieces of one byte split every CR LF between two reads, and 4096 holds each case in one
        // piece; the lines must be the same for every size.
        for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4096}}) {
            EXPECT_EQ(AllLines(c.bytes, piece), c.lines) << c.what << ", pieces of " << piece;
        }
    }
}

// After "b" only the final CR LF is left, so AtEnd must look past it and report true before
// NextLine has returned nothing.
TEST(TextFileLines, AtEndLooksPastALineFeedThatEndsTheFile) {
    for (std::size_t piece : {std::size_t{1}, std::size_t{64}}) {
        TextFileLines lines(std::make_unique<MemorySource>("a\r\nb\r\n", piece));
        EXPECT_EQ(lines.NextLine(), "a");
        EXPECT_FALSE(lines.AtEnd());
        EXPECT_EQ(lines.NextLine(), "b");
        EXPECT_TRUE(lines.AtEnd()) << "pieces of " << piece;
        EXPECT_EQ(lines.NextLine(), std::nullopt);
    }
}

TEST(TextFileLines, ALineOfAMegabyteIsWhole) {
    // A 1 MiB line read in 64 KiB pieces spans at least sixteen reads and must still come back as
    // one line.
    const std::string long_line(1 << 20, 'x');
    EXPECT_EQ(AllLines("a\r\n" + long_line + "\r\nb", 64 * 1024),
              (std::vector<std::string>{"a", long_line, "b"}));
}

TEST(TextFileLines, TheRestIsJoinedWithTheSeparator) {
    TextFileLines lines(std::make_unique<MemorySource>("1\r\n2\n3\r4", 2));
    EXPECT_EQ(lines.NextLine(), "1");
    // Rest gives every remaining line joined with the separator, whatever break ended it, and uses
    // them up, so a second call gives an empty text.
    EXPECT_EQ(lines.Rest("$NEWLINE$"), "2$NEWLINE$3$NEWLINE$4");
    EXPECT_TRUE(lines.AtEnd());
    EXPECT_EQ(lines.Rest("|"), "");
}

TEST(TextFileLines, AFailingReadEndsTheLinesAndIsReported) {
    // The source's reads fail after seven bytes, "one\r\ntw"; the part line "tw" is still
    // returned, and Failed and AtEnd both hold.
    TextFileLines lines(std::make_unique<MemorySource>("one\r\ntwo\r\nthree\r\n", 4, 7));
    EXPECT_EQ(lines.RestLines(), (std::vector<std::string>{"one", "tw"}));
    EXPECT_TRUE(lines.Failed());
    EXPECT_TRUE(lines.AtEnd());

    TextFileLines whole(std::make_unique<MemorySource>("one\r\n", 4));
    whole.RestLines();
    // A source read to its end without trouble leaves Failed false.
    EXPECT_FALSE(whole.Failed());
}

}  // namespace
