// The selection file's text: its layout, values with line breaks, and what a read of a damaged
// or foreign text gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selection_file.h"

namespace {

SelectionFile Sample() {
    SelectionFile file;
    // Five lists; the first two are the names and states read back in the tests below, and the
    // empty fourth list is still written with its own "$" line.
    file.lists = {
        {"Core", "Docs", "Docs\\Api"}, {"TRUE", "FALSE", "TRUE"}, {"Docs\\Api"}, {}, {"Core"}};
    file.target_dir = "C:\\Program Files\\Demo\\";
    file.all_users = "TRUE";
    file.start_menu = "Demo";
    file.variables = {{"SERIAL", "123"}, {"EMPTY", ""}};
    file.platform = "x64";
    return file;
}

// Each list ends in a "$" line. Then come target folder, all-users flag, start menu and a
// data-folder line, empty here. Then name and value lines, then ZOND64WOW and the platform. Read
// back this gives 5 lists ended and 4 value lines.
constexpr const char* kSampleText =
    "Core\r\nDocs\r\nDocs\\Api\r\n$\r\n"
    "TRUE\r\nFALSE\r\nTRUE\r\n$\r\n"
    "Docs\\Api\r\n$\r\n"
    "$\r\n"
    "Core\r\n$\r\n"
    "C:\\Program Files\\Demo\\\r\nTRUE\r\nDemo\r\n\r\n"
    "SERIAL\r\n123\r\nEMPTY\r\n\r\n"
    "ZOND64WOW\r\nx64\r\n";

TEST(SelectionFile, WritesTheLayoutAndReadsItBack) {
    EXPECT_EQ(SelectionFileText(Sample()), kSampleText);
    const SelectionFileRead read = ReadSelectionFile(kSampleText);
    EXPECT_EQ(read.file, Sample());
    EXPECT_EQ(read.lists_ended, 5u);
    EXPECT_EQ(read.value_lines, 4u);
    EXPECT_TRUE(read.platform_read);
}

TEST(SelectionFile, ValuesWithLineBreaksStayOnTheirLines) {
    SelectionFile file = Sample();
    file.target_dir = "C:\\a\r\nb\\";
    file.variables = {{"NOTE", "one\r\ntwo\r\n"}, {"LONE", "cr\ronly\nlf"}, {"AFTER", "x"}};
    file.lists.names[1] = "Docs\r\nMore";
    const std::string text = SelectionFileText(file);
    // A CR LF inside a value is written as $NEWLINE$, so every value stays on one line. Bare CR
    // and LF, as in LONE, must also survive the round trip.
    EXPECT_NE(text.find("C:\\a$NEWLINE$b\\\r\n"), std::string::npos);
    const SelectionFileRead read = ReadSelectionFile(text);
    EXPECT_EQ(read.file, file);
}

TEST(SelectionFile, AnOlderFileWithoutEncodedValuesReadsAsBefore) {
    const SelectionFileRead read = ReadSelectionFile(
        "A\r\n$\r\nTRUE\r\n$\r\n$\r\n$\r\n$\r\nC:\\App\\\r\nFALSE\r\nApp\r\nC:\\DATA~1\\\r\n"
        "KEY\r\nvalue with blanks\r\nZOND64WOW\r\nWin32\r\n");
    EXPECT_EQ(read.file.lists.names, std::vector<std::string>{"A"});
    EXPECT_EQ(read.file.target_dir, "C:\\App\\");
    EXPECT_EQ(read.file.data_folder, "C:\\DATA~1\\");
    EXPECT_EQ(read.file.variables,
              (std::vector<std::pair<std::string, std::string>>{{"KEY", "value with blanks"}}));
    EXPECT_EQ(read.file.platform, "Win32");
}

// Each count is how far the read got before the text ran out.
struct DamageCase {
    const char* what;
    std::string text;
    std::size_t lists_ended;
    std::size_t names;
    std::size_t states;
    std::size_t value_lines;
    std::size_t variables;
    bool platform_read;
};

// Traces: "A\r\nB\r\n$\r\nTRUE\r\n" ends one list with two names and holds one state. "A\nB\rC" is
// one name, since only CR LF splits lines. An unended last line still counts. A K, V pair adds one
// variable while a lone ODD line adds none. The platform is taken only if written exactly as x64,
// not X64 or amd64.
const DamageCase kDamageCases[] = {
    {"empty", "", 0, 0, 0, 0, 0, false},
    {"a foreign text without section ends", "line one\r\nline two\r\n", 0, 2, 0, 0, 0, false},
    {"cut inside the states", "A\r\nB\r\n$\r\nTRUE\r\n", 1, 2, 1, 0, 0, false},
    {"cut after the lists", "A\r\n$\r\nTRUE\r\n$\r\n$\r\n$\r\n$\r\nC:\\x\\\r\n", 5, 1, 1, 1, 0,
     false},
    {"cut before the data-folder line", "$\r\n$\r\n$\r\n$\r\n$\r\nT\r\nA\r\nS\r\n", 5, 0, 0, 3, 0,
     false},
    {"an odd last line is ignored", "$\r\n$\r\n$\r\n$\r\n$\r\nT\r\nA\r\nS\r\n\r\nK\r\nV\r\nODD", 5,
     0, 0, 4, 1, false},
    {"an unknown platform is ignored",
     "$\r\n$\r\n$\r\n$\r\n$\r\nT\r\nA\r\nS\r\n\r\nZOND64WOW\r\namd64\r\n", 5, 0, 0, 4, 0, false},
    {"the platform must be written exactly",
     "$\r\n$\r\n$\r\n$\r\n$\r\nT\r\nA\r\nS\r\n\r\nZOND64WOW\r\nX64\r\n", 5, 0, 0, 4, 0, false},
    {"lines split at CR LF only", "A\nB\rC\r\n$\r\nTRUE\r\n$\r\n", 2, 1, 1, 0, 0, false},
    {"no line end at the very end", "A\r\n$\r\nTRUE", 1, 1, 1, 0, 0, false},
};

TEST(SelectionFile, ADamagedTextGivesWhatItHolds) {
    for (const DamageCase& c : kDamageCases) {
        const SelectionFileRead read = ReadSelectionFile(c.text);
        EXPECT_EQ(read.lists_ended, c.lists_ended) << c.what;
        EXPECT_EQ(read.file.lists.names.size(), c.names) << c.what;
        EXPECT_EQ(read.file.lists.states.size(), c.states) << c.what;
        EXPECT_EQ(read.value_lines, c.value_lines) << c.what;
        EXPECT_EQ(read.file.variables.size(), c.variables) << c.what;
        EXPECT_EQ(read.platform_read, c.platform_read) << c.what;
        // When no platform is read, the file keeps its default of "Win32".
        EXPECT_EQ(read.file.platform, "Win32") << c.what;
    }
}

}  // namespace
