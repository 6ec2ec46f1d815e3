#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <jpeglib.h>

#include "picture.h"

namespace {

// libjpeg reports errors by calling error_exit, which must not return: it jumps back to the
// setjmp in RunDecompressor. Nothing with a destructor lives in the frames it jumps over, and
// the buffers the decoder writes belong to the caller's frame.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void OnJpegMessage(j_common_ptr, int) {}

bool Allocate(std::vector<std::uint32_t>& pixels, std::size_t count) noexcept {
    try {
        pixels.resize(count);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Decodes into `pixels`; on failure the message is in errors.message. Only trivially
// destructible locals here: the longjmp may come back at any libjpeg call.
bool RunDecompressor(std::span<const std::uint8_t> file, std::vector<std::uint32_t>& pixels,
                     JpegErrors& errors, int& width, int& height) {
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    errors.manager.emit_message = OnJpegMessage;
    errors.message[0] = '\0';
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    if (!PictureSizeAllowed(info.image_width, info.image_height)) {
        std::strcpy(errors.message, "bad picture size");
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_BGRA;
    const std::size_t row_pixels = info.image_width;
    if (!Allocate(pixels, row_pixels * info.image_height)) {
        std::strcpy(errors.message, "out of memory");
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels.data() + info.output_scanline * row_pixels);
        jpeg_read_scanlines(&info, &row, 1);
    }
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

PictureDecode DecodeJpeg(std::span<const std::uint8_t> file) {
    PictureDecode decode;
    if (file.size() > 0xFFFFFFFFu) {
        decode.error = "JPEG: the picture is too large";
        return decode;
    }
    JpegErrors errors;
    int width = 0, height = 0;
    Picture& picture = decode.picture;
    if (!RunDecompressor(file, picture.pixels, errors, width, height)) {
        decode = {};
        decode.error = std::string("JPEG: ") + errors.message;
        return decode;
    }
    picture.format = PictureFormat::Jpeg;
    picture.width = width;
    picture.height = height;
    // Every JPEG pixel is opaque; JCS_EXT_BGRA fills the fourth byte with 0xFF.
    return decode;
}
