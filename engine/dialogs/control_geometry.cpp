/*
 * Turns raw dialog-file numbers into control geometry. ClampBounds limits the bounds, ScaleToDpi
 * and ScaleBounds scale design-DPI values to the system DPI, FontHeightAt derives a scaled
 * character height, ApplyAlign lays out aligned children inside a client area, and DecodeColor
 * splits a colour value into RGB or a system colour index. Every scaling step goes through
 * UsableDpi, so an out-of-range DPI scales by a factor of 1.
 */
#include "control_geometry.h"

#include <algorithm>

namespace {

int Clamp(std::int64_t value, std::int64_t low, std::int64_t high) {
    // Clamping in 64 bits before narrowing means a huge file value becomes the bound rather than
    // wrapping in the int cast.
    return static_cast<int>(std::clamp(value, low, high));
}

}  // namespace

ControlBounds ClampBounds(std::int64_t left, std::int64_t top, std::int64_t width,
                          std::int64_t height) {
    return {Clamp(left, -kMaxPosition, kMaxPosition), Clamp(top, -kMaxPosition, kMaxPosition),
            Clamp(width, 0, kMaxExtent), Clamp(height, 0, kMaxExtent)};
}

int UsableDpi(int dpi) {
    return dpi >= kMinDpi && dpi <= kMaxDpi ? dpi : kDesignDpi;
}

int ScaleToDpi(int value, int dpi) {
    const std::int64_t scaled = std::int64_t{value} * UsableDpi(dpi);
    const std::int64_t half = kDesignDpi / 2;
    // Adding half of 96 before dividing rounds half away from zero, and the negative branch
    // mirrors it. For example, 5 at 144 DPI gives (720 + 48) / 96 = 8, and -5 gives -8.
    return static_cast<int>(scaled >= 0 ? (scaled + half) / kDesignDpi
                                        : -((-scaled + half) / kDesignDpi));
}

ControlBounds ScaleBounds(const ControlBounds& bounds, int dpi) {
    return {ScaleToDpi(bounds.left, dpi), ScaleToDpi(bounds.top, dpi),
            ScaleToDpi(bounds.width, dpi), ScaleToDpi(bounds.height, dpi)};
}

int FontHeightAt(std::int64_t height, std::int64_t size_points, int dpi) {
    std::int64_t pixels = 0;
    if (height != 0) {
        pixels = height < 0 ? -height : height;
    } else if (size_points != 0) {
        // A negative size counts the same as a positive one.
        const std::int64_t points = size_points < 0 ? -size_points : size_points;
        // Points to pixels at design DPI, rounded; bounded first so nothing overflows.
        pixels = (std::min<std::int64_t>(points, kMaxFontHeight) * kDesignDpi + 36) / 72;
    } else {
        pixels = kDefaultFontHeight;
    }
    const int clamped = Clamp(pixels, 1, kMaxFontHeight);
    // For example, Size 8 with Height 0 gives (8 * 96 + 36) / 72 = 11 pixels, which at 120 DPI
    // scales to 14 and is returned as -14.
    return -ScaleToDpi(clamped, dpi);
}

void ApplyAlign(std::span<AlignedChild> children, int client_width, int client_height) {
    // The free rectangle shrinks as each aligned child takes an edge. For example, in a 200x100
    // client a top child of height 30 gets {0,0,200,30}, a bottom child of height 20 gets
    // {0,80,200,20}, and a client child gets {0,30,200,50}.
    int left = 0, top = 0, right = client_width, bottom = client_height;
    auto place = [&](int align) {
        for (AlignedChild& child : children) {
            if (child.align != align) continue;
            ControlBounds& b = child.bounds;
            // Sizes stay non-negative even when earlier children have used more than the client
            // area.
            const int free_width = std::max(0, right - left);
            const int free_height = std::max(0, bottom - top);
            switch (align) {
                case 1:  // alTop
                    b = {left, top, free_width, std::min(b.height, free_height)};
                    top += b.height;
                    break;
                case 2:  // alBottom
                    // The height is cut first because the clipped value sets both the new top and
                    // the height.
                    b.height = std::min(b.height, free_height);
                    b = {left, bottom - b.height, free_width, b.height};
                    bottom -= b.height;
                    break;
                case 3:  // alLeft
                    b = {left, top, std::min(b.width, free_width), free_height};
                    left += b.width;
                    break;
                case 4:  // alRight
                    b.width = std::min(b.width, free_width);
                    b = {right - b.width, top, b.width, free_height};
                    right -= b.width;
                    break;
                default:  // alClient
                    b = {left, top, free_width, free_height};
                    break;
            }
        }
    };
    // Only values 1 to 5 are placed, so alNone, alCustom and any other value leave the child's
    // bounds untouched. Several alClient children all get the same remaining rectangle.
    for (int align : {1, 2, 3, 4, 5}) place(align);
}

std::optional<DialogColor> DecodeColor(std::int64_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    // Only the low byte is the index; the middle bytes are ignored. kDefaultControlColor,
    // -16777201, is 0xFF00000F in 32 bits and decodes to system index 15.
    if ((bits & 0xFF000000u) == 0xFF000000u) {
        const int index = static_cast<int>(bits & 0xFFu);
        if (index > 30) return std::nullopt;
        return DialogColor{true, index, 0};
    }
    // Any other non-zero high byte gives no colour; a zero high byte is taken as a plain RGB
    // value.
    if ((bits & 0xFF000000u) != 0) return std::nullopt;  // clNone, clDefault, garbage
    return DialogColor{false, 0, bits};
}
