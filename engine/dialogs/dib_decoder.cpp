/*
 * Decodes a device-independent bitmap, made of an info header, optional bit-field masks, a colour
 * table and pixel rows, into a Picture of 32-bit ARGB pixels, for plain bitmaps and for icon
 * images. ReadLayout validates the header and gathers everything the decoders need into a
 * DibLayout. DecodeRows or DecodeRle then fill a picture whose pixels start opaque, placing each
 * stored row through OutputRow. For icons, ApplyMask afterwards clears alpha wherever the AND mask
 * is set. Every failure is thrown as a Fault, which DecodeDib turns into an empty result carrying
 * the cause.
 */
#include "dib_decoder.h"

#include <bit>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;
// Alpha 255 with no colour: it fills the picture before decoding and is OR-ed into palette entries
// and 24-bit pixels.
constexpr std::uint32_t kOpaque = 0xFF000000u;

struct DibLayout {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool top_down = false;
    int bits = 0;
    std::uint32_t compression = kRgb;
    // A zero alpha mask means no alpha channel; FromFields then gives the pixel alpha 255.
    std::uint32_t masks[4] = {};  // red, green, blue, alpha (bit fields)
    std::vector<std::uint32_t> palette;
    // Byte offset of the first stored pixel row within the dib span.
    std::size_t rows = 0;  // offset of the pixel rows
};

struct Fault {
    std::string cause;
};

// 12 is the core header, with 16-bit size fields and 3-byte colour entries; the other sizes share
// the 40-byte field layout.
bool KnownHeaderSize(std::uint32_t size) {
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

void DefaultMasks(DibLayout& layout) {
    if (layout.bits == 16) {
        layout.masks[0] = 0x7C00, layout.masks[1] = 0x03E0, layout.masks[2] = 0x001F;
    } else {
        layout.masks[0] = 0xFF0000, layout.masks[1] = 0xFF00, layout.masks[2] = 0xFF;
    }
}

// Reads the info header, the bit-field masks and the colour table; sets the row offset.
DibLayout ReadLayout(std::span<const std::uint8_t> dib, std::optional<std::size_t> pixels_offset,
                     bool icon) {
    if (dib.size() < 4) throw Fault{"the bitmap header is missing"};
    const std::uint32_t header_size = ReadLe32(dib, 0);
    if (!KnownHeaderSize(header_size)) throw Fault{"unknown bitmap header"};
    // Every field read below lies within the header size just checked: up to byte 12 for the core
    // header and up to byte 36 for the others.
    if (header_size > dib.size()) throw Fault{"the bitmap header is cut short"};
    DibLayout layout;
    const bool core = header_size == 12;
    std::int64_t stored_height;
    std::uint32_t colors_used = 0;
    if (core) {
        layout.width = ReadLe16(dib, 4);
        stored_height = ReadLe16(dib, 6);
        layout.bits = ReadLe16(dib, 10);
    } else {
        layout.width = static_cast<std::int32_t>(ReadLe32(dib, 4));
        stored_height = static_cast<std::int32_t>(ReadLe32(dib, 8));
        layout.bits = ReadLe16(dib, 14);
        layout.compression = ReadLe32(dib, 16);
        colors_used = ReadLe32(dib, 32);
    }
    // An icon's stored height covers both the colour image and its AND mask, so a stored 64 gives
    // 32 image rows.
    if (icon) stored_height /= 2;
    // A negative height marks rows stored top down; the picture height is its magnitude.
    layout.top_down = stored_height < 0;
    layout.height = stored_height < 0 ? -stored_height : stored_height;
    if (!PictureSizeAllowed(layout.width, layout.height)) throw Fault{"bad bitmap size"};
    const int bits = layout.bits;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        throw Fault{"unsupported bits per pixel"};
    }
    const std::uint32_t compression = layout.compression;
    const bool fields = compression == kBitFields || compression == kAlphaBitFields;
    // Each compression is tied to its depths: RLE8 only with 8 bits, RLE4 only with 4 bits, and
    // bit fields only with 16 or 32 bits.
    if (!(compression == kRgb || (compression == kRle8 && bits == 8) ||
          (compression == kRle4 && bits == 4) || (fields && (bits == 16 || bits == 32)))) {
        throw Fault{"unsupported bitmap compression"};
    }
    if ((compression == kRle8 || compression == kRle4) && layout.top_down) {
        throw Fault{"a compressed bitmap cannot be stored top down"};
    }
    std::size_t table = header_size;
    DefaultMasks(layout);
    if (fields) {
        // Four masks are read for alpha bit fields or a header of 56 bytes or more, otherwise
        // three. Headers of 52 bytes or more hold the masks inside themselves from byte 40; a
        // smaller header is followed by them, which moves the colour table back by 12 or 16 bytes.
        const std::size_t count = compression == kAlphaBitFields || header_size >= 56 ? 4 : 3;
        const std::size_t at = header_size >= 52 ? 40 : header_size;
        if (at + 4 * count > dib.size()) throw Fault{"the bit-field masks are cut short"};
        for (std::size_t i = 0; i < count; ++i) layout.masks[i] = ReadLe32(dib, at + 4 * i);
        if (header_size < 52) table += 4 * count;
    } else if (header_size >= 56 && bits == 32 && compression == kRgb) {
        layout.masks[3] = 0;  // plain 32-bit pixels: the fourth byte is not alpha
    }
    const std::size_t entry = core ? 3 : 4;
    std::uint64_t entries = colors_used;
    // A count of zero means the full table for the depth, such as 256 entries for 8 bits. Above 8
    // bits, a non-zero count describes a table that is skipped but not used.
    if (bits <= 8 && entries == 0) entries = std::uint64_t{1} << bits;
    // table never exceeds dib.size() here, and dividing the remaining bytes by the entry size
    // keeps the comparison free of overflow.
    if (entries > (dib.size() - table) / entry) throw Fault{"the colour table is cut short"};
    // Entries beyond what the depth can index are dropped: an 8-bit image with 300 entries keeps
    // 256 colours, yet its rows still start after all 300.
    const std::size_t usable = bits <= 8 ? std::min<std::uint64_t>(entries, 1u << bits) : 0;
    for (std::size_t i = 0; i < usable; ++i) {
        const std::size_t at = table + i * entry;
        // Entries are stored blue, green, red; the fourth byte of a 4-byte entry is ignored.
        layout.palette.push_back(kOpaque | (dib[at + 2] << 16) | (dib[at + 1] << 8) | dib[at]);
    }
    // An explicit pixel offset overrides the position that follows the colour table.
    layout.rows = pixels_offset ? *pixels_offset : table + static_cast<std::size_t>(entries) * entry;
    if (layout.rows > dib.size()) throw Fault{"the bitmap's pixels lie beyond the end of the data"};
    return layout;
}

// Scales the masked bits to the range 0 to 255: with mask 0x7C00 the shift is 10 and the maximum
// is 31, so a field of 31 gives 255 and a field of 16 gives 131.
std::uint32_t Channel(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const std::uint32_t maximum = mask >> shift;
    return ((pixel & mask) >> shift) * 255 / maximum;
}

std::uint32_t FromFields(std::uint32_t pixel, const DibLayout& layout) {
    const std::uint32_t alpha = layout.masks[3] ? Channel(pixel, layout.masks[3]) : 255;
    return (alpha << 24) | (Channel(pixel, layout.masks[0]) << 16) |
           (Channel(pixel, layout.masks[1]) << 8) | Channel(pixel, layout.masks[2]);
}

std::uint32_t FromPalette(const DibLayout& layout, unsigned index) {
    return index < layout.palette.size() ? layout.palette[index] : kOpaque;
}

// Rows are padded to whole 32-bit words: a 3-pixel 24-bit row needs 72 bits, which rounds up to 96
// bits, so the stride is 12 bytes.
std::size_t Stride(std::int64_t width, int bits) {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4);
}

std::uint32_t PixelAt(const std::uint8_t* row, std::int64_t x, const DibLayout& layout) {
    const auto i = static_cast<std::size_t>(x);
    switch (layout.bits) {
        // 1-bit pixels are packed from the most significant bit, and 4-bit pixels take the high
        // nibble first.
        case 1: return FromPalette(layout, (row[i / 8] >> (7 - i % 8)) & 1);
        case 4: return FromPalette(layout, (row[i / 2] >> (i % 2 ? 0 : 4)) & 0x0F);
        case 8: return FromPalette(layout, row[i]);
        case 16: return FromFields(static_cast<std::uint32_t>(row[2 * i] | (row[2 * i + 1] << 8)), layout);
        case 24:
            return kOpaque | (row[3 * i + 2] << 16) | (row[3 * i + 1] << 8) | row[3 * i];
        // Reached only for 32 bits, since ReadLayout refuses every other depth.
        default: {
            const std::uint32_t pixel = row[4 * i] | (row[4 * i + 1] << 8) |
                                        (row[4 * i + 2] << 16) |
                                        (static_cast<std::uint32_t>(row[4 * i + 3]) << 24);
            return FromFields(pixel, layout);
        }
    }
}

std::size_t OutputRow(const DibLayout& layout, std::int64_t stored_row) {
    // Bottom-up files store the last picture row first: with height 10, stored row 0 lands in
    // output row 9.
    return static_cast<std::size_t>(layout.top_down ? stored_row : layout.height - 1 - stored_row);
}

void DecodeRows(std::span<const std::uint8_t> dib, const DibLayout& layout, Picture& picture) {
    const std::size_t stride = Stride(layout.width, layout.bits);
    // rows was checked to lie within the data, so the subtraction cannot wrap; all rows must fit
    // before any are read.
    if (static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(layout.height) >
        dib.size() - layout.rows) {
        throw Fault{"the bitmap's pixels are cut short"};
    }
    const auto width = static_cast<std::size_t>(layout.width);
    for (std::int64_t y = 0; y < layout.height; ++y) {
        const std::uint8_t* row = dib.data() + layout.rows + static_cast<std::size_t>(y) * stride;
        std::uint32_t* out = picture.pixels.data() + OutputRow(layout, y) * width;
        for (std::int64_t x = 0; x < layout.width; ++x) out[x] = PixelAt(row, x, layout);
    }
}

// RLE8 and RLE4: runs and escapes (0: end of line, 1: end of bitmap, 2: move, n: n literal
// pixels padded to a 16-bit boundary), rows bottom up. Pixels outside the picture are dropped.
void DecodeRle(std::span<const std::uint8_t> dib, const DibLayout& layout, Picture& picture) {
    const bool four = layout.compression == kRle4;
    std::size_t at = layout.rows;
    std::int64_t x = 0, y = 0;
    // Writes only inside the picture but always advances x, so pixels past the right or bottom
    // edge are counted and dropped.
    auto put = [&](unsigned index) {
        if (x < layout.width && y < layout.height) {
            picture.pixels[OutputRow(layout, y) * static_cast<std::size_t>(layout.width) +
                           static_cast<std::size_t>(x)] = FromPalette(layout, index);
        }
        ++x;
    };
    auto byte = [&]() -> unsigned {
        if (at >= dib.size()) throw Fault{"the compressed bitmap is cut short"};
        return dib[at++];
    };
    while (y < layout.height) {
        const unsigned count = byte();
        const unsigned value = byte();
        if (count > 0) {
            // In RLE4 a run alternates the high and low nibble of its value byte.
            for (unsigned i = 0; i < count && x <= layout.width; ++i) {
                put(four ? (i % 2 ? value & 0x0F : value >> 4) : value);
            }
        } else if (value == 0) {
            x = 0, ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            // The two delta bytes move right and onward through the stored rows.
            x += byte();
            y += byte();
        } else {
            // Literal pixels take one byte each for RLE8, or half as many bytes rounded up for
            // RLE4. An odd byte count is followed by one pad byte: 5 RLE4 pixels use 3 bytes plus
            // one pad.
            const unsigned bytes = four ? (value + 1) / 2 : value;
            unsigned pair = 0;
            for (unsigned i = 0; i < value; ++i) {
                if (!four) {
                    put(byte());
                } else {
                    if (i % 2 == 0) pair = byte();
                    put(i % 2 ? pair & 0x0F : pair >> 4);
                }
            }
            if (bytes % 2 != 0) byte();
        }
    }
}

// The AND mask of an icon: bit 1 makes the pixel transparent.
void ApplyMask(std::span<const std::uint8_t> dib, const DibLayout& layout, Picture& picture) {
    const std::size_t stride = Stride(layout.width, layout.bits);
    const std::size_t mask_stride = Stride(layout.width, 1);
    // The mask follows the colour rows, one bit per pixel with its own 32-bit padding.
    const std::uint64_t start = layout.rows + static_cast<std::uint64_t>(stride) * layout.height;
    if (start > dib.size() ||
        static_cast<std::uint64_t>(mask_stride) * layout.height > dib.size() - start) {
        throw Fault{"the icon's mask is cut short"};
    }
    const auto width = static_cast<std::size_t>(layout.width);
    for (std::int64_t y = 0; y < layout.height; ++y) {
        const std::uint8_t* row =
            dib.data() + static_cast<std::size_t>(start) + static_cast<std::size_t>(y) * mask_stride;
        std::uint32_t* out = picture.pixels.data() + OutputRow(layout, y) * width;
        for (std::size_t x = 0; x < width; ++x) {
            // A set bit clears only the alpha byte, so the colour stays and the pixel becomes
            // transparent.
            if ((row[x / 8] >> (7 - x % 8)) & 1) out[x] &= 0x00FFFFFFu;
        }
    }
}

bool HasAlpha(const Picture& picture) {
    for (const std::uint32_t pixel : picture.pixels) {
        if ((pixel >> 24) != 0) return true;
    }
    return false;
}

}  // namespace

PictureDecode DecodeDib(std::span<const std::uint8_t> dib, std::optional<std::size_t> pixels_offset,
                        bool icon) {
    PictureDecode decode;
    try {
        DibLayout layout = ReadLayout(dib, pixels_offset, icon);
        // For a 32-bit icon the top byte is taken as alpha, whatever masks the header gave.
        if (icon && layout.bits == 32) layout.masks[3] = 0xFF000000u;
        Picture& picture = decode.picture;
        picture.format = icon ? PictureFormat::Icon : PictureFormat::Bitmap;
        picture.width = static_cast<int>(layout.width);
        picture.height = static_cast<int>(layout.height);
        // Pixels that RLE decoding never writes stay opaque black.
        picture.pixels.assign(static_cast<std::size_t>(layout.width * layout.height), kOpaque);
        if (layout.compression == kRle8 || layout.compression == kRle4) {
            DecodeRle(dib, layout, picture);
        } else {
            DecodeRows(dib, layout, picture);
        }
        // Icons: 32-bit images with an alpha channel carry their own transparency; for all
        // others (and an all-zero alpha channel) the AND mask decides.
        if (icon && !(layout.bits == 32 && HasAlpha(picture))) {
            // A 32-bit icon whose alpha bytes are all zero would otherwise be fully transparent;
            // making every pixel opaque first leaves only the AND mask to decide transparency.
            for (std::uint32_t& pixel : picture.pixels) pixel |= kOpaque;
            ApplyMask(dib, layout, picture);
        }
    } catch (const Fault& fault) {
        // Resetting the result discards the partly filled picture, so the caller sees only the
        // cause.
        decode = {};
        decode.error = fault.cause;
    }
    return decode;
}
