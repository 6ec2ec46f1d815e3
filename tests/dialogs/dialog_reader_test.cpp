// Applying dialog files to controls: classes, properties, conversions, references and the
// errors that end a reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dialog_fixtures.h"
#include "dialog_text.h"
#include "test_controls.h"

namespace {

// Compiles a text form into dialog bytes and reports the compiler's first error (or an empty text
// when it gave none) as a non-fatal failure. The bytes are returned either way, so a failed
// compile shows up as a test failure and not as a crash.
std::string Compile(const std::string& text) {
    const qordialog::Compiled compiled = qordialog::CompileDialogText(text);
    EXPECT_TRUE(compiled.ok()) << (compiled.errors.empty() ? "" : compiled.errors.front());
    return compiled.bytes;
}

// Reads a dialog given as text; the log of what the reader did, the error (if any) last.
std::vector<std::string> Read(const std::string& text) {
    // A fresh TestDialog for each call, so logs of earlier readings never mix in.
    TestDialog dialog;
    // ReadInto returns an empty text when the reading succeeded. Appending the error after the log
    // keeps it last, so tests can check log.back() and see how far the reading got before it.
    const std::string error = ReadInto(dialog, Compile(text));
    if (!error.empty()) dialog.log.push_back("error: " + error);
    return dialog.log;
}

using Log = std::vector<std::string>;

// Worked values: Font.Style [fsBold, fsItalic] is bits 0 and 1, giving 1+2=3. Anchors [akLeft,
// akBottom] is bits 0 and 3, giving 1+8=9. Price is held scaled by 10000, so -12.3456 gives
// -123456. The Data line is built with an explicit length of 17 (13 characters of "Numbers.Data="
// plus 4 bytes) because its first byte is NUL. Memo lines are logged joined by "|", with a
// trailing one.
TEST(DialogReader, EveryTypeReachesItsControls) {
    const Log expected = {
        "Form.Caption=Every type",
        "Form.ClientWidth=400",
        "Form.Color=-16777201",  // clBtnFace
        "Form.Font.Name=Tahoma",
        "Form.Font.Style=3",
        "create Pages in Form",
        "create Sheet1 in Pages",
        "Sheet1.Caption=First ?",  // U+20AC is not in the test conversion
        "create Sheet2 in Pages",
        "Sheet2.Caption=Second \xE9",
        "create Memo1 in Form",
        "Memo1.Lines.Strings=one|two|three|",
        "Memo1.Tag=-70000",
        "create Edit1 in Form",
        "Edit1.Caption=It's\r\ntwo lines",
        "Edit1.Left=-5",
        "Edit1.Visible=0",
        "Edit1.Hint=a long hint",
        "Edit1.Cursor=-21",
        "Edit1.Alignment=2",
        "Edit1.Anchors=9",
        "Edit1.FocusControl=nil",
        "create Numbers in Form",
        "Numbers.Ratio=1.25",
        "Numbers.Price=-123456",
        "Numbers.When=45000.5",
        "Numbers.Big=5000000000",
        std::string("Numbers.Data=\x00\x01\xFE\xFF", 17),
        "create Bar in Form",
        "Bar.Panels[0].Text=left",
        "Bar.Panels[0].Width=100",
        "Bar.Panels[1].Text=right",
        "create Picture1 in Form",
        "Picture1.Picture.Data=picture TBitmap 1x1",
        "create Flag in Form",
        "Flag.Visible=1",
        // References are set after the whole file: ActivePage names a later record.
        "Form.ActiveControl=Edit1",
        "Pages.ActivePage=Sheet2",
    };
    // Count is an Integer property: its single-precision value does not convert; the unknown
    // properties Nothing, Double and Mood are stepped over.
    EXPECT_EQ(Read(kEveryTypeDialog), expected);
}

// The unknown class is skipped together with its nested records, so Inner is never created. The
// reading then goes on, and After is still created and given its caption.
TEST(DialogReader, UnknownClassIsSkippedWithEverythingInside) {
    const Log log = Read(R"(
object Form1: TTestForm
  object Mystery: TNoSuchControl
    Caption = 'hidden'
    object Inner: TTestLabel
      Caption = 'inside the unknown one'
    end
  end
  object After: TTestLabel
    Caption = 'shown'
  end
end)");
    EXPECT_EQ(log, (Log{"create After in Form", "After.Caption=shown"}));
}

// Unknown names at any depth are stepped over: a top-level property, an unknown sub-property of a
// known object, an unknown object, and a dotted name under a plain value. A known property after
// all of them is still applied.
TEST(DialogReader, UnknownPropertyThenKnownProperty) {
    const Log log = Read(R"(
object Form1: TTestForm
  object L: TTestLabel
    FutureProperty = 'from a newer tool'
    Font.Unknown = 5
    Unknown.Name = 'x'
    Caption.Deeper = 'Caption is no object'
    Caption = 'still applied'
  end
end)");
    EXPECT_EQ(log, (Log{"create L in Form", "L.Caption=still applied"}));
}

// Each case is followed by Tag = 1. Seeing L.Tag=1 in the log shows that a skipped value did not
// end the reading. Identifiers are matched ignoring case (CLRED, tacenter, l), while numbers are
// not accepted for enumerations or booleans.
TEST(DialogReader, ValuesThatDoNotConvertAreSkipped) {
    struct Case {
        const char* property;
        const char* value;
        const char* expected;  // nullptr: skipped
    } cases[] = {
        {"Left", "'12'", nullptr},
        {"Left", "5000000000", nullptr},  // beyond 32 bits
        {"Left", "int64(7)", "L.Left=7"},
        {"Left", "True", nullptr},
        {"Visible", "1", nullptr},
        {"Caption", "Button1", nullptr},  // an identifier is no text
        {"Caption", "123", nullptr},
        {"Color", "clNoSuchColour", nullptr},
        {"Color", "CLRED", "L.Color=255"},
        {"Color", "-16777201", "L.Color=-16777201"},
        {"Cursor", "crNoSuchCursor", nullptr},
        {"Cursor", "crDefault", "L.Cursor=0"},
        {"Alignment", "taNowhere", nullptr},
        {"Alignment", "tacenter", "L.Alignment=2"},
        {"Alignment", "2", nullptr},
        {"Anchors", "[akLeft, akNowhere]", nullptr},
        {"Anchors", "[]", "L.Anchors=0"},
        {"Anchors", "akLeft", nullptr},
        {"Font.Size", "1.5", nullptr},
        {"FocusControl", "NoSuchComponent", nullptr},
        {"FocusControl", "'L'", nullptr},
        {"FocusControl", "l", "L.FocusControl=L"},
    };
    for (const Case& c : cases) {
        // Whitespace alone separates the records here, so the whole dialog fits on one line.
        const std::string text = std::string("object Form1: TTestForm object L: TTestLabel ") +
                                 c.property + " = " + c.value + " Tag = 1 end end";
        Log expected = {"create L in Form"};
        if (c.expected != nullptr) expected.push_back(c.expected);
        expected.push_back("L.Tag=1");
        // References are set at the end.
        if (std::string(c.property) == "FocusControl" && c.expected != nullptr) {
            // FocusControl is a reference and is applied after the file. Its log line therefore
            // comes after L.Tag=1, so the expected entries at 1 and 2 change places. For example,
            // "l" expects create, L.Tag=1, L.FocusControl=L.
            std::swap(expected[1], expected[2]);
        }
        EXPECT_EQ(Read(text), expected) << c.property << " = " << c.value;
    }
}

// Numbers of any stored width convert to the property's type. An integer becomes a currency by
// scaling with 10000, so 7 gives 70000 and currency(0.0001) gives 1. double(0.1) is logged with 17
// significant digits.
TEST(DialogReader, NumbersConvertToTheirPropertyTypes) {
    struct Case {
        const char* property;
        const char* value;
        const char* expected;
    } cases[] = {
        {"Ratio", "3", "Numbers.Ratio=3"},
        {"Ratio", "single(0.5)", "Numbers.Ratio=0.5"},
        {"Ratio", "double(0.1)", "Numbers.Ratio=0.10000000000000001"},
        {"Ratio", "extended80(00 00 00 00 00 00 00 80 FF 7F)", "Numbers.Ratio=inf"},
        {"Price", "7", "Numbers.Price=70000"},
        {"Price", "currency(0.0001)", "Numbers.Price=1"},
        {"When", "2.5", "Numbers.When=2.5"},
        {"When", "date(-1.25)", "Numbers.When=-1.25"},
        {"Big", "int8(-1)", "Numbers.Big=-1"},
        {"Count", "int16(-300)", "Numbers.Count=-300"},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("object F: TTestForm object Numbers: TTestNumbers ") +
                                 c.property + " = " + c.value + " end end";
        EXPECT_EQ(Read(text), (Log{"create Numbers in Form", c.expected}))
            << c.property << " = " << c.value;
    }
    // Values that do not fit: a date from an integer, a currency beyond 64 bits, a NaN date.
    for (const char* value : {"When = 3", "Price = 5000000000000000", "When = nan", "Ratio = 'x'"}) {
        // Values that do not fit their property are skipped without an error, so the log holds
        // only the creation.
        EXPECT_EQ(Read(std::string("object F: TTestForm object Numbers: TTestNumbers ") + value +
                       " end end"),
                  (Log{"create Numbers in Form"}))
            << value;
    }
}

// Values a control reads itself end the whole reading, unlike conversions, which are skipped. Each
// broken record sits between Caption = 'before' and a later label.
TEST(DialogReader, BrokenValuesThatAControlReadsItselfEndTheReading) {
    struct Case {
        const char* name;
        const char* record;
        const char* error;
    } cases[] = {
        {"an item list with a number", "object M: TTestMemo Items.Strings = ('a' 5) end",
         "Error reading M.Items.Strings: an item of the list is not a text"},
        {"an item list that is no list", "object M: TTestMemo Lines.Strings = 'a' end",
         "Error reading M.Lines.Strings: the value is not a list of texts"},
        {"an item list with a nested list", "object M: TTestMemo Lines.Strings = (()) end",
         "Error reading M.Lines.Strings: an item of the list is not a text"},
        {"a picture that is a text", "object I: TTestImage Picture.Data = 'x' end",
         "Error reading I.Picture.Data: the picture is not binary data"},
        {"a picture without its class name", "object I: TTestImage Picture.Data = {} end",
         "Error reading I.Picture.Data: the picture's class name is missing"},
        {"a bitmap longer than its value", "object I: TTestImage Picture.Data = {07 54 42 69 74 6D 61 70 FF 00 00 00 42 4D} end",
         "Error reading I.Picture.Data: the picture's length goes beyond the end of the data"},
        {"a bitmap that is no bitmap", "object I: TTestImage Picture.Data = {07 54 42 69 74 6D 61 70 02 00 00 00 58 58} end",
         "Error reading I.Picture.Data: not a bitmap file"},
        {"binary data that is a number", "object N: TTestNumbers Data = 5 end",
         "Error reading N.Data: the value is not binary data"},
    };
    for (const Case& c : cases) {
        // Later comes after the broken record, so it must be missing from the log.
        const Log log = Read(std::string("object Form1: TTestForm Caption = 'before' ") + c.record +
                             " object Later: TTestLabel end end");
        ASSERT_FALSE(log.empty());
        // The error text names the component and the property reached when the reading stopped.
        EXPECT_EQ(log.back(), std::string("error: ") + c.error) << c.name;
        // Nothing after the broken value was read.
        EXPECT_EQ(std::count(log.begin(), log.end(), "create Later in Form"), 0) << c.name;
    }
}

// Pictures of classes the reader does not decode are still logged, with a size of 0x0, and the
// reading goes on.
TEST(DialogReader, PicturesOfOtherClassesStayEmpty) {
    struct Case {
        const char* data;
        const char* expected;
    } cases[] = {
        // TGIFImage: a class of its own that is not read.
        {"{09 54 47 49 46 49 6D 61 67 65 47 49 46 38 39 61}", "I.Picture.Data=picture TGIFImage 0x0"},
        // TMetafile whose length counts only itself, or less: no picture.
        {"{09 54 4D 65 74 61 66 69 6C 65 04 00 00 00}", "I.Picture.Data=picture TMetafile 0x0"},
        {"{09 54 4D 65 74 61 66 69 6C 65 00 00 00 00}", "I.Picture.Data=picture TMetafile 0x0"},
        {"{09 54 4D 65 74 61 66 69 6C 65 03 00 00 00 AA}", "I.Picture.Data=picture TMetafile 0x0"},
        // A bitmap of length 0: an empty bitmap.
        {"{07 54 42 69 74 6D 61 70 00 00 00 00}", "I.Picture.Data=picture TBitmap 0x0"},
    };
    // Each case expects exactly the creation and one picture line, with no error.
    for (const Case& c : cases) {
        const Log log = Read(std::string("object F: TTestForm object I: TTestImage Picture.Data = ") +
                             c.data + " end end");
        EXPECT_EQ(log, (Log{"create I in Form", c.expected})) << c.data;
    }
    // A metafile length below 4 that would underflow if subtracted first: negative is an error.
    EXPECT_EQ(Read("object F: TTestForm object I: TTestImage Picture.Data = "
                   "{09 54 4D 65 74 61 66 69 6C 65 FF FF FF FF} end end")
                  .back(),
              "error: Error reading I.Picture.Data: the metafile's length is missing or negative");
}

// References are collected while reading and set after the whole file, in the order they were
// read. That lets ActiveControl name Later, which is defined below it. Hidden was inside a skipped
// unknown class, so Pointing's FocusControl is never set. A reference to Form1 is logged as
// "Form".
TEST(DialogReader, ForwardAndBackwardReferencesResolveAfterTheFile) {
    const Log log = Read(R"(
object Form1: TTestForm
  ActiveControl = Later
  object Pages: TTestPageControl
    ActivePage = Sheet2
    object Sheet1: TTestTabSheet
    end
    object Sheet2: TTestTabSheet
    end
  end
  object Later: TTestLabel
    FocusControl = Form1
  end
  object Skipped: TNoSuchControl
    object Hidden: TTestLabel
    end
  end
  object Pointing: TTestLabel
    FocusControl = Hidden
  end
end)");
    EXPECT_EQ(log, (Log{"create Pages in Form", "create Sheet1 in Pages", "create Sheet2 in Pages",
                        "create Later in Form", "create Pointing in Form",
                        "Form.ActiveControl=Later", "Pages.ActivePage=Sheet2",
                        "Later.FocusControl=Form"}));
}

TEST(DialogReader, StreamErrorsNameTheComponentReached) {
    // Truncating right after the first character of "abc" leaves the caption's text shorter than
    // the file announces.
    std::string file = Compile("object Form1: TTestForm object Label1: TTestLabel Caption = 'abc' end end");
    // Cut inside the caption of Label1.
    file.resize(file.find("abc") + 1);
    TestDialog dialog;
    // The error names Label1.Caption, the component and property being read when the data ran out.
    EXPECT_EQ(ReadInto(dialog, file), "Error reading Label1.Caption: unexpected end of data");
}

// A file that cannot be opened throws DialogReadError. Only the start of the message, with the
// quoted path, is compared.
TEST(DialogReader, MissingFileGivesTheFileError) {
    TestDialog dialog;
    try {
        ReadDialogFile("no-such-folder/no-such-dialog.dfm", *dialog.form, TestClasses(dialog), {});
        FAIL() << "no error";
    } catch (const DialogReadError& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with(
            "Cannot open file \"no-such-folder/no-such-dialog.dfm\". "))
            << error.what();
    }
}

// Writes the compiled bytes to a file in the working directory, reads it back through
// ReadDialogFile, then deletes it.
TEST(DialogReader, ReadsAFileFromDisk) {
    const std::string path = "dialog_reader_test.dfm";
    const std::string bytes = Compile("object Form1: TTestForm Caption = 'from disk' end");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    TestDialog dialog;
    ReadDialogFile(path, *dialog.form, TestClasses(dialog), {});
    EXPECT_EQ(dialog.log, (Log{"Form.Caption=from disk"}));
    std::remove(path.c_str());
}

// A test conversion stands in for the platform's. It logs only the count of UTF-16 units, showing
// which texts pass through it.
TEST(DialogReader, WideTextsGoThroughThePlatformConversion) {
    TestDialog dialog;
    DialogTextConversion conversion;
    conversion.wide_to_text = [](std::u16string_view wide) {
        return "[" + std::to_string(wide.size()) + " units]";
    };
    // wide('ab') is 2 units. The four UTF-8 bytes form one character outside the BMP, which is a
    // surrogate pair of 2 units. The plain 'plain' is not converted and is logged unchanged.
    const std::string bytes = Compile(
        "object F: TTestForm Caption = wide('ab') object L: TTestLabel Caption = utf8(#240#159#152#128) "
        "Hint = 'plain' end end");
    ReadDialogBytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                    *dialog.form, TestClasses(dialog), conversion);
    // The UTF-8 text of one character outside the BMP is two UTF-16 units.
    EXPECT_EQ(dialog.log, (Log{"Form.Caption=[2 units]", "create L in Form",
                               "L.Caption=[2 units]", "L.Hint=plain"}));
}

}  // namespace
