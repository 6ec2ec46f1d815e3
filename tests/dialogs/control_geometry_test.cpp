// Bounds, fonts and colours of dialog controls before they reach the window system: clamped
// against hostile files, scaled from 96 DPI, laid out by Align.

#include <gtest/gtest.h>

#include "control_geometry.h"

namespace {

// ClampBounds clamps each of left, top, width and height on its own. Left is cut to -8192, top to
// 8192 and a width beyond int, 5000000000, to 4096. A negative height becomes 0, and in-range
// values pass through unchanged.
TEST(ControlGeometry, HostileBoundsAreClamped) {
    EXPECT_EQ(ClampBounds(-2000000000, 2000000000, 5000000000, -5),
              (ControlBounds{-8192, 8192, 4096, 0}));
    EXPECT_EQ(ClampBounds(10, 20, 30, 40), (ControlBounds{10, 20, 30, 40}));
}

TEST(ControlGeometry, ScalingRoundsHalfAwayFromZero) {
    struct Case {
        int value, dpi, scaled;
    };
    for (const Case& c : {Case{100, 144, 150}, Case{50, 144, 75}, Case{75, 144, 113},
                          Case{25, 144, 38}, Case{-7, 144, -11}, Case{75, 96, 75},
                          Case{75, 120, 94}, Case{8192, 480, 40960},
                          // A DPI outside 48..480 is taken as 96.
                          Case{75, 0, 75}, Case{75, 100000, 75}}) {
        EXPECT_EQ(ScaleToDpi(c.value, c.dpi), c.scaled) << c.value << " at " << c.dpi;
    }
    // ScaleBounds scales each of the four fields with the same rounding, so 75 and 25 at 144 DPI
    // become 113 and 38.
    EXPECT_EQ(ScaleBounds({100, 50, 75, 25}, 144), (ControlBounds{150, 75, 113, 38}));
}

// A nonzero height wins and is always returned negative, so 13 becomes -13. Otherwise the size in
// points is taken at 96/72 pixels a point: 8 points is 10.67, shown as -11, and 12 points at 144
// DPI is 16 scaled to -24. The magnitude is cut to 160 before scaling, so -10000 at 144 DPI gives
// -240.
TEST(ControlGeometry, FontHeightsFromHeightOrSizeClampedThenScaled) {
    struct Case {
        std::int64_t height, size;
        int dpi, expected;
    };
    for (const Case& c : {Case{-11, 0, 96, -11}, Case{-11, 0, 144, -17}, Case{13, 0, 96, -13},
                          Case{0, 0, 96, -11},       // neither: the default
                          Case{0, 8, 96, -11},       // 8 points at 96 DPI
                          Case{0, 12, 144, -24},     // 12 points = 16 pixels, scaled
                          Case{10000, 0, 96, -160},  // hostile: cut
                          Case{-10000, 0, 144, -240}, Case{0, 2000000000, 96, -160},
                          Case{0, -9, 96, -12}}) {
        EXPECT_EQ(FontHeightAt(c.height, c.size, c.dpi), c.expected)
            << c.height << "/" << c.size << " at " << c.dpi;
    }
}

// In a 200x100 area, top and then bottom take their edges before the sides, and client comes last,
// whatever the array order. Top takes rows 0..20. Bottom wants 500 but gets only the 80 rows left,
// which leaves left, right and client a zero height. Align 0 keeps its bounds untouched.
TEST(ControlGeometry, AlignTakesEdgesInOrderAndClientFillsTheRest) {
    AlignedChild children[] = {
        {5, {0, 0, 10, 10}},    // client
        {1, {5, 5, 50, 20}},    // top
        {3, {0, 0, 30, 99}},    // left
        {2, {0, 0, 50, 500}},   // bottom: taller than what is left
        {0, {7, 8, 9, 10}},     // none
        {4, {0, 0, 40, 10}},    // right
    };
    ApplyAlign(children, 200, 100);
    EXPECT_EQ(children[1].bounds, (ControlBounds{0, 0, 200, 20}));
    EXPECT_EQ(children[3].bounds, (ControlBounds{0, 20, 200, 80}));
    EXPECT_EQ(children[2].bounds, (ControlBounds{0, 20, 30, 0}));
    EXPECT_EQ(children[5].bounds, (ControlBounds{160, 20, 40, 0}));
    EXPECT_EQ(children[0].bounds, (ControlBounds{30, 20, 130, 0}));
    EXPECT_EQ(children[4].bounds, (ControlBounds{7, 8, 9, 10}));
}

// Values from -16777216 upward are system colours with index value+16777216, so -16777201 gives
// 15. An index past the known system colours, and the two special values, decode to no colour.
TEST(ControlGeometry, ColoursSystemPlainOrNone) {
    const auto btn_face = DecodeColor(-16777201);
    ASSERT_TRUE(btn_face.has_value());
    EXPECT_TRUE(btn_face->system);
    EXPECT_EQ(btn_face->system_index, 15);
    const auto red = DecodeColor(0x0000FF);
    ASSERT_TRUE(red.has_value());
    EXPECT_FALSE(red->system);
    EXPECT_EQ(red->rgb, 0x0000FFu);
    EXPECT_FALSE(DecodeColor(0x1FFFFFFF).has_value());  // clNone
    EXPECT_FALSE(DecodeColor(0x20000000).has_value());  // clDefault
    EXPECT_FALSE(DecodeColor(-16777216 + 200).has_value());  // no such system colour
}

}  // namespace
