#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A picture stored in a dialog file ("Picture.Data" of an image): raster pictures decoded to
// 32-bit pixels; metafiles kept as their bytes for the platform layer to play through GDI.

enum class PictureFormat {
    None,  // no picture: an empty value, a metafile of length 4 or less, an unknown class
    Bitmap,
    Jpeg,
    Png,
    Icon,
    EnhancedMetafile,
    WindowsMetafile,
};

struct Picture {
    PictureFormat format = PictureFormat::None;
    std::string class_name;  // the stored picture class
    int width = 0;           // raster pictures: pixels; metafiles: from the header, 0 if unknown
    int height = 0;
    // Raster pictures: width * height pixels, rows top down, each 0xAARRGGBB (alpha 255 =
    // opaque). Pictures without an alpha channel are opaque.
    std::vector<std::uint32_t> pixels;
    std::string metafile;  // metafile formats: the metafile's bytes

    bool empty() const { return format == PictureFormat::None; }
};

// Raster pictures larger than this are refused before any pixel memory is allocated.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr std::uint64_t kMaxPicturePixels = 16ull * 1024 * 1024;

struct PictureDecode {
    Picture picture;
    std::string error;  // the cause when the data cannot be decoded; empty on success
    bool ok() const { return error.empty(); }
};

// The value of "Picture.Data": a short text naming the picture class, then the picture as that
// class stores it:
//   TBitmap, TJPEGImage  32-bit length, then a BMP or JPEG file of that length
//   TMetafile            32-bit length counting its own 4 bytes, then an enhanced or Windows
//                        metafile (no picture when the length is 4 or less)
//   TIcon, TPNGImage     an ICO or PNG file filling the rest of the value
// Any other class gives an empty picture without error.
PictureDecode DecodePictureData(std::span<const std::uint8_t> data);

// The decoders of the single formats, each over the whole file's bytes.
PictureDecode DecodeBmp(std::span<const std::uint8_t> file);
PictureDecode DecodeIco(std::span<const std::uint8_t> file);
PictureDecode DecodePng(std::span<const std::uint8_t> file);
PictureDecode DecodeJpeg(std::span<const std::uint8_t> file);
// Checks the header of an enhanced or a Windows metafile (placeable or not) and keeps its bytes.
PictureDecode ReadMetafile(std::span<const std::uint8_t> file);

// Whether width x height pixels may be allocated (both positive, within the limits above).
bool PictureSizeAllowed(std::int64_t width, std::int64_t height);
