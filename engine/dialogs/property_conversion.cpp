/*
 * Converts a value read from a dialog file into the PropertyValue field used by the property's
 * type. ConvertDialogValue chooses a helper by the property's type; each helper checks the stored
 * value's type and range and returns Skipped on a mismatch. Strings, Picture and Binary are the
 * only properties that report Failed, together with a cause. Text values pass through StoredText
 * and WideToText, which use the platform conversion when one is supplied.
 */
#include "property_conversion.h"

#include <cmath>
#include <limits>

#include "ascii_case.h"
#include "named_constants.h"
#include "utf8_text.h"

namespace {

using T = DialogValueType;

bool IsInteger(T type) {
    return type == T::Int8 || type == T::Int16 || type == T::Int32 || type == T::Int64;
}

bool IsFloat(T type) {
    return type == T::Single || type == T::Double || type == T::Extended;
}

// A default Conversion is Converted with an empty cause.
Conversion Skip() { return {ConversionOutcome::Skipped, {}}; }
Conversion Fail(std::string cause) { return {ConversionOutcome::Failed, std::move(cause)}; }
Conversion Done() { return {}; }

bool FitsInt32(std::int64_t value) {
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

// Any integer type is accepted as long as it fits in 32 bits; 3000000000, for example, is skipped.
Conversion Integer32(const DialogValue& stored, PropertyValue& out) {
    if (!IsInteger(stored.type) || !FitsInt32(stored.integer)) return Skip();
    out.integer = stored.integer;
    return Done();
}

// Integers are widened to double; all other non-float types are skipped.
Conversion Float(const DialogValue& stored, PropertyValue& out) {
    if (IsInteger(stored.type)) {
        out.real = static_cast<double>(stored.integer);
    } else if (IsFloat(stored.type)) {
        out.real = stored.real;
    } else {
        return Skip();
    }
    return Done();
}

Conversion Currency(const DialogValue& stored, PropertyValue& out) {
    constexpr std::int64_t kUnit = 10000;
    // A stored currency value is kept as it is. A plain integer is scaled by kUnit, so 3 becomes
    // 30000, and the bounds check keeps that multiplication from overflowing: integers beyond
    // ±922337203685477 are skipped.
    if (stored.type == T::Currency) {
        out.integer = stored.integer;
    } else if (IsInteger(stored.type) &&
               stored.integer >= std::numeric_limits<std::int64_t>::min() / kUnit &&
               stored.integer <= std::numeric_limits<std::int64_t>::max() / kUnit) {
        out.integer = stored.integer * kUnit;
    } else {
        return Skip();
    }
    return Done();
}

Conversion DateTime(const DialogValue& stored, PropertyValue& out) {
    // Dates and floats both carry their number in `real`; NaN and infinities are skipped.
    if (stored.type != T::Date && !IsFloat(stored.type)) return Skip();
    if (!std::isfinite(stored.real)) return Skip();
    out.real = stored.real;
    return Done();
}

// Returns -1 when the name is not in the list.
int IndexOfName(std::span<const std::string_view> names, std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (EqualsIgnoringAsciiCase(names[i], name)) return static_cast<int>(i);
    }
    return -1;
}

Conversion Enumeration(const DialogValue& stored, const PropertyInfo& property,
                       PropertyValue& out) {
    // Only identifiers convert, to their position in the names list; a number or an unknown
    // identifier is skipped.
    if (stored.type != T::Ident) return Skip();
    const int index = IndexOfName(property.names, stored.text);
    if (index < 0) return Skip();
    out.integer = index;
    return Done();
}

Conversion Set(const DialogValue& stored, const PropertyInfo& property, PropertyValue& out) {
    // A table with more than 63 names is skipped outright, so every index fits the shift. One
    // unknown element skips the whole set, and an empty set gives 0.
    if (stored.type != T::Set || property.names.size() > 63) return Skip();
    std::int64_t bits = 0;
    for (const std::string& element : stored.elements) {
        const int index = IndexOfName(property.names, element);
        if (index < 0) return Skip();
        bits |= std::int64_t{1} << index;
    }
    out.integer = bits;
    return Done();
}

Conversion Constant(const DialogValue& stored, std::optional<std::int32_t> (*lookup)(std::string_view),
                    PropertyValue& out) {
    // An identifier is looked up as a named constant; any other value follows the 32-bit integer
    // rule.
    if (stored.type == T::Ident) {
        const auto value = lookup(stored.text);
        if (!value) return Skip();
        out.integer = *value;
        return Done();
    }
    return Integer32(stored, out);
}

Conversion Strings(const DialogValue& stored, const DialogTextConversion& conversion,
                   PropertyValue& out) {
    if (stored.type != T::List) return Fail("the value is not a list of texts");
    out.lines.reserve(stored.items.size());
    for (const DialogValue& item : stored.items) {
        std::string line;
        // Every item must be a text; the first item that is not makes the whole list fail.
        if (!StoredText(item, conversion, line)) return Fail("an item of the list is not a text");
        out.lines.push_back(std::move(line));
    }
    return Done();
}

// A view over the string's own bytes with no copy made, valid only while `text` lives and stays
// unchanged.
std::span<const std::uint8_t> BytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

Conversion PictureValue(const DialogValue& stored, PropertyValue& out) {
    if (stored.type != T::Binary) return Fail("the picture is not binary data");
    PictureDecode decode = DecodePictureData(BytesOf(stored.text));
    // The decoder's error text becomes the failure cause.
    if (!decode.ok()) return Fail(std::move(decode.error));
    out.picture = std::move(decode.picture);
    return Done();
}

}  // namespace

std::string WideToText(std::u16string_view wide, const DialogTextConversion& conversion) {
    if (conversion.wide_to_text) return conversion.wide_to_text(wide);
    std::string text;
    text.reserve(wide.size());
    // Without a platform conversion, each code unit below 256 becomes that byte and any other unit
    // becomes '?': U+00E9 keeps byte 0xE9, while U+20AC and each half of a surrogate pair become
    // '?'.
    for (const char16_t unit : wide) text += unit < 256 ? static_cast<char>(unit) : '?';
    return text;
}

bool StoredText(const DialogValue& stored, const DialogTextConversion& conversion,
                std::string& out) {
    switch (stored.type) {
        case T::String:
        case T::LString: out = stored.text; return true;
        case T::WString: out = WideToText(stored.wide, conversion); return true;
        // UTF-8 is first turned into UTF-16, so it goes through the same wide conversion as wide
        // text.
        case T::Utf8String: out = WideToText(Utf8ToUtf16(stored.text), conversion); return true;
        default: return false;
    }
}

Conversion ConvertDialogValue(const DialogValue& stored, const PropertyInfo& property,
                              const DialogTextConversion& conversion, PropertyValue& out) {
    switch (property.type) {
        case PropertyType::Integer: return Integer32(stored, out);
        case PropertyType::Int64:
            // Any integer type is taken, with no range check.
            if (!IsInteger(stored.type)) return Skip();
            out.integer = stored.integer;
            return Done();
        case PropertyType::Float: return Float(stored, out);
        case PropertyType::Currency: return Currency(stored, out);
        case PropertyType::DateTime: return DateTime(stored, out);
        case PropertyType::Boolean:
            // Only the True and False tokens convert; numbers are not treated as booleans.
            if (stored.type != T::False && stored.type != T::True) return Skip();
            out.integer = stored.type == T::True ? 1 : 0;
            return Done();
        case PropertyType::Text:
            // For a Text property, a value that is not text is skipped rather than failed.
            return StoredText(stored, conversion, out.text) ? Done() : Skip();
        case PropertyType::Enumeration: return Enumeration(stored, property, out);
        case PropertyType::Color: return Constant(stored, ColorConstant, out);
        case PropertyType::Cursor: return Constant(stored, CursorConstant, out);
        case PropertyType::Set: return Set(stored, property, out);
        case PropertyType::Strings: return Strings(stored, conversion, out);
        case PropertyType::Picture: return PictureValue(stored, out);
        case PropertyType::Binary:
            if (stored.type != T::Binary) return Fail("the value is not binary data");
            // The raw bytes are kept in the text field.
            out.text = stored.text;
            return Done();
        case PropertyType::Component:
        case PropertyType::Collection:
        // These types are left to the reader, so they are always skipped here.
        case PropertyType::Object: return Skip();
    }
    // Reached only for a type value outside the listed enumerators.
    return Skip();
}
