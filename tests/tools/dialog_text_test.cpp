// The dialog text form: compiling, listing back, pictures from files and damaged fixtures.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "dialog_stream.h"
#include "dialog_text.h"

namespace {

// Views the string's own storage as unsigned bytes without copying, so the view is only usable
// while that string lives; each call here passes it on within the same expression or from a named
// local.
std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A failed compilation records a test failure showing the first compiler error, but the function
// still returns whatever bytes were produced. The calling test therefore goes on, and its own
// checks report as well.
std::string Compile(const std::string& text, const qordialog::FileReader& files = {}) {
    const qordialog::Compiled compiled = qordialog::CompileDialogText(text, files);
    EXPECT_TRUE(compiled.ok()) << (compiled.errors.empty() ? "" : compiled.errors.front());
    return compiled.bytes;
}

// Gives an empty string when the text compiled without errors, so a table case that unexpectedly
// compiles shows up as a mismatch against its expected message.
std::string FirstError(const std::string& text) {
    const qordialog::Compiled compiled = qordialog::CompileDialogText(text);
    return compiled.errors.empty() ? "" : compiled.errors.front();
}

TEST(DialogText, CompilesTheHeaderAndARecord) {
    const std::string bytes = Compile("object Form1: TForm1\n  Caption = 'Hi'\nend\n");
    // The expected stream is the signature, then each name behind its length byte (6 for TForm1, 5
    // for Form1, 7 for Caption), then a value byte and length 2 before Hi, then two zero bytes
    // that close the record. The literal is split so that a hex escape does not swallow the letter
    // after it.
    const std::string stream = "TPF0\x06TForm1\x05" "Form1\x07" "Caption\x06\x02Hi" + std::string("\0\0", 2);
    // The header holds the class name upper-cased and zero-terminated, and ends in a four-byte
    // length of the stream. That length is written as its low byte and three zero bytes, which
    // holds because this stream is 31 bytes long.
    EXPECT_EQ(bytes, std::string("\xFF\x0A\x00TFORM1\x00\x30\x10", 12) +
                         std::string(1, static_cast<char>(stream.size())) + std::string(3, '\0') +
                         stream);
}

// Each directive compiles without error but changes one header field. The reader must reject the
// first three files and accept the fourth, even though its stream size of 7 does not match the
// stream.
TEST(DialogText, DirectivesMakeDamagedHeaders) {
    const std::string body = " object F: TF end";
    struct Case {
        const char* directives;
        const char* parse_error;
    } cases[] = {
        {"@no-header", "Invalid stream format"},
        {"@resource-type 11", "Invalid stream format"},
        {"@signature 'TPF1'", "Invalid stream format"},
        {"@resource-name 'ANY NAME' @memory-flags 0 @stream-size 7", ""},
    };
    for (const Case& c : cases) {
        // The body starts with a space, so it can be appended directly to each directive.
        const std::string bytes = Compile(c.directives + body);
        EXPECT_EQ(ParseDialogFile(Bytes(bytes)).error, c.parse_error) << c.directives;
    }
    // Without a header the output begins with the stream itself: TPF0 and the length-prefixed
    // class name.
    EXPECT_TRUE(Compile("@no-header" + body).starts_with("TPF0\x02TF"));
}

// raw(16) as a value and a raw line inside the record both write their hexadecimal bytes unchanged
// where they stand. That gives 0x16 after the property name A, then 01 42 09 where the next
// property would start, then the two closing zero bytes.
TEST(DialogText, RawBytesGoWhereTheyAreWritten) {
    const std::string bytes = Compile(
        "@no-header object F: TF\n  A = raw(16)\n  raw 01 42 09\nend");
    // The F of the record name is written as \x46 because a literal F would be read as part of the
    // preceding hex escape.
    EXPECT_EQ(bytes, std::string("TPF0\x02TF\x01\x46\x01" "A\x16\x01\x42\x09\x00\x00", 17));
}

TEST(DialogText, MistakesAreReportedWithTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"object F: TF\n  Caption = 'open\nend", "line 2: a text is not closed"},
        {"@unknown\nobject F: TF end", "line 1: unknown directive @unknown"},
        {"object F: TF\n object C: TC end\n Caption = 'late'\nend",
         "line 3: a property after a child record"},
        {"object F: TF\n Tag = int8(300)\nend", "line 2: integer out of range for its width"},
        {"object F: TF\n Data = {0G}\nend", "line 2: not a hexadecimal digit: 'G'"},
        {"object F: TF\n Data = {012}\nend", "line 2: an odd number of hexadecimal digits"},
        {"object F: TF\n Caption = 'x'\n", "line 3: unexpected the end of the text"},
        {"object F: TF end\nobject G: TG end", "line 2: text after the last end"},
        {"object F: TF\n A = shape(1)\nend", "line 2: unknown value form shape(...)"},
        {"object F: TF\n A = #300\nend", "line 2: #300 is not a byte"},
        {"object F: TF\n A = currency(1.23456)\nend", "line 2: currency has at most four decimals"},
        {"object F: TF\n A = picture(TBitmap, 'a.bmp')\nend",
         "line 2: picture files cannot be read here"},
        {"object F: TF\n A = (1\n null)\nend", "line 3: null would end the list; write raw(00) for that"},
        {"thing F: TF end", "line 1: expected object, inherited or inline instead of 'thing'"},
    };
    // Only the first error of each text is compared, and it carries the line where the text went
    // wrong.
    for (const Case& c : cases) EXPECT_EQ(FirstError(c.text), c.error) << c.text;
}

TEST(DialogText, PicturesAreStoredAsTheirClassStoresThem) {
    const std::map<std::string, std::string> files = {{"p.bin", "PICT"}};
    // Unknown names give no contents, which the compiler reports as an unreadable picture file, as
    // the last check of this test shows.
    const qordialog::FileReader reader = [&files](const std::string& name) -> std::optional<std::string> {
        const auto found = files.find(name);
        if (found == files.end()) return std::nullopt;
        return found->second;
    };
    struct Case {
        const char* klass;
        std::string data;
    } cases[] = {
        {"TBitmap", std::string("\x07TBitmap\x04\x00\x00\x00PICT", 16)},
        {"TJPEGImage", std::string("\x0ATJPEGImage\x04\x00\x00\x00PICT", 19)},
        {"TMetafile", std::string("\x09TMetafile\x08\x00\x00\x00PICT", 18)},
        {"TPNGImage", std::string("\x09TPNGImage", 10) + "PICT"},
        {"TIcon", std::string("\x05TIcon", 6) + "PICT"},
        {"TGIFImage", std::string("\x09TGIFImage", 10) + "PICT"},
    };
    // For TBitmap and TJPEGImage the class name is followed by the file's four-byte length (4) and
    // then its bytes. For TMetafile it is followed by the four-byte value 8 and the bytes. For the
    // other three classes the bytes follow the name directly.
    for (const Case& c : cases) {
        const std::string bytes =
            Compile(std::string("object F: TF Picture.Data = picture(") + c.klass + ", 'p.bin') end", reader);
        const DialogParse parse = ParseDialogFile(Bytes(bytes));
        ASSERT_TRUE(parse.ok()) << parse.error;
        // The first property's value text holds the stored picture data, compared byte for byte.
        EXPECT_EQ(parse.file.root.properties.at(0).value.text, c.data) << c.klass;
    }
    // A missing file gives an error naming the file and the line of the picture value.
    EXPECT_EQ(qordialog::CompileDialogText("object F: TF P = picture(TBitmap, 'none.bmp') end", reader)
                  .errors.at(0),
              "line 1: cannot read the picture file none.bmp");
}

TEST(DialogText, ListingCompilesBackToTheSameBytes) {
    // The first text packs many value forms into one record, with child records written as
    // inherited and inline. The second sets header fields by directives, including a stream size
    // of 3 that cannot match a stream of at least four bytes. The listing therefore has to carry
    // those directives for the bytes to compare equal.
    const char* texts[] = {
        R"(object Form1: TForm1
  A = (1 int16(2) int32(3) int64(4) 5000000000 -129 40000)
  B = 1.5
  C = extended80(01 00 00 00 00 00 00 C0 FF 3F)
  D = 'It''s'#13#10 + 'more'
  E = long('short but long')
  F = wide('caf'#233' '#8364)
  G = utf8('x'#255)
  H = ident('two words')
  I = [a, b]
  J = <
    item
      K = True
    end
    item int16(7)
      K = False
    end>
  L = {00 FF}
  M = nil
  N = null
  O = single(0.1)
  P = double(-0.0)
  Q = date(nan)
  R = currency(-922337203685477.5808)
  S = ident('True')
  inherited Inner: TPanel [int8(2)]
  end
  inline Other: TFrame
    Items.Strings = ()
  end
end
)",
        "@resource-name x @memory-flags 0 @stream-size 3 object : TEmpty end",
    };
    for (const char* text : texts) {
        const std::string bytes = Compile(text);
        const qordialog::Listed listed = qordialog::ListDialogFile(Bytes(bytes));
        ASSERT_TRUE(listed.ok()) << listed.error;
        // Compiling the listing must give back the very same bytes, header included.
        EXPECT_EQ(Compile(listed.text), bytes) << listed.text;
        // Listing is stable: the listing of the recompiled file is the same text.
        EXPECT_EQ(qordialog::ListDialogFile(Bytes(Compile(listed.text))).text, listed.text);
    }
}

// For bytes that are not a dialog, the listing passes on the reader's own error.
TEST(DialogText, ListingAFileThatIsNoDialogGivesTheReadersError) {
    EXPECT_EQ(qordialog::ListDialogFile(Bytes("not a dialog")).error, "Invalid stream format");
}

}  // namespace
