#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "picture.h"

// Decodes a device-independent bitmap (the part of a BMP file after its file header, and the
// images of an ICO file): an info header (12, 40, 52, 56, 108 or 124 bytes), its colour table
// and the pixel rows, at 1, 4, 8, 16, 24 or 32 bits per pixel, uncompressed, with bit fields,
// or RLE4/RLE8 compressed.
//   pixels_offset  where the rows start within `dib`; nothing: right after the colour table
//   icon           the stored height counts the colour image and the AND mask after it; a
//                  mask bit 1 makes the pixel transparent (unless 32-bit pixels carry alpha)
PictureDecode DecodeDib(std::span<const std::uint8_t> dib, std::optional<std::size_t> pixels_offset,
                        bool icon);

// Little-endian reads at an offset the caller has checked.
inline std::uint32_t ReadLe32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}
inline std::uint16_t ReadLe16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}
