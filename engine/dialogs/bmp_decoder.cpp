#include "dib_decoder.h"
#include "picture.h"

namespace {

constexpr std::size_t kFileHeaderSize = 14;

}  // namespace

// A BMP file: "BM", the file size, two reserved words, the offset of the pixel rows from the
// start of the file, then the bitmap itself.
PictureDecode DecodeBmp(std::span<const std::uint8_t> file) {
    PictureDecode decode;
    if (file.size() < kFileHeaderSize + 4 || file[0] != 'B' || file[1] != 'M') {
        decode.error = "not a bitmap file";
        return decode;
    }
    const std::uint32_t rows = ReadLe32(file, 10);
    const std::uint32_t header_size = ReadLe32(file, kFileHeaderSize);
    if (rows < kFileHeaderSize + header_size || rows > file.size()) {
        decode.error = "the bitmap's pixel offset lies outside the file";
        return decode;
    }
    return DecodeDib(file.subspan(kFileHeaderSize), rows - kFileHeaderSize, false);
}
