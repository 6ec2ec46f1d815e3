// Pictures of dialog files: BMP, ICO, PNG and JPEG files made by ImageMagick decoded to
// pixels, pictures in a page compiled by the text-form tool, and damaged or oversized
// pictures refused before any pixel memory is allocated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "dialog_text.h"
#include "picture.h"
#include "test_controls.h"

namespace {

// Folder of the test pictures. File names are appended to it directly, so it must end with a
// separator.
const std::string kPictures = QOR_TEST_PICTURES_DIR;

// Reads a picture file whole, in binary. A file that will not open is reported as a test failure
// and gives an empty string.
std::string ReadPicture(const std::string& name) {
    std::ifstream file(kPictures + name, std::ios::binary);
    EXPECT_TRUE(file.good()) << kPictures + name;
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Views the bytes of a string as unsigned bytes without copying, so the span is valid only while
// the string lives.
std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Little-endian 32-bit value, lowest byte first: 54 gives the bytes 54, 0, 0, 0.
std::string Le32(std::uint32_t value) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// "Picture.Data" as a picture class stores its file.
std::string PictureData(const std::string& klass, const std::string& file) {
    // The class name goes first, with its length in one byte, e.g. 7 then TBitmap. Bitmaps and
    // JPEG images then give the file's length as a little-endian 32-bit value, metafiles give that
    // length plus 4, and other classes give no length at all.
    std::string data = static_cast<char>(klass.size()) + klass;
    if (klass == "TBitmap" || klass == "TJPEGImage") data += Le32(static_cast<std::uint32_t>(file.size()));
    if (klass == "TMetafile") data += Le32(static_cast<std::uint32_t>(file.size() + 4));
    return data + file;
}

// Wraps a file as its class stores it and decodes the result. The temporary buffer lives until the
// decode returns.
PictureDecode Decode(const std::string& klass, const std::string& file) {
    return DecodePictureData(Bytes(PictureData(klass, file)));
}

// The 4x2 picture of make-pictures.sh.
const std::vector<std::uint32_t> kBase = {
    0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
    0xFF000000, 0xFFFFFF00, 0xFF808080, 0xFF102030,
};

// A half-transparent blue pixel as a PNG encoder rounds 0.5.
bool HalfBlue(std::uint32_t pixel) {
    // Pixels are 0xAARRGGBB. The colour must be pure blue, and the alpha either 0x7F or 0x80,
    // since half of 255 is 127.5.
    return (pixel & 0xFFFFFF) == 0x0000FF && ((pixel >> 24) == 0x7F || (pixel >> 24) == 0x80);
}

// The 24-bit, palette and run-length encoded bitmaps must all decode to the same 4x2 pixels, in
// the order of kBase.
TEST(Pictures, BitmapsOfEveryLayoutGiveTheSamePixels) {
    for (const char* name : {"rgb24.bmp", "palette.bmp", "rle8.bmp"}) {
        const PictureDecode decode = Decode("TBitmap", ReadPicture(name));
        ASSERT_TRUE(decode.ok()) << name << ": " << decode.error;
        EXPECT_EQ(decode.picture.format, PictureFormat::Bitmap);
        EXPECT_EQ(decode.picture.width, 4);
        EXPECT_EQ(decode.picture.height, 2);
        EXPECT_EQ(decode.picture.pixels, kBase) << name;
    }
    // The one-bit bitmap has only black and white, so its expected pixels are written out apart
    // from kBase.
    const PictureDecode mono = Decode("TBitmap", ReadPicture("mono.bmp"));
    ASSERT_TRUE(mono.ok()) << mono.error;
    EXPECT_EQ(mono.picture.pixels, (std::vector<std::uint32_t>{
                                       0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                       0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000}));
}

TEST(Pictures, AlphaOfPngBitmapAndIcon) {
    struct Case {
        const char* klass;
        const char* file;
        PictureFormat format;
    } cases[] = {
        {"TPNGImage", "rgba.png", PictureFormat::Png},
        {"TBitmap", "rgba32.bmp", PictureFormat::Bitmap},
        {"TIcon", "icon.ico", PictureFormat::Icon},
    };
    // The first seven pixels are opaque and must match kBase exactly. The last is the
    // half-transparent blue, whose alpha may be rounded either way.
    for (const Case& c : cases) {
        const PictureDecode decode = Decode(c.klass, ReadPicture(c.file));
        ASSERT_TRUE(decode.ok()) << c.file << ": " << decode.error;
        EXPECT_EQ(decode.picture.format, c.format) << c.file;
        ASSERT_EQ(decode.picture.pixels.size(), 8u) << c.file;
        for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(decode.picture.pixels[i], kBase[i]) << c.file << " " << i;
        EXPECT_TRUE(HalfBlue(decode.picture.pixels[7])) << c.file << std::hex << " " << decode.picture.pixels[7];
    }
}

TEST(Pictures, IconsChooseTheLargestImageAndReadEmbeddedPng) {
    // The decoder picks the 256 x 128 image. Its first pixel is the opaque red of kBase and its
    // last is the half-transparent blue.
    const PictureDecode large = Decode("TIcon", ReadPicture("icon256.ico"));
    ASSERT_TRUE(large.ok()) << large.error;
    EXPECT_EQ(large.picture.width, 256);
    EXPECT_EQ(large.picture.height, 128);
    EXPECT_EQ(large.picture.pixels.front(), 0xFFFF0000u);
    EXPECT_TRUE(HalfBlue(large.picture.pixels.back()));

    // A directory of two entries: a 1x1 bitmap entry and a PNG entry; the PNG is larger.
    const std::string png = ReadPicture("rgba.png");
    // The 1x1 entry's image: a 40-byte header, made of 16 given bytes padded with zeros, then
    // eight more bytes of image data.
    const std::string tiny_dib = std::string("\x28\0\0\0\x01\0\0\0\x02\0\0\0\x01\0\x20\0", 16) +
                                 std::string(24, '\0') + std::string("\x10\x20\x30\xFF", 4) +
                                 std::string(4, '\0');
    // The icon directory's six-byte header is followed by one 16-byte entry per image. Each entry
    // ends with its image's size and offset as little-endian values.
    std::string ico = std::string("\0\0\x01\0\x02\0", 6);
    // The first image starts right after the header and both entries, at 6 + 32 = 38.
    ico += std::string("\x01\x01\0\0\x01\0\x20\0", 8) + Le32(static_cast<std::uint32_t>(tiny_dib.size())) +
           Le32(6 + 32);
    // The PNG entry's offset puts it right after the tiny bitmap, and its size is the whole PNG
    // file.
    ico += std::string("\x04\x02\0\0\x01\0\x20\0", 8) + Le32(static_cast<std::uint32_t>(png.size())) +
           Le32(static_cast<std::uint32_t>(6 + 32 + tiny_dib.size()));
    ico += tiny_dib + png;
    const PictureDecode decode = Decode("TIcon", ico);
    ASSERT_TRUE(decode.ok()) << decode.error;
    EXPECT_EQ(decode.picture.format, PictureFormat::Icon);
    // Width 4 shows the PNG entry was chosen, as it is larger than the 1x1 entry.
    EXPECT_EQ(decode.picture.width, 4);
    EXPECT_EQ(decode.picture.pixels.front(), 0xFFFF0000u);
}

TEST(Pictures, JpegPixels) {
    // A solid-colour JPEG. Lossy coding moves each channel, so each pixel may differ by up to 6
    // from 0x33, 0x66 and 0xCC, but it must stay opaque.
    const PictureDecode colour = Decode("TJPEGImage", ReadPicture("solid.jpg"));
    ASSERT_TRUE(colour.ok()) << colour.error;
    EXPECT_EQ(colour.picture.format, PictureFormat::Jpeg);
    EXPECT_EQ(colour.picture.width, 16);
    EXPECT_EQ(colour.picture.height, 16);
    for (const std::uint32_t pixel : colour.picture.pixels) {
        const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
        ASSERT_TRUE(std::abs(r - 0x33) <= 6 && std::abs(g - 0x66) <= 6 && std::abs(b - 0xCC) <= 6 &&
                    (pixel >> 24) == 0xFF)
            << std::hex << pixel;
    }
    // A grey JPEG must come out with red, green and blue equal in every pixel.
    const PictureDecode gray = Decode("TJPEGImage", ReadPicture("gray.jpg"));
    ASSERT_TRUE(gray.ok()) << gray.error;
    for (const std::uint32_t pixel : gray.picture.pixels) {
        ASSERT_EQ((pixel >> 16) & 0xFF, pixel & 0xFF);
        ASSERT_EQ((pixel >> 8) & 0xFF, pixel & 0xFF);
    }
}

// CRC-32 of PNG chunks, to make a PNG header that libpng accepts.
std::uint32_t Crc32(const std::string& bytes) {
    // CRC-32 over the given bytes, bit by bit. The mask 0u - (crc & 1) is all ones when the low
    // bit is set, so the polynomial is XORed in only then, and the result is inverted at the end.
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Big-endian 32-bit value, as PNG stores lengths, sizes and CRCs: 13 gives the bytes 0, 0, 0, 13.
std::string Be32(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

TEST(Pictures, OversizedPicturesAreRefusedBeforeAllocation) {
    // PNG: a valid header of 20000 x 20000 pixels (1.6 GB of pixels), an empty data chunk.
    const std::string ihdr = "IHDR" + Be32(20000) + Be32(20000) + std::string("\x08\x06\0\0\0", 5);
    // Each chunk is its length, then its type and data, then the CRC over type and data. The IDAT
    // chunk is empty, so the decoder must fail on the size in IHDR before it reaches any pixels.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + ihdr +
                            Be32(Crc32(ihdr)) + Be32(0) + "IDAT" + Be32(Crc32("IDAT")) + Be32(0) +
                            "IEND" + Be32(Crc32("IEND"));
    EXPECT_EQ(Decode("TPNGImage", png).error, "PNG: bad picture size");

    // JPEG: the frame header of a real file patched to 60000 x 60000.
    std::string jpeg = ReadPicture("solid.jpg");
    // The frame header starts with the marker FF C0, then two bytes of length and one of
    // precision, so height and width begin five bytes in. Both become 0xEA60, which is 60000.
    const std::size_t frame = jpeg.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    jpeg.replace(frame + 5, 4, std::string("\xEA\x60\xEA\x60", 4));
    EXPECT_EQ(Decode("TJPEGImage", jpeg).error, "JPEG: bad picture size");

    // BMP: 100000 x 1 and 16384 x 16384 (above the pixel limit), with no pixel data.
    for (const auto& [width, height] : {std::pair{100000u, 1u}, std::pair{16384u, 16384u}}) {
        // A 54-byte file: the 14-byte file header with pixel offset 54, then a 40-byte info header
        // carrying the width and height, and nothing after it.
        std::string bmp = "BM" + Le32(54) + Le32(0) + Le32(54) + Le32(40) + Le32(width) +
                          Le32(height) + std::string("\x01\0\x18\0", 4) + std::string(24, '\0');
        // Both sizes give the same error, although 100000 x 1 holds far fewer pixels than 16384 x
        // 16384.
        EXPECT_EQ(Decode("TBitmap", bmp).error, "bad bitmap size") << width;
    }
}

TEST(Pictures, DamagedPicturesGiveErrorsNotCrashes) {
    struct Case {
        const char* klass;
        const char* file;
    } cases[] = {
        {"TBitmap", "rgb24.bmp"}, {"TBitmap", "rle8.bmp"},   {"TBitmap", "palette.bmp"},
        {"TBitmap", "rgba32.bmp"}, {"TIcon", "icon.ico"},    {"TPNGImage", "rgba.png"},
        {"TJPEGImage", "solid.jpg"},
    };
    for (const Case& c : cases) {
        const std::string file = ReadPicture(c.file);
        // Every truncation, as a copy of exactly that size (the sanitizers see any over-read).
        for (std::size_t size = 0; size < file.size(); ++size) {
            const std::string data = PictureData(c.klass, file.substr(0, size));
            const std::vector<std::uint8_t> exact(data.begin(), data.end());
            const PictureDecode decode = DecodePictureData(exact);
            // A truncated file may still decode. When it does not, no pixels may be left behind.
            if (!decode.ok()) {
                EXPECT_TRUE(decode.picture.pixels.empty()) << c.file << " " << size;
            }
        }
        // Byte flips.
        for (std::size_t at = 0; at < file.size(); ++at) {
            std::string damaged = file;
            // Each byte is flipped with 0xA5, one at a time. The result is ignored, since only a
            // crash or a sanitizer report would fail here.
            damaged[at] = static_cast<char>(damaged[at] ^ 0xA5);
            const std::string data = PictureData(c.klass, damaged);
            const std::vector<std::uint8_t> exact(data.begin(), data.end());
            (void)DecodePictureData(exact);
        }
    }
    // Files that are not pictures at all give errors prefixed with the decoder's name.
    EXPECT_EQ(Decode("TPNGImage", "not a png").error.substr(0, 5), "PNG: ");
    EXPECT_EQ(Decode("TJPEGImage", "not a jpeg").error.substr(0, 6), "JPEG: ");
    // A six-byte icon directory header with no entries after it gives this error.
    EXPECT_EQ(Decode("TIcon", std::string("\0\0\x01\0\0\0", 6)).error,
              "the icon directory is empty or cut short");
}

TEST(Pictures, MetafileHeadersGiveTheirKindAndSize) {
    // An enhanced metafile's header record: type 1, bounds 0,0 - 99,49, " EMF" at offset 40.
    std::string emf = Le32(1) + Le32(88) + Le32(0) + Le32(0) + Le32(99) + Le32(49);
    emf += std::string(16, '\0') + Le32(0x464D4520) + std::string(44, '\0');
    const PictureDecode enhanced = Decode("TMetafile", emf);
    ASSERT_TRUE(enhanced.ok()) << enhanced.error;
    EXPECT_EQ(enhanced.picture.format, PictureFormat::EnhancedMetafile);
    // The bounds are inclusive, so 0..99 gives width 100 and 0..49 gives height 50. The metafile
    // bytes are kept as they came.
    EXPECT_EQ(enhanced.picture.width, 100);
    EXPECT_EQ(enhanced.picture.height, 50);
    EXPECT_EQ(enhanced.picture.metafile, emf);
    // A placeable Windows metafile: 1440 units per inch, 0,0 - 1440,720: 96 x 48 pixels.
    const std::string standard = std::string("\x01\0\x09\0\0\x03", 6) + std::string(12, '\0');
    // At 1440 units per inch, 1440 units wide is one inch, or 96 pixels, and 720 units high is
    // half an inch, or 48 pixels.
    const std::string placeable = Le32(0x9AC6CDD7) + std::string("\0\0\0\0\0\0\xA0\x05\xD0\x02\xA0\x05", 12) +
                                  Le32(0) + std::string("\0\0", 2) + standard;
    const PictureDecode windows = Decode("TMetafile", placeable);
    ASSERT_TRUE(windows.ok()) << windows.error;
    EXPECT_EQ(windows.picture.format, PictureFormat::WindowsMetafile);
    EXPECT_EQ(windows.picture.width, 96);
    EXPECT_EQ(windows.picture.height, 48);
    // A standard metafile without the placeable header is still recognised as a Windows metafile.
    EXPECT_EQ(Decode("TMetafile", standard).picture.format, PictureFormat::WindowsMetafile);
    EXPECT_EQ(Decode("TMetafile", "neither kind of metafile").error, "not a metafile");
}

// The page of make-pictures.sh (every value type, a PNG, a JPEG, a bitmap and an icon),
// compiled in-process with its pictures read from their folder.
TEST(Pictures, PageWithPicturesCompiledFromTheTextForm) {
    // Files named by the page are read from the pictures folder. A missing one yields an empty
    // string rather than no value.
    const qordialog::FileReader files = [](const std::string& name) -> std::optional<std::string> {
        return ReadPicture(name);
    };
    const qordialog::Compiled compiled =
        qordialog::CompileDialogText(ReadPicture("page.dialog"), files);
    ASSERT_TRUE(compiled.ok()) << compiled.errors.front();
    TestDialog dialog;
    // ReadInto gives an empty string when the bytes read without error.
    ASSERT_EQ(ReadInto(dialog, compiled.bytes), "");
    const std::vector<std::string> expected = {
        "create Png in Form",  "Png.Picture.Data=picture TPNGImage 4x2",
        "create Jpeg in Form", "Jpeg.Picture.Data=picture TJPEGImage 16x16",
        "create Bmp in Form",  "Bmp.Picture.Data=picture TBitmap 4x2",
        "create Ico in Form",  "Ico.Picture.Data=picture TIcon 4x2"};
    // The picture lines may follow other log lines. So the search starts at the first expected
    // line, and the next eight lines must match in order from there.
    const auto first = std::find(dialog.log.begin(), dialog.log.end(), expected.front());
    ASSERT_NE(first, dialog.log.end());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), first));
}

// The page that the command-line tool compiled (a test before this one), read from disk.
TEST(Pictures, PageCompiledByTheCommandLineTool) {
    TestDialog dialog;
    ReadDialogFile(kPictures + "page.dfm", *dialog.form, TestClasses(dialog), {});
    ASSERT_NE(dialog.Find("Png"), nullptr);
    // The first log line is the form's caption, which has a line break in it.
    EXPECT_EQ(dialog.log.front(), "Form.Caption=Pictures\r\npage");
    const std::vector<std::string> pictures = {
        "Png.Picture.Data=picture TPNGImage 4x2", "Jpeg.Picture.Data=picture TJPEGImage 16x16",
        "Bmp.Picture.Data=picture TBitmap 4x2", "Ico.Picture.Data=picture TIcon 4x2"};
    for (const std::string& line : pictures) {
        // Each picture line appears once and only once in the log.
        EXPECT_EQ(std::count(dialog.log.begin(), dialog.log.end(), line), 1) << line;
    }
    // The last log line sets ActiveControl to Png.
    EXPECT_EQ(dialog.log.back(), "Form.ActiveControl=Png");
}

}  // namespace
