#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "picture.h"

// Pictures of dialog files for GDI: raster pictures as 32-bit DIB sections, metafiles played
// through GDI (enhanced metafiles directly, Windows metafiles converted by
// SetWinMetaFileBits).

// Owns a GDI bitmap; get() lends it, release() hands it over.
class PictureBitmap {
public:
    PictureBitmap() = default;
    explicit PictureBitmap(HBITMAP bitmap) : bitmap_(bitmap) {}
    PictureBitmap(const PictureBitmap&) = delete;
    PictureBitmap& operator=(const PictureBitmap&) = delete;
    PictureBitmap(PictureBitmap&& other) noexcept : bitmap_(other.release()) {}
    PictureBitmap& operator=(PictureBitmap&& other) noexcept;
    ~PictureBitmap();

    HBITMAP get() const { return bitmap_; }
    HBITMAP release();

private:
    HBITMAP bitmap_ = nullptr;
};

// A top-down 32-bit DIB section of the picture: the pixels of a raster picture (width and
// height are then ignored), or a metafile played into width x height pixels (the metafile's
// own size when 0) over a white background. An empty bitmap for an empty picture, a metafile
// without a size, or a GDI failure.
PictureBitmap CreatePictureBitmap(const Picture& picture, int width = 0, int height = 0);

// A raster picture blended over `background` by its alpha, as an opaque 32-bit DIB section.
PictureBitmap CreateBlendedBitmap(const Picture& picture, COLORREF background);

// Plays a metafile picture into a rectangle of a device context; false when it is not a
// metafile or GDI refuses it.
bool DrawMetafilePicture(HDC dc, const Picture& picture, const RECT& rect);

// The pixels of a 32-bit DIB section made by CreatePictureBitmap (0xAARRGGBB, rows top down).
std::vector<std::uint32_t> PictureBitmapPixels(HBITMAP bitmap);
