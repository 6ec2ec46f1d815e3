// Read from Text File and Write to Text File through the real runner on compiled listings, over
// the fake system's files in memory: the line-by-line reading with the file kept open between
// statements, the whole-rest mode, when a file starts again at its first line, and what Write to
// Text File writes, or leaves alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner_fixture.h"

namespace {

using runnertest::RunFixture;

// The three-line file most cases load; listings also spell it as C:\T\THREE.TXT or with a doubled
// backslash, and those must reach this same entry.
const std::string kThree = "C:\\t\\three.txt";

// One row of CasesOfPathsAndFiles: a listing run on a fresh fixture and the text LINE and EOF must
// hold when it ends.
struct ReadCase {
    const char* what;
    const char* listing;
    const char* line;  // LINE afterwards (<undefined> when it is not defined)
    const char* end;   // EOF afterwards
};

// Four identical reads of a three-line file: the third gives the last line with EOF TRUE, and the
// fourth opens the file anew and gives its first line, which is why opened lists the path twice.
TEST(ReadFromTextFile, ReadsLineByLineAndStartsAgainAfterTheEnd) {
    // Each read appends LINE, a slash, EOF and a comma to TRACE, so the trace records every read
    // in order.
    const std::string read = "Read from Text File | C:\\t\\three.txt | LINE | EOF\n"
                             "Set Variable | TRACE | $TRACE$$LINE$/$EOF$,\n";
    RunFixture f;
    f.platform.contents[kThree] = "one\r\ntwo\r\nthree\r\n";
    ASSERT_TRUE(f.Run("Set Variable | TRACE |\n" + read + read + read + read));
    EXPECT_EQ(f.Value("TRACE"), "one/FALSE,two/FALSE,three/TRUE,one/FALSE,");
    EXPECT_EQ(f.platform.opened, (std::vector<std::string>{kThree, kThree}))
        << "opened once for three reads, again after the end";
}

TEST(ReadFromTextFile, CasesOfPathsAndFiles) {
    // Reading another file closes the open one (A, B, A), and so does writing the open file even
    // with its path in another case; writing another file does not. Empty, missing and unreadable
    // files all leave a defined LINE as it was and set EOF TRUE, while a LINE not yet defined is
    // created empty.
    const ReadCase cases[] = {
        {"#READALL\\ joins every line with the newline marker",
         "Read from Text File | #READALL\\C:\\t\\three.txt | LINE | EOF", "one$NEWLINE$two$NEWLINE$three",
         "TRUE"},
        {"#READALL\\ after a line reads the rest",
         "Read from Text File | C:\\t\\three.txt | LINE | EOF\n"
         "Read from Text File | #READALL\\C:\\T\\THREE.TXT | LINE | EOF",
         "two$NEWLINE$three", "TRUE"},
        {"the path is compared in lower case and normalised",
         "Read from Text File | C:\\t\\three.txt | LINE | EOF\n"
         "Read from Text File | C:\\T\\\\Three.TXT | LINE | EOF",
         "two", "FALSE"},
        {"A, B, A: A starts again at line 1",
         "Read from Text File | C:\\t\\three.txt | LINE | EOF\n"
         "Read from Text File | C:\\t\\b.txt | LINE | EOF\n"
         "Read from Text File | C:\\t\\three.txt | LINE | EOF",
         "one", "FALSE"},
        {"read A, write A, read A: A starts again at line 1",
         "Read from Text File | C:\\t\\three.txt | LINE | EOF\n"
         "Read from Text File | C:\\t\\three.txt | LINE | EOF\n"
         "Write to Text File | C:\\T\\three.txt | four | FALSE\n"
         "Read from Text File | C:\\t\\three.txt | LINE | EOF",
         "one", "FALSE"},
        {"writing another file keeps A open",
         "Read from Text File | C:\\t\\three.txt | LINE | EOF\n"
         "Write to Text File | C:\\t\\b.txt | x | FALSE\n"
         "Read from Text File | C:\\t\\three.txt | LINE | EOF",
         "two", "FALSE"},
        {"an empty file: the line is not assigned",
         "Set Variable | LINE | kept\nRead from Text File | C:\\t\\empty.txt | LINE | EOF", "kept",
         "TRUE"},
        {"a missing file: the line is not assigned",
         "Set Variable | LINE | kept\nRead from Text File | C:\\t\\none.txt | LINE | EOF", "kept",
         "TRUE"},
        {"an unreadable file reads as an empty one",
         "Set Variable | LINE | kept\nRead from Text File | C:\\t\\locked.txt | LINE | EOF", "kept",
         "TRUE"},
        {"the line variable is defined even at the end",
         "Read from Text File | C:\\t\\none.txt | LINE | EOF", "", "TRUE"},
        {"without an end-of-file variable",
         "Read from Text File | C:\\t\\three.txt | LINE |", "one", "<undefined>"},
        {"a lone CR, a lone LF and no final line break",
         "Read from Text File | #READALL\\C:\\t\\mixed.txt | LINE | EOF", "a$NEWLINE$b$NEWLINE$c",
         "TRUE"},
    };
    // Every case starts from the same files, so what one case reads or writes never reaches the
    // next.
    for (const ReadCase& c : cases) {
        RunFixture f;
        f.platform.contents[kThree] = "one\r\ntwo\r\nthree\r\n";
        f.platform.contents["C:\\t\\b.txt"] = "bee\r\n";
        f.platform.contents["C:\\t\\empty.txt"] = "";
        f.platform.contents["C:\\t\\locked.txt"] = "secret\r\n";
        // The file exists and has a line, but the fake platform refuses to read it.
        f.platform.unreadable.insert("C:\\t\\locked.txt");
        f.platform.contents["C:\\t\\mixed.txt"] = "a\rb\nc";
        ASSERT_TRUE(f.Run(c.listing)) << c.what;
        // value_or turns a variable that was never created into "<undefined>", which the row
        // without an end-of-file variable expects for EOF.
        EXPECT_EQ(f.Value("LINE").value_or("<undefined>"), c.line) << c.what;
        EXPECT_EQ(f.Value("EOF").value_or("<undefined>"), c.end) << c.what;
    }
}

// Only one of two lines is read, yet the file is closed when the run ends; the session keeps
// text_file across runs of the fixture, so the second run shows the position was dropped.
TEST(ReadFromTextFile, TheFileIsClosedWhenTheRunEnds) {
    RunFixture f;
    f.platform.contents[kThree] = "one\r\ntwo\r\n";
    ASSERT_TRUE(f.Run("Read from Text File | C:\\t\\three.txt | LINE | EOF"));
    EXPECT_FALSE(f.session.text_file.IsOpen());
    // A new run of the same session starts at line 1.
    ASSERT_TRUE(f.Run("Read from Text File | C:\\t\\three.txt | LINE | EOF"));
    EXPECT_EQ(f.Value("LINE"), "one");
}

// One row of AppendsOrInsertsALine: the listing and the whole content of C:\t\w.txt before and
// after the run.
struct WriteCase {
    const char* what;
    const char* listing;
    const char* before;  // C:\t\w.txt before the run; nullptr: missing
    const char* after;   // nullptr: missing
};

TEST(WriteToTextFile, AppendsOrInsertsALine) {
    // FALSE and "no" append, TRUE and -1 insert at the top, and a missing file is created either
    // way. The old lines are written back with each CR, LF or CR LF as CR LF, and the new text,
    // once expanded, may itself hold several lines.
    const WriteCase cases[] = {
        {"append to a missing file creates it with one line",
         "Write to Text File | C:\\t\\w.txt | first | FALSE", nullptr, "first\r\n"},
        {"insert at the top of a missing file too", "Write to Text File | C:\\t\\w.txt | first | TRUE",
         nullptr, "first\r\n"},
        {"append", "Write to Text File | C:\\t\\w.txt | c | no", "a\r\nb\r\n", "a\r\nb\r\nc\r\n"},
        {"insert at the top", "Write to Text File | C:\\t\\w.txt | z | -1", "a\r\nb\r\n",
         "z\r\na\r\nb\r\n"},
        {"line breaks of every kind are written as CR LF, a missing final one added",
         "Write to Text File | C:\\t\\w.txt | c | FALSE", "a\rb\n\nd", "a\r\nb\r\n\r\nd\r\nc\r\n"},
        {"a text with line breaks adds several lines, the text expanded",
         "Set Variable | T | x$NEWLINE$y\nWrite to Text File | C:\\t\\\\w.txt | $T$ | FALSE",
         "a\r\n", "a\r\nx\r\ny\r\n"},
        {"NUL bytes are kept", "Write to Text File | C:\\t\\w.txt | b | FALSE", "a\0a\r\n",
         "a\0a\r\nb\r\n"},
        {"an empty text adds an empty line", "Write to Text File | C:\\t\\w.txt | | FALSE", "a",
         "a\r\n\r\n"},
    };
    for (const WriteCase& c : cases) {
        RunFixture f;
        const std::string path = "C:\\t\\w.txt";
        // The NUL case holds a NUL in its literal: take its bytes up to the listed lengths.
        if (c.before) {
            f.platform.contents[path] = std::string(c.what).starts_with("NUL")
                                            ? std::string("a\0a\r\n", 5)
                                            : std::string(c.before);
        }
        ASSERT_TRUE(f.Run(c.listing)) << c.what;
        // The NUL case expects its five old bytes plus "b\r\n", eight bytes in all.
        const std::string expected = std::string(c.what).starts_with("NUL")
                                         ? std::string("a\0a\r\nb\r\n", 8)
                                         : std::string(c.after);
        EXPECT_EQ(f.platform.contents[path], expected) << c.what;
        // One recorded path means the file was given normal attributes exactly once in the run.
        EXPECT_EQ(f.platform.normal_attributes, (std::vector<std::string>{path})) << c.what;
    }
}

// Both kinds of failure leave the old three lines byte for byte and set no attributes, and the
// next statement still runs.
TEST(WriteToTextFile, AFileThatExistsButCannotBeReadIsLeftAsItIs) {
    const char* kinds[] = {"unreadable", "breaking"};
    for (const std::string kind : kinds) {
        RunFixture f;
        const std::string path = "C:\\t\\w.txt";
        f.platform.contents[path] = "line one\r\nline two\r\nline three\r\n";
        (kind == "unreadable" ? f.platform.unreadable : f.platform.breaking).insert(path);
        ASSERT_TRUE(f.Run("Write to Text File | C:\\t\\w.txt | new | FALSE\nSet Variable | A | 1"))
            << kind;
        EXPECT_EQ(f.platform.contents[path], "line one\r\nline two\r\nline three\r\n") << kind;
        EXPECT_TRUE(f.platform.normal_attributes.empty()) << kind;
        EXPECT_EQ(f.Value("A"), "1") << kind << ": the run goes on";
    }
}

// The fake platform refuses the save; no message is shown and the run goes on to set A.
TEST(WriteToTextFile, ASaveThatFailsIsSilent) {
    RunFixture f;
    f.platform.unwritable.insert("C:\\t\\w.txt");
    ASSERT_TRUE(f.Run("Write to Text File | C:\\t\\w.txt | x | FALSE\nSet Variable | A | 1"));
    EXPECT_EQ(f.Value("A"), "1");
    EXPECT_TRUE(f.platform.messages.empty());
}

TEST(TextFileCommands, ReadingLinesBackAndWritingThemOnTopReversesAFile) {
    RunFixture f;
    f.platform.contents["C:\\in.txt"] = "1\r\n2\r\n3\r\n4\r\n";
    // The loop reads in.txt one line at a time and inserts each line at the top of out.txt, going
    // back to the label while the If on EOF holds, so the four lines come out reversed.
    ASSERT_TRUE(f.Run("Label | again\n"
                      "Read from Text File | C:\\in.txt | LINE | EOF\n"
                      "Write to Text File | C:\\out.txt | $LINE$ | TRUE\n"
                      "If | EOF | 0 | FALSE | FALSE\n"
                      "  GoTo Label | again\n"
                      "End"));
    EXPECT_EQ(f.platform.contents["C:\\out.txt"], "4\r\n3\r\n2\r\n1\r\n");
    // Five opens: in.txt stays open across the four reads and is opened once, while out.txt is
    // opened for each of the four writes.
    EXPECT_EQ(f.platform.opened.size(), 5u) << "in.txt once, out.txt for each of four writes";
}

}  // namespace
