/*
 * Picks one image out of an ICO file and decodes it. The directory header is checked and every
 * entry is compared, by area first and then by bit depth. The chosen image's byte range is
 * bounds-checked before it goes to the PNG or DIB decoder, and a successful result is relabelled
 * as an icon.
 */
#include <algorithm>
#include <iterator>

#include "dib_decoder.h"
#include "picture.h"

namespace {

constexpr std::size_t kDirectorySize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct IconEntry {
    unsigned width;   // 0 stands for 256
    unsigned height;
    unsigned bits;
    std::uint32_t size;
    std::uint32_t offset;
};

// Entry layout: width at byte 0, height at 1, bit count at 6, image size at 8, file offset at 12.
IconEntry ReadEntry(std::span<const std::uint8_t> file, std::size_t at) {
    return {file[at] == 0 ? 256u : file[at], file[at + 1] == 0 ? 256u : file[at + 1],
            ReadLe16(file, at + 6), ReadLe32(file, at + 8), ReadLe32(file, at + 12)};
}

bool Better(const IconEntry& a, const IconEntry& b) {
    const unsigned area_a = a.width * a.height, area_b = b.width * b.height;
    // A strict comparison, so among equal entries the earliest one wins; a 0 byte (256) beats 48
    // by area regardless of bits.
    return area_a != area_b ? area_a > area_b : a.bits > b.bits;
}

bool IsPng(std::span<const std::uint8_t> image) {
    return image.size() >= sizeof kPngSignature &&
           std::equal(std::begin(kPngSignature), std::end(kPngSignature), image.begin());
}

}  // namespace

// An ICO file: a directory (reserved 0, type 1, image count) and one entry per image; the
// largest image (then the one with most colours) is decoded, as a bitmap with its mask or as
// an embedded PNG.
PictureDecode DecodeIco(std::span<const std::uint8_t> file) {
    PictureDecode decode;
    if (file.size() < kDirectorySize || ReadLe16(file, 0) != 0 || ReadLe16(file, 2) != 1) {
        decode.error = "not an icon file";
        return decode;
    }
    const std::size_t count = ReadLe16(file, 4);
    // Every entry must fit after the directory: a 38-byte file holds at most (38 - 6) / 16 = 2
    // entries.
    if (count == 0 || count > (file.size() - kDirectorySize) / kEntrySize) {
        decode.error = "the icon directory is empty or cut short";
        return decode;
    }
    IconEntry best = ReadEntry(file, kDirectorySize);
    for (std::size_t i = 1; i < count; ++i) {
        const IconEntry entry = ReadEntry(file, kDirectorySize + i * kEntrySize);
        if (Better(entry, best)) best = entry;
    }
    // The size is compared with what remains after the offset rather than adding them, so a huge
    // offset plus size cannot wrap around.
    if (best.offset > file.size() || best.size > file.size() - best.offset) {
        decode.error = "the icon image lies beyond the end of the file";
        return decode;
    }
    const auto image = file.subspan(best.offset, best.size);
    decode = IsPng(image) ? DecodePng(image) : DecodeDib(image, std::nullopt, true);
    // The format is overwritten only on success, so a failed decode keeps the decoder's own error.
    if (decode.ok()) decode.picture.format = PictureFormat::Icon;
    return decode;
}
