#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The geometry and look of dialog controls before they reach the window system: bounds and font
// heights from a dialog file clamped to sane ranges (a file is not trusted), scaled from the
// 96 DPI the forms are designed at to the system DPI, the Align layout, and colour values.

inline constexpr int kDesignDpi = 96;
// Bounds at design DPI: positions within +-kMaxPosition, sizes within 0..kMaxExtent.
inline constexpr std::int64_t kMaxPosition = 8192;
inline constexpr std::int64_t kMaxExtent = 4096;
// Font heights at design DPI, in pixels: 0 means the default; larger ones are cut to this.
inline constexpr int kDefaultFontHeight = 11;
inline constexpr int kMaxFontHeight = 160;
// DPI outside this range is taken as 96 (a broken setting must not make windows vanish).
inline constexpr int kMinDpi = 48;
inline constexpr int kMaxDpi = 480;

struct ControlBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ControlBounds&) const = default;
};

// Bounds as a file gives them, clamped: positions to +-kMaxPosition, sizes to 0..kMaxExtent.
ControlBounds ClampBounds(std::int64_t left, std::int64_t top, std::int64_t width,
                          std::int64_t height);

// A DPI fit to scale by: `dpi` within kMinDpi..kMaxDpi, else kDesignDpi.
int UsableDpi(int dpi);
// value * dpi / 96, rounded half away from zero.
int ScaleToDpi(int value, int dpi);
// Every edge scaled (left and top as positions, width and height as extents).
ControlBounds ScaleBounds(const ControlBounds& bounds, int dpi);

// The character height in pixels at `dpi` for a font of stored Height and Size (points): a
// negative height is the character height, a positive one the cell height (taken as is), a
// zero height takes the size in points, and neither gives the default; the result is clamped to
// 1..kMaxFontHeight before scaling. Returned negative, as CreateFont takes a character height.
int FontHeightAt(std::int64_t height, std::int64_t size_points, int dpi);

// The Align layout of a parent's children (alNone 0, alTop 1, alBottom 2, alLeft 3, alRight 4,
// alClient 5, alCustom 6): aligned children in order, top ones take the top of the remaining
// client area at their height, bottom ones its bottom, then left, right, and client ones fill
// what is left; children without alignment keep their bounds.
struct AlignedChild {
    int align = 0;
    ControlBounds bounds;
};
void ApplyAlign(std::span<AlignedChild> children, int client_width, int client_height);

// A colour value of a dialog file: 0x00BBGGRR, a system colour (0xFF000000 + index), or none
// (clNone, clDefault and values that are neither).
struct DialogColor {
    bool system = false;
    int system_index = 0;   // COLOR_* when system
    std::uint32_t rgb = 0;  // 0x00BBGGRR otherwise
};
std::optional<DialogColor> DecodeColor(std::int64_t value);

// clBtnFace, the colour a control has when the file gives none.
inline constexpr std::int64_t kDefaultControlColor = -16777201;
