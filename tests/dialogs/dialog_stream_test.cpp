// The dialog file parser: the header, every value type, and damaged files of every kind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "dialog_fixtures.h"
#include "dialog_stream.h"
#include "dialog_text.h"
#include "extended_float.h"
#include "test_controls.h"

namespace {

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string Compile(const std::string& text) {
    const qordialog::Compiled compiled = qordialog::CompileDialogText(text);
    EXPECT_TRUE(compiled.ok()) << (compiled.errors.empty() ? "" : compiled.errors.front());
    return compiled.bytes;
}

std::string Le32(std::uint32_t value) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// The resource header and signature before a stream, written from the format's tables.
std::string Header(const std::string& stream) {
    return std::string("\xFF\x0A\x00", 3) + "TFORM1" + std::string("\0\x30\x10", 3) +
           Le32(static_cast<std::uint32_t>(stream.size() + 4)) + "TPF0" + stream;
}

// A root record "TForm1 Form1" with one property P of the given value bytes and no children.
std::string OneProperty(const std::string& value) {
    return Header("\x06TForm1\x05" "Form1" "\x01P" + value + std::string("\0\0", 2));
}

std::string ParseError(const std::string& file) { return ParseDialogFile(Bytes(file)).error; }

// One file written byte by byte from the format's tables: every value type in order.
TEST(DialogStream, FileWrittenFromTheFormatTablesParsesToEveryType) {
    using namespace std::string_literals;
    std::string props;
    props += "\x02V0"s + "\x01\x06\x01x\x02\x07\x00"s;                // list: 'x', 7, end
    props += "\x02V1"s + "\x02\xFE"s;                                 // int8 -2
    props += "\x02V2"s + "\x03\x00\x80"s;                             // int16 -32768
    props += "\x02V3"s + "\x04\x78\x56\x34\x12"s;                     // int32
    props += "\x02V4"s + "\x05\x00\x00\x00\x00\x00\x00\x00\xC0\xFF\x3F"s;  // extended 1.5
    props += "\x02V5"s + "\x06\x02hi"s;                               // short text
    props += "\x02V6"s + "\x07\x05" "clRed"s;                            // identifier
    props += "\x02V7"s + "\x08"s + "\x02V8"s + "\x09"s;               // false, true
    props += "\x02V9"s + "\x0A\x03\x00\x00\x00\x01\x02\x03"s;         // binary
    props += "\x03V10"s + "\x0B\x06" "akLeft\x05" "akTop\x00"s;       // set
    props += "\x03V11"s + "\x0C\x02\x00\x00\x00ok"s;                  // long text
    props += "\x03V12"s + "\x0D"s;                                    // nil
    props += "\x03V13"s + "\x0E\x01\x04Text\x06\x01" "a\x00\x02\x03\x01\x00\x00"s;  // collection
    props += "\x03V14"s + "\x0F\x00\x00\x20\x40"s;                    // single 2.5
    props += "\x03V15"s + "\x10\x39\x30\x00\x00\x00\x00\x00\x00"s;   // currency 1.2345
    props += "\x03V16"s + "\x11\x00\x00\x00\x00\x00\x00\xF0\x3F"s;   // date 1.0
    props += "\x03V17"s + "\x12\x01\x00\x00\x00\xAC\x20"s;            // wide text U+20AC
    props += "\x03V18"s + "\x13\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F"s;   // int64 max
    props += "\x03V19"s + "\x14\x02\x00\x00\x00\xC3\xA9"s;            // UTF-8 text
    props += "\x03V20"s + "\x15\x00\x00\x00\x00\x00\x00\xE0\x3F"s;   // double 0.5
    const std::string child = "\xF2\x02\x03\x06TLabel\x06Label1\x00\x00"s;  // position 3
    const std::string file = Header("\x06TForm1\x05" "Form1"s + props + "\x00"s + child + "\x00"s);

    const DialogParse parse = ParseDialogFile(Bytes(file));
    ASSERT_TRUE(parse.ok()) << parse.error;
    const DialogRecord& root = parse.file.root;
    EXPECT_EQ(parse.file.header.resource_name, "TFORM1");
    EXPECT_EQ(parse.file.end, file.size());
    ASSERT_EQ(root.properties.size(), 21u);
    const auto& p = root.properties;
    EXPECT_EQ(p[0].value.items.size(), 2u);
    EXPECT_EQ(p[0].value.items[1].integer, 7);
    EXPECT_EQ(p[1].value.integer, -2);
    EXPECT_EQ(p[2].value.integer, -32768);
    EXPECT_EQ(p[3].value.integer, 0x12345678);
    EXPECT_EQ(p[4].value.real, 1.5);
    EXPECT_EQ(p[5].value.text, "hi");
    EXPECT_EQ(p[6].value.text, "clRed");
    EXPECT_EQ(p[7].value.type, DialogValueType::False);
    EXPECT_EQ(p[8].value.type, DialogValueType::True);
    EXPECT_EQ(p[9].value.text, "\x01\x02\x03");
    EXPECT_EQ(p[10].value.elements, (std::vector<std::string>{"akLeft", "akTop"}));
    EXPECT_EQ(p[11].value.text, "ok");
    EXPECT_EQ(p[12].value.type, DialogValueType::Nil);
    ASSERT_EQ(p[13].value.collection.size(), 2u);
    EXPECT_EQ(p[13].value.collection[0].properties[0].value.text, "a");
    EXPECT_TRUE(p[13].value.collection[1].has_index);
    EXPECT_EQ(p[13].value.collection[1].index[0].integer, 3);
    EXPECT_EQ(p[14].value.real, 2.5);
    EXPECT_EQ(p[15].value.integer, 12345);
    EXPECT_EQ(p[16].value.real, 1.0);
    EXPECT_EQ(p[17].value.wide, u"\u20AC");
    EXPECT_EQ(p[18].value.integer, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(p[19].value.text, "\xC3\xA9");
    EXPECT_EQ(p[20].value.real, 0.5);
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_TRUE(root.children[0].has_position());
    EXPECT_EQ(root.children[0].position.integer, 3);
    EXPECT_EQ(root.children[0].name, "Label1");

    // The text form of the same file compiles to the same bytes, and lists back to itself.
    const qordialog::Listed listed = qordialog::ListDialogFile(Bytes(file));
    ASSERT_TRUE(listed.ok()) << listed.error;
    EXPECT_EQ(Compile(listed.text), file) << listed.text;
}

TEST(DialogStream, HeaderAndSignatureFaultsAreAnInvalidStreamFormat) {
    const std::string good = OneProperty("\x08");
    ASSERT_EQ(ParseError(good), "");
    const std::string stream = good.substr(good.find("TPF0"));
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"stream without the resource header", stream},
        {"resource type 11", std::string("\xFF\x0B\x00", 3) + good.substr(3)},
        {"resource type 10 in the high byte", std::string("\xFF\x00\x0A", 3) + good.substr(3)},
        {"no TPF0", std::string(good).replace(good.find("TPF0"), 4, "TPF1")},
        {"empty file", ""},
        {"only the mark", "\xFF"},
        {"unterminated resource name", std::string("\xFF\x0A\x00TFORM1", 9)},
        {"header cut inside the size", good.substr(0, 12)},
        {"signature cut", good.substr(0, good.find("TPF0") + 2)},
        {"nothing after the signature", good.substr(0, good.find("TPF0") + 4)},
        {"root class name cut", good.substr(0, good.find("TPF0") + 6)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseError(c.file), "Invalid stream format") << c.name;
    }
}

TEST(DialogStream, LengthsBeyondTheDataAreErrorsBeforeAnyAllocation) {
    struct Case {
        const char* name;
        std::string value;
        const char* cause;
    } cases[] = {
        {"binary 2 GiB", "\x0A" + Le32(0x7FFFFFFF), "length beyond the end of the data"},
        {"long text 2 GiB", "\x0C" + Le32(0x7FFFFFFF), "length beyond the end of the data"},
        {"wide text 1 Gi units", "\x12" + Le32(0x40000000), "length beyond the end of the data"},
        {"wide text count times 2 wraps", "\x12" + Le32(0x80000001), "negative length"},
        {"UTF-8 text 4 GiB - 1", "\x14" + Le32(0xFFFFFFFF), "negative length"},
        {"binary negative", "\x0A" + Le32(0x80000000), "negative length"},
        {"long text one byte more than there is", "\x0C" + Le32(3) + "ab",
         "length beyond the end of the data"},
        {"wide text odd bytes left", "\x12" + Le32(2) + "abc", "length beyond the end of the data"},
        {"short text beyond the end", "\x06\xFF" "abc", "unexpected end of data"},
        {"set without its empty name", "\x0B\x03" "abc", "unexpected end of data"},
        {"type byte 22", "\x16", "unknown value type"},
        {"type byte 255", "\xFF", "unknown value type"},
        {"extended cut", std::string("\x05\x00\x00", 3), "unexpected end of data"},
    };
    for (const Case& c : cases) {
        // The value is the last thing in the file: nothing follows that could be taken for data.
        const std::string file = Header(std::string("\x06TForm1\x05" "Form1" "\x01P") + c.value);
        EXPECT_EQ(ParseError(file), std::string("Error reading Form1.P: ") + c.cause) << c.name;
    }
}

TEST(DialogStream, ChildPositionMustBeAnInteger) {
    using namespace std::string_literals;
    const std::string root = "\x06TForm1\x05" "Form1\x00"s;
    EXPECT_EQ(ParseError(Header(root + "\xF2\x06\x01x\x06TLabel\x02L1\x00\x00\x00"s)),
              "Error reading Form1: child position is not an integer");
    EXPECT_EQ(ParseError(Header(root + "\xF2\x04\x05\x00\x00\x00\x06TLabel\x02L1\x00\x00\x00"s)),
              "");
    // A prefix without flag 2 carries no position.
    EXPECT_EQ(ParseError(Header(root + "\xF1\x06TLabel\x02L1\x00\x00\x00"s)), "");
}

TEST(DialogStream, CollectionItemsNeedTheListMark) {
    EXPECT_EQ(ParseError(OneProperty(std::string("\x0E\x02\x01\x06", 4))),
              "Error reading Form1.P: collection item does not start with a list mark");
    EXPECT_EQ(ParseError(OneProperty(std::string("\x0E\x06\x01x", 4))),
              "Error reading Form1.P: collection item does not start with a list mark");
}

std::string Nested(const std::string& open, const std::string& close, int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

TEST(DialogStream, NestingIsLimited) {
    using namespace std::string_literals;
    const int deep = kMaxDialogNesting + 5;
    const int fine = kMaxDialogNesting - 2;
    // Lists in lists.
    EXPECT_EQ(ParseError(OneProperty(Nested("\x01", "\x00"s, fine))), "");
    EXPECT_EQ(ParseError(OneProperty(Nested("\x01", "\x00"s, deep))),
              "Error reading Form1.P: nesting too deep");
    // Collections whose items hold collections.
    EXPECT_EQ(ParseError(OneProperty(Nested("\x0E\x01\x01P"s, "\x00\x00"s, deep))),
              "Error reading Form1.P: nesting too deep");
    // Records in records: the error names the deepest component reached.
    std::string records = "\x06TForm1\x05" "Form1\x00"s;
    for (int i = 0; i < deep; ++i) {
        const std::string name = "C" + std::to_string(i);
        records += "\x06TPanel"s + static_cast<char>(name.size()) + name + "\x00"s;
    }
    records += std::string(static_cast<std::size_t>(deep) + 1, '\0');
    EXPECT_EQ(ParseError(Header(records)),
              "Error reading C" + std::to_string(kMaxDialogNesting - 2) + ": nesting too deep");
    // The reader stops on the stack, not in the middle of a million levels.
    EXPECT_NE(ParseError(OneProperty(Nested("\x01", "\x00"s, 1000000))), "");
}

// Every prefix of a file with every type and a picture fails with a clear error that names a
// component of the file (or, before the first name, the stream format) and never reads past it.
TEST(DialogStream, TruncationAtEveryOffsetFailsCleanly) {
    const std::string file = Compile(kEveryTypeDialog);
    const std::vector<std::string> names = {"Form1", "Pages", "Sheet1", "Sheet2", "Memo1",
                                            "Edit1", "Numbers", "Bar", "Picture1", "Flag"};
    for (std::size_t size = 0; size < file.size(); ++size) {
        // A copy of exactly `size` bytes, so that the sanitizers catch any read past it.
        const std::vector<std::uint8_t> cut(file.begin(), file.begin() + static_cast<long>(size));
        TestDialog dialog;
        const std::string error = ReadInto(dialog, cut);
        ASSERT_NE(error, "") << "cut at " << size;
        if (error == "Invalid stream format") continue;
        bool named = false;
        for (const std::string& name : names) {
            named |= error.starts_with("Error reading " + name + ".") ||
                     error.starts_with("Error reading " + name + ":");
        }
        EXPECT_TRUE(named) << "cut at " << size << ": " << error;
    }
    TestDialog whole;
    EXPECT_EQ(ReadInto(whole, file), "");
}

// Every byte changed to a few other values: the reader ends with success or an error, never a
// crash, an over-read or a leak (the host build runs with the sanitizers).
TEST(DialogStream, ByteFlipsNeverCrash) {
    const std::string file = Compile(kEveryTypeDialog);
    const std::uint8_t replacements[] = {0x00, 0x01, 0x0E, 0x7F, 0x80, 0xF2, 0xFF};
    int errors = 0;
    for (std::size_t at = 0; at < file.size(); ++at) {
        for (const std::uint8_t replacement : replacements) {
            std::vector<std::uint8_t> damaged(file.begin(), file.end());
            if (damaged[at] == replacement) continue;
            damaged[at] = replacement;
            TestDialog dialog;
            errors += ReadInto(dialog, damaged).empty() ? 0 : 1;
        }
    }
    EXPECT_GT(errors, 0);
}

TEST(ExtendedFloat, ConvertsTheTenByteForm) {
    using Bytes10 = std::array<std::uint8_t, 10>;
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        Bytes10 bytes;
        double expected;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}, 1.0},
        {{0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0}, -2.5},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0},
        {{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}, inf},
        {{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF}, -inf},
        {{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x7F}, inf},       // beyond the double range
        {{0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x00}, 0.0},       // below it
        {{1, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x00}, 0.0},       // extended denormal
        {{0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x43},
         std::numeric_limits<double>::max()},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x43}, inf},  // rounds up
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtendedToDouble(c.bytes), c.expected);
    }
    const Bytes10 nan = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F};
    EXPECT_TRUE(std::isnan(ExtendedToDouble(nan)));
    for (const double value : {1.0, -2.5, 0.1, 1e300, -1e-300, 4.9e-324, inf}) {
        EXPECT_EQ(ExtendedToDouble(DoubleToExtended(value)), value);
    }
    EXPECT_EQ(DoubleToExtended(1.0), (Bytes10{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}));
}

}  // namespace
