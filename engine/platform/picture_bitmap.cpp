/*
 * Turns a Picture into GDI objects: a raster picture is copied or alpha-blended into a 32-bit
 * top-down DIB section, and a metafile is played either into such a section or straight onto a
 * caller's device context. EnhancedMetafileOf builds a temporary enhanced metafile that
 * DrawMetafilePicture plays and then deletes, and CreatePictureBitmap draws through it.
 * PictureBitmap owns each created section, and PictureBitmapPixels reads a section's pixels back.
 */
#include "picture_bitmap.h"

#include <cstring>

namespace {

constexpr std::size_t kPlaceableHeaderSize = 22;
constexpr LONG kHundredthsOfMmPerInch = 2540;

// A 32-bit top-down DIB section; *bits points at its pixels.
HBITMAP CreateTopDownSection(int width, int height, void** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run top down, so row 0 is the top of the picture.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

// The enhanced metafile of a picture: as stored, or converted from a Windows metafile (the
// placeable header's box and units give its size in hundredths of a millimetre).
HENHMETAFILE EnhancedMetafileOf(const Picture& picture) {
    const auto* bytes = reinterpret_cast<const BYTE*>(picture.metafile.data());
    const std::size_t size = picture.metafile.size();
    // The GDI calls below take the byte count as a UINT, so larger buffers are refused.
    if (size > 0xFFFFFFFFu) return nullptr;
    if (picture.format == PictureFormat::EnhancedMetafile) {
        return SetEnhMetaFileBits(static_cast<UINT>(size), bytes);
    }
    if (picture.format != PictureFormat::WindowsMetafile) return nullptr;
    // Without a placeable header both extents stay 0 under MM_ANISOTROPIC.
    METAFILEPICT frame{MM_ANISOTROPIC, 0, 0, nullptr};
    std::size_t skip = 0;
    // The placeable header is recognised only by its four signature bytes and when all 22 of its
    // bytes are present.
    if (size >= kPlaceableHeaderSize && bytes[0] == 0xD7 && bytes[1] == 0xCD && bytes[2] == 0xC6 &&
        bytes[3] == 0x9A) {
        skip = kPlaceableHeaderSize;
        // Reads a signed little-endian 16-bit value, so coordinates left of or above the origin
        // keep their sign.
        const auto word = [bytes](std::size_t at) {
            return static_cast<LONG>(static_cast<std::int16_t>(bytes[at] | (bytes[at + 1] << 8)));
        };
        // The units per inch are read unsigned, and a value of 0 leaves both extents at 0.
        const LONG inch = static_cast<LONG>(bytes[14] | (bytes[15] << 8));
        if (inch > 0) {
            // With word(6) = 0, word(10) = 1440 and 1440 units per inch, the width is 1440 * 2540
            // / 1440 = 2540, one inch.
            frame.xExt = (word(10) - word(6)) * kHundredthsOfMmPerInch / inch;
            frame.yExt = (word(12) - word(8)) * kHundredthsOfMmPerInch / inch;
        }
    }
    // The header is not part of the metafile records, so only the bytes after it are passed on.
    return SetWinMetaFileBits(static_cast<UINT>(size - skip), bytes + skip, nullptr, &frame);
}

}  // namespace

PictureBitmap& PictureBitmap::operator=(PictureBitmap&& other) noexcept {
    if (this != &other) {
        // The bitmap already held is deleted before the other's is taken over.
        if (bitmap_ != nullptr) DeleteObject(bitmap_);
        bitmap_ = other.release();
    }
    return *this;
}

PictureBitmap::~PictureBitmap() {
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
}

HBITMAP PictureBitmap::release() {
    HBITMAP bitmap = bitmap_;
    bitmap_ = nullptr;
    return bitmap;
}

bool DrawMetafilePicture(HDC dc, const Picture& picture, const RECT& rect) {
    HENHMETAFILE metafile = EnhancedMetafileOf(picture);
    if (metafile == nullptr) return false;
    const BOOL played = PlayEnhMetaFile(dc, metafile, &rect);
    DeleteEnhMetaFile(metafile);
    return played != FALSE;
}

PictureBitmap CreatePictureBitmap(const Picture& picture, int width, int height) {
    // A raster picture keeps its own size, while a metafile uses the requested size unless either
    // side is 0 or less.
    const bool raster = !picture.pixels.empty();
    if (raster) {
        width = picture.width;
        height = picture.height;
    } else if (width <= 0 || height <= 0) {
        width = picture.width;
        height = picture.height;
    }
    if (picture.empty() || !PictureSizeAllowed(width, height)) return {};
    void* bits = nullptr;
    PictureBitmap bitmap(CreateTopDownSection(width, height, &bits));
    if (bitmap.get() == nullptr || bits == nullptr) return {};
    // Four bytes per pixel, so 100 x 50 gives 20000 bytes.
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (raster) {
        std::memcpy(bits, picture.pixels.data(), bytes);
        return bitmap;
    }
    // Every byte is set to 0xFF, so the metafile is drawn over white.
    std::memset(bits, 0xFF, bytes);
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) return {};
    HGDIOBJ previous = SelectObject(dc, bitmap.get());
    const RECT rect{0, 0, width, height};
    const bool drawn = DrawMetafilePicture(dc, picture, rect);
    // Drawing is flushed before the bitmap is deselected, so the section's bits hold every stroke.
    GdiFlush();
    SelectObject(dc, previous);
    DeleteDC(dc);
    if (!drawn) return {};
    return bitmap;
}

std::vector<std::uint32_t> PictureBitmapPixels(HBITMAP bitmap) {
    DIBSECTION section{};
    if (GetObjectA(bitmap, sizeof section, &section) != sizeof section ||
        section.dsBm.bmBits == nullptr || section.dsBm.bmBitsPixel != 32) {
        return {};
    }
    // Flushes pending GDI drawing before the bits are read directly.
    GdiFlush();
    const auto* bits = static_cast<const std::uint32_t*>(section.dsBm.bmBits);
    // The height is negative for top-down sections, hence its absolute value.
    return std::vector<std::uint32_t>(
        bits, bits + static_cast<std::size_t>(section.dsBm.bmWidth) *
                         static_cast<std::size_t>(std::abs(section.dsBm.bmHeight)));
}

PictureBitmap CreateBlendedBitmap(const Picture& picture, COLORREF background) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // On failure the result wraps whatever CreateDIBSection returned, possibly null.
    if (bitmap == nullptr || bits == nullptr) return PictureBitmap(bitmap);
    auto* out = static_cast<std::uint32_t*>(bits);
    const std::uint32_t back_r = GetRValue(background), back_g = GetGValue(background),
                        back_b = GetBValue(background);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const std::uint32_t p = picture.pixels[i];
        const std::uint32_t a = p >> 24;
        auto mix = [&](std::uint32_t over, std::uint32_t under) {
            // Rounded alpha blend: with a = 128, over = 255 and under = 0, (32640 + 127) / 255
            // gives 128.
            return (over * a + under * (255 - a) + 127) / 255;
        };
        // The top byte of each output pixel stays 0.
        out[i] = (mix((p >> 16) & 0xFF, back_r) << 16) | (mix((p >> 8) & 0xFF, back_g) << 8) |
                 mix(p & 0xFF, back_b);
    }
    return PictureBitmap(bitmap);
}
