// Pictures of dialog files through GDI: enhanced and Windows metafiles made with GDI, stored
// as "Picture.Data" and played back into bitmaps; raster pictures as DIB sections; the code
// page conversion of wide texts.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "locale_text.h"
#include "picture.h"
#include "picture_bitmap.h"

namespace {

// Writes the value least significant byte first, as the picture data expects; for example
// 0x9AC6CDD7 gives the bytes D7 CD C6 9A.
std::string Le32(std::uint32_t value) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// Wraps the metafile in "Picture.Data" form: a length-prefixed class name, then a 32-bit size that
// counts the metafile plus 4 bytes, then the metafile itself.
PictureDecode DecodeMetafileData(const std::string& metafile) {
    const std::string data = std::string("\x09TMetafile", 10) +
                             Le32(static_cast<std::uint32_t>(metafile.size() + 4)) + metafile;
    return DecodePictureData({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()});
}

void FillWithColour(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// Returns the centre pixel without its top byte; for 40 x 20 that is index 10 * 40 + 20 = 420. The
// pixel words hold red in bits 16-23, so red reads 0xFF0000 and blue 0x0000FF, unlike a COLORREF.
// An empty result gives 0 after the size check has failed.
std::uint32_t CentrePixel(const PictureBitmap& bitmap, int width, int height) {
    const std::vector<std::uint32_t> pixels = PictureBitmapPixels(bitmap.get());
    EXPECT_EQ(pixels.size(), static_cast<std::size_t>(width * height));
    if (pixels.empty()) return 0;
    return pixels[static_cast<std::size_t>(height / 2 * width + width / 2)] & 0xFFFFFF;
}

TEST(PictureBitmap, EnhancedMetafileMadeWithGdiPlaysBack) {
    // A 2 x 1 cm metafile filled red.
    const RECT frame{0, 0, 2000, 1000};
    HDC recorder = CreateEnhMetaFileA(nullptr, nullptr, &frame, nullptr);
    ASSERT_NE(recorder, nullptr);
    FillWithColour(recorder, RECT{0, 0, 200, 100}, RGB(255, 0, 0));
    HENHMETAFILE metafile = CloseEnhMetaFile(recorder);
    ASSERT_NE(metafile, nullptr);
    // The first call with no buffer only returns the size; the second copies that many bytes.
    const UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
    std::string bytes(size, '\0');
    GetEnhMetaFileBits(metafile, size, reinterpret_cast<BYTE*>(bytes.data()));
    DeleteEnhMetaFile(metafile);

    const PictureDecode decode = DecodeMetafileData(bytes);
    ASSERT_TRUE(decode.ok()) << decode.error;
    EXPECT_EQ(decode.picture.format, PictureFormat::EnhancedMetafile);
    EXPECT_GT(decode.picture.width, 0);
    const PictureBitmap bitmap = CreatePictureBitmap(decode.picture, 40, 20);
    ASSERT_NE(bitmap.get(), nullptr);
    EXPECT_EQ(CentrePixel(bitmap, 40, 20), 0xFF0000u);
}

TEST(PictureBitmap, PlaceableWindowsMetafileMadeWithGdiPlaysBack) {
    HDC recorder = CreateMetaFileA(nullptr);
    ASSERT_NE(recorder, nullptr);
    SetWindowExtEx(recorder, 100, 50, nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ previous = SelectObject(recorder, brush);
    // The rectangle reaches one unit past the 100 x 50 window on every side, so its fill and
    // border together cover the whole picture.
    Rectangle(recorder, -1, -1, 101, 51);
    SelectObject(recorder, previous);
    DeleteObject(brush);
    HMETAFILE metafile = CloseMetaFile(recorder);
    ASSERT_NE(metafile, nullptr);
    const UINT size = GetMetaFileBitsEx(metafile, 0, nullptr);
    std::string records(size, '\0');
    GetMetaFileBitsEx(metafile, size, records.data());
    DeleteMetaFile(metafile);

    // The placeable header: key, handle, box 0,0 - 100,50 in units of 1/96 inch, checksum.
    std::string header = Le32(0x9AC6CDD7) + std::string("\0\0\0\0\0\0\x64\0\x32\0\x60\0", 12) +
                         Le32(0);
    // The checksum XORs the header's ten little-endian 16-bit words (20 bytes) and is appended as
    // two more bytes, making the 22-byte placeable header.
    std::uint16_t checksum = 0;
    for (std::size_t i = 0; i < header.size(); i += 2) {
        checksum ^= static_cast<std::uint16_t>(static_cast<std::uint8_t>(header[i]) |
                                               (static_cast<std::uint8_t>(header[i + 1]) << 8));
    }
    header += static_cast<char>(checksum & 0xFF);
    header += static_cast<char>(checksum >> 8);

    const PictureDecode decode = DecodeMetafileData(header + records);
    ASSERT_TRUE(decode.ok()) << decode.error;
    EXPECT_EQ(decode.picture.format, PictureFormat::WindowsMetafile);
    EXPECT_EQ(decode.picture.width, 100);
    EXPECT_EQ(decode.picture.height, 50);
    // With no size given the bitmap takes the picture's own 100 x 50, which CentrePixel checks
    // against.
    const PictureBitmap bitmap = CreatePictureBitmap(decode.picture);
    ASSERT_NE(bitmap.get(), nullptr);
    EXPECT_EQ(CentrePixel(bitmap, 100, 50), 0x0000FFu);
}

TEST(PictureBitmap, RasterPicturesBecomeDibSectionsOfTheirPixels) {
    Picture picture;
    picture.format = PictureFormat::Png;
    picture.width = 2;
    picture.height = 2;
    picture.pixels = {0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFFFFFFFF};
    // The requested 50 x 50 does not rescale a raster picture: the bitmap keeps its 2 x 2 pixels,
    // alpha bytes included.
    const PictureBitmap bitmap = CreatePictureBitmap(picture, 50, 50);
    ASSERT_NE(bitmap.get(), nullptr);
    EXPECT_EQ(PictureBitmapPixels(bitmap.get()), picture.pixels);
    EXPECT_EQ(CreatePictureBitmap(Picture{}).get(), nullptr);
    Picture sizeless;
    sizeless.format = PictureFormat::WindowsMetafile;
    sizeless.metafile = std::string("\x01\0\x09\0\0\x03", 6) + std::string(12, '\0');
    // A metafile whose bytes give no size yields no bitmap, as does the empty picture above.
    EXPECT_EQ(CreatePictureBitmap(sizeless).get(), nullptr);
}

TEST(LocaleText, WideTextsBecomeTheAnsiCodePage) {
    // The expected bytes hold only for code page 1252, where U+20AC maps to 0x80 and U+4E2D has no
    // mapping, so it becomes "?".
    ASSERT_EQ(GetACP(), 1252u);
    EXPECT_EQ(Utf16ToAnsi(u"caf\u00E9 \u20AC"), "caf\xE9 \x80");
    EXPECT_EQ(Utf16ToAnsi(u"\u4E2D"), "?");
    EXPECT_EQ(Utf16ToAnsi(u""), "");
}

}  // namespace
