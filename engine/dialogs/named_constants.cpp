/*
 * Maps the colour and cursor names used in dialog files to their numbers and back, using two fixed
 * tables searched in order. ValueOf matches a name while ignoring ASCII case, and NameOf matches a
 * value exactly. The four public functions only pick the table, so both directions share one entry
 * list, and the first entry holding a value decides its name.
 */
#include "named_constants.h"

#include <array>

#include "ascii_case.h"

namespace {

struct NamedConstant {
    std::string_view name;
    std::int32_t value;
};

// Puts the system-colour index in the low bits under the 0xFF000000 mark and reads the result as
// signed: System(15), clBtnFace, is 0xFF00000F, which is -16777201 as std::int32_t.
constexpr std::int32_t System(std::int32_t index) {
    return static_cast<std::int32_t>(0xFF000000u | static_cast<std::uint32_t>(index));
}

// Some values appear twice: clSilver and clLtGray are both 0xC0C0C0, and clGray and clDkGray are
// both 0x808080. The order of entries therefore decides which name a value maps back to.
constexpr std::array<NamedConstant, 52> kColors = {{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
    {"clScrollBar", System(0)},
    {"clBackground", System(1)},
    {"clActiveCaption", System(2)},
    {"clInactiveCaption", System(3)},
    {"clMenu", System(4)},
    {"clWindow", System(5)},
    {"clWindowFrame", System(6)},
    {"clMenuText", System(7)},
    {"clWindowText", System(8)},
    {"clCaptionText", System(9)},
    {"clActiveBorder", System(10)},
    {"clInactiveBorder", System(11)},
    {"clAppWorkSpace", System(12)},
    {"clHighlight", System(13)},
    {"clHighlightText", System(14)},
    {"clBtnFace", System(15)},
    {"clBtnShadow", System(16)},
    {"clGrayText", System(17)},
    {"clBtnText", System(18)},
    {"clInactiveCaptionText", System(19)},
    {"clBtnHighlight", System(20)},
    {"cl3DDkShadow", System(21)},
    {"cl3DLight", System(22)},
    {"clInfoText", System(23)},
    {"clInfoBk", System(24)},
    {"clHotLight", System(26)},
    {"clGradientActiveCaption", System(27)},
    {"clGradientInactiveCaption", System(28)},
}};

// crSizeAll and crSize share -22, so NameOf(-22) yields crSizeAll because it comes first.
constexpr std::array<NamedConstant, 23> kCursors = {{
    {"crDefault", 0},      {"crNone", -1},       {"crArrow", -2},     {"crCross", -3},
    {"crIBeam", -4},       {"crSizeAll", -22},   {"crSizeNESW", -6},  {"crSizeNS", -7},
    {"crSizeNWSE", -8},    {"crSizeWE", -9},     {"crUpArrow", -10},  {"crHourGlass", -11},
    {"crDrag", -12},       {"crNoDrop", -13},    {"crHSplit", -14},   {"crVSplit", -15},
    {"crMultiDrag", -16},  {"crSQLWait", -17},   {"crNo", -18},       {"crAppStart", -19},
    {"crHelp", -20},       {"crHandPoint", -21}, {"crSize", -22},
}};

template <std::size_t N>
std::optional<std::int32_t> ValueOf(const std::array<NamedConstant, N>& table,
                                    std::string_view name) {
    // A linear scan: "CLBTNFACE" finds clBtnFace, and a name found in no entry gives nullopt.
    for (const NamedConstant& entry : table) {
        if (EqualsIgnoringAsciiCase(entry.name, name)) return entry.value;
    }
    return std::nullopt;
}

template <std::size_t N>
std::optional<std::string_view> NameOf(const std::array<NamedConstant, N>& table,
                                       std::int32_t value) {
    // Returns the first entry with exactly this value, so table order settles any duplicate.
    for (const NamedConstant& entry : table) {
        if (entry.value == value) return entry.name;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::int32_t> ColorConstant(std::string_view name) { return ValueOf(kColors, name); }
std::optional<std::string_view> ColorConstantName(std::int32_t value) {
    return NameOf(kColors, value);
}
std::optional<std::int32_t> CursorConstant(std::string_view name) {
    return ValueOf(kCursors, name);
}
std::optional<std::string_view> CursorConstantName(std::int32_t value) {
    return NameOf(kCursors, value);
}
