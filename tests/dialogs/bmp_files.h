#pragma once

// BMP files made in memory for the tests of pictures on pages: the file header and the
// BITMAPINFOHEADER (54 bytes), a palette when given, then the pixel rows.

#include <cstddef>
#include <cstdint>
#include <string>

namespace dialogtest {

// A BMP file of width x height pixels of `bits` per pixel: a header only (no palette, no pixel
// data) when `rows` is false, so a header may claim any size.
inline std::string BmpFile(std::uint32_t width, std::uint32_t height, std::uint16_t bits,
                           bool rows) {
    const std::uint32_t palette = bits == 1 ? 8 : 0;
    const std::uint32_t offset = 54 + palette;
    const std::uint64_t row = (std::uint64_t{width} * bits + 31) / 32 * 4;
    std::string bmp(offset, '\0');
    auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>(value >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<std::uint32_t>(offset + (rows ? row * height : 0)));
    put32(10, offset);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    bmp[26] = 1;
    bmp[28] = static_cast<char>(bits);
    if (bits == 1) {
        put32(46, 2);
        bmp[58] = bmp[59] = bmp[60] = '\xFF';  // colour 0 black, colour 1 white
    }
    if (rows) bmp.append(static_cast<std::size_t>(row * height), '\0');
    return bmp;
}

}  // namespace dialogtest
