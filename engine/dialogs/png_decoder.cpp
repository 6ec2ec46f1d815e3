#include <png.h>

#include <new>

#include "picture.h"

// PNG through libpng's simplified interface, which catches libpng's own errors in its setjmp
// handler (C code, nothing of ours between) and reports them in image.message. The size is
// checked before the pixels are allocated; BGRA bytes in memory are the 0xAARRGGBB pixels.
PictureDecode DecodePng(std::span<const std::uint8_t> file) {
    PictureDecode decode;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        decode.error = std::string("PNG: ") + image.message;
        png_image_free(&image);
        return decode;
    }
    if (!PictureSizeAllowed(image.width, image.height)) {
        png_image_free(&image);
        decode.error = "PNG: bad picture size";
        return decode;
    }
    image.format = PNG_FORMAT_BGRA;
    Picture& picture = decode.picture;
    try {
        picture.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    } catch (const std::bad_alloc&) {
        png_image_free(&image);
        decode.error = "PNG: out of memory";
        return decode;
    }
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
        decode = {};
        decode.error = std::string("PNG: ") + image.message;
        png_image_free(&image);
        return decode;
    }
    picture.format = PictureFormat::Png;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    png_image_free(&image);
    return decode;
}
