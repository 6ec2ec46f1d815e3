/*
 * Reads a stored picture value: a length-prefixed class name, then a body per class that is cut to
 * its declared size and passed to the matching format decoder. PictureCursor moves forward as each
 * field is taken, and every length is checked against what remains before a slice is made.
 */
#include "picture.h"

#include <string_view>

#include "ascii_case.h"

namespace {

// The reading position over the picture value; every length is checked against what is left.
struct PictureCursor {
    std::span<const std::uint8_t> data;

    // The first byte is the text's length, and data.empty() is tested first so that size() - 1
    // cannot wrap. The bytes 07 'T' 'B' 'i' 't' 'm' 'a' 'p' give "TBitmap" and move the cursor on
    // by 8.
    bool ShortText(std::string& text) {
        if (data.empty() || data[0] > data.size() - 1) return false;
        text.assign(reinterpret_cast<const char*>(data.data() + 1), data[0]);
        data = data.subspan(1 + data[0]);
        return true;
    }
    // A signed 32-bit length; false when it is missing or negative.
    bool Length(std::int64_t& length) {
        if (data.size() < 4) return false;
        // Little-endian: a raw 0xFFFFFFFF becomes -1 after the signed cast and is refused.
        const std::uint32_t raw = static_cast<std::uint32_t>(data[0]) | (data[1] << 8) |
                                  (data[2] << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
        data = data.subspan(4);
        length = static_cast<std::int32_t>(raw);
        return length >= 0;
    }
};

PictureDecode Failure(std::string cause) {
    PictureDecode decode;
    decode.error = std::move(cause);
    return decode;
}

// TBitmap and TJPEGImage: a 32-bit length, then a file of that length; 0 is an empty picture.
PictureDecode LengthPrefixed(PictureCursor& cursor,
                             PictureDecode (*decode)(std::span<const std::uint8_t>)) {
    std::int64_t length = 0;
    if (!cursor.Length(length)) return Failure("the picture's length is missing or negative");
    // The cast is sound because Length has already refused negatives. Any bytes after the declared
    // length are left unread.
    if (static_cast<std::uint64_t>(length) > cursor.data.size()) {
        return Failure("the picture's length goes beyond the end of the data");
    }
    if (length == 0) return {};
    return decode(cursor.data.first(static_cast<std::size_t>(length)));
}

// TMetafile: a 32-bit length that counts its own four bytes; 4 or less is no picture.
PictureDecode Metafile(PictureCursor& cursor) {
    std::int64_t length = 0;
    if (!cursor.Length(length)) return Failure("the metafile's length is missing or negative");
    if (length <= 4) return {};
    // A stored length of 104 gives 100 metafile bytes.
    const auto size = static_cast<std::uint64_t>(length) - 4;
    if (size > cursor.data.size()) {
        return Failure("the metafile's length goes beyond the end of the data");
    }
    return ReadMetafile(cursor.data.first(static_cast<std::size_t>(size)));
}

}  // namespace

bool PictureSizeAllowed(std::int64_t width, std::int64_t height) {
    // Each side is at most 16384, so the 64-bit product cannot overflow. The pixel limit is the
    // tighter one: 4096 x 4096 (16777216) passes, but 4097 x 4096 does not.
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <=
               kMaxPicturePixels;
}

PictureDecode DecodePictureData(std::span<const std::uint8_t> data) {
    PictureCursor cursor{data};
    std::string class_name;
    if (!cursor.ShortText(class_name)) return Failure("the picture's class name is missing");
    PictureDecode decode;
    if (EqualsIgnoringAsciiCase(class_name, "TBitmap")) {
        decode = LengthPrefixed(cursor, DecodeBmp);
    } else if (EqualsIgnoringAsciiCase(class_name, "TJPEGImage")) {
        decode = LengthPrefixed(cursor, DecodeJpeg);
    } else if (EqualsIgnoringAsciiCase(class_name, "TMetafile")) {
        decode = Metafile(cursor);
    } else if (EqualsIgnoringAsciiCase(class_name, "TIcon")) {
        // Icons and PNGs have no length field and take every remaining byte.
        decode = DecodeIco(cursor.data);
    } else if (EqualsIgnoringAsciiCase(class_name, "TPNGImage")) {
        decode = DecodePng(cursor.data);
    }
    // An unknown class leaves decode default-built, which counts as ok, so the class name is still
    // recorded on the empty picture.
    if (decode.ok()) decode.picture.class_name = std::move(class_name);
    return decode;
}
