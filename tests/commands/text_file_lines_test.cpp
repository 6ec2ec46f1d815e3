// The lines of a text file as the text-file commands read them, from sources that hand out their
// bytes in pieces of every size, so that a CR LF split between two pieces is seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "text_file_lines.h"

namespace {

// The bytes in pieces of at most `piece` bytes; a read after `fail_at` bytes fails.
class PieceSource : public ByteSource {
  public:
    PieceSource(std::string bytes, std::size_t piece, std::size_t fail_at = std::string::npos)
        : bytes_(std::move(bytes)), piece_(piece), fail_at_(fail_at) {}
    std::size_t Read(char* buffer, std::size_t size) override {
        if (at_ >= fail_at_) {
            failed_ = true;
            return 0;
        }
        const std::size_t count =
            std::min({size, piece_, bytes_.size() - at_, fail_at_ - std::min(fail_at_, at_)});
        std::copy_n(bytes_.data() + at_, count, buffer);
        at_ += count;
        return count;
    }
    bool Failed() const override { return failed_; }

  private:
    std::string bytes_;
    std::size_t piece_;
    std::size_t fail_at_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

std::vector<std::string> AllLines(const std::string& bytes, std::size_t piece) {
    TextFileLines lines(std::make_unique<PieceSource>(bytes, piece));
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
        for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4096}}) {
            EXPECT_EQ(AllLines(c.bytes, piece), c.lines) << c.what << ", pieces of " << piece;
        }
    }
}

TEST(TextFileLines, AtEndLooksPastALineFeedThatEndsTheFile) {
    for (std::size_t piece : {std::size_t{1}, std::size_t{64}}) {
        TextFileLines lines(std::make_unique<PieceSource>("a\r\nb\r\n", piece));
        EXPECT_EQ(lines.NextLine(), "a");
        EXPECT_FALSE(lines.AtEnd());
        EXPECT_EQ(lines.NextLine(), "b");
        EXPECT_TRUE(lines.AtEnd()) << "pieces of " << piece;
        EXPECT_EQ(lines.NextLine(), std::nullopt);
    }
}

TEST(TextFileLines, ALineOfAMegabyteIsWhole) {
    const std::string long_line(1 << 20, 'x');
    EXPECT_EQ(AllLines("a\r\n" + long_line + "\r\nb", 64 * 1024),
              (std::vector<std::string>{"a", long_line, "b"}));
}

TEST(TextFileLines, TheRestIsJoinedWithTheSeparator) {
    TextFileLines lines(std::make_unique<PieceSource>("1\r\n2\n3\r4", 2));
    EXPECT_EQ(lines.NextLine(), "1");
    EXPECT_EQ(lines.Rest("$NEWLINE$"), "2$NEWLINE$3$NEWLINE$4");
    EXPECT_TRUE(lines.AtEnd());
    EXPECT_EQ(lines.Rest("|"), "");
}

TEST(TextFileLines, AFailingReadEndsTheLinesAndIsReported) {
    TextFileLines lines(std::make_unique<PieceSource>("one\r\ntwo\r\nthree\r\n", 4, 7));
    EXPECT_EQ(lines.RestLines(), (std::vector<std::string>{"one", "tw"}));
    EXPECT_TRUE(lines.Failed());
    EXPECT_TRUE(lines.AtEnd());

    TextFileLines whole(std::make_unique<PieceSource>("one\r\n", 4));
    whole.RestLines();
    EXPECT_FALSE(whole.Failed());
}

}  // namespace
