// Prints a dialog file in the text form (dialog_text.h), so that compiling the text gives the
// same bytes (bytes after the root record, which readers ignore, are left out).
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dialog_stream.h"
#include "dialog_text.h"
#include "extended_float.h"

namespace qordialog {
namespace {

using T = DialogValueType;

// Stricter than the lexer's word rules: no '@' start and no '-', so a name that passes scans back
// as a single Word.
bool IsWord(std::string_view text) {
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) {
        return false;
    }
    for (const char c : text) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) return false;
    }
    return true;
}

// Comparison ignores case, so an Ident such as "NIL" is also printed in ident(...) form instead of
// bare.
bool IsKeyword(std::string_view word) {
    static const char* const kKeywords[] = {"true", "false", "nil", "null", "nan", "inf"};
    std::string lower(word);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* keyword : kKeywords) {
        if (lower == keyword) return true;
    }
    return false;
}

// Printable ASCII in quotes, every other unit as #N.
template <typename Units>
std::string Quoted(const Units& units) {
    // An empty sequence yields '' because no unit would open a quote.
    if (units.empty()) return "''";
    std::string out;
    bool open = false;
    for (const auto unit : units) {
        // Going through the unsigned type makes a char byte above 127 print as 128..255, e.g. byte
        // 0xE9 as #233, not a negative number.
        const auto code = static_cast<std::uint32_t>(
            static_cast<std::make_unsigned_t<typename Units::value_type>>(unit));
        if (code >= 32 && code < 127) {
            if (!open) out += '\'', open = true;
            out += static_cast<char>(code);
            // A quote is doubled, matching the lexer's escape.
            if (code == '\'') out += '\'';
        } else {
            if (open) out += '\'', open = false;
            // Example: "A\nB" becomes 'A'#10'B'.
            out += '#' + std::to_string(code);
        }
    }
    if (open) out += '\'';
    return out;
}

std::string Hex(std::string_view bytes, const std::string& indent) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A new line, indented two beyond indent, starts every 32 bytes, so the result always
        // begins with a line break when bytes is not empty.
        if (i % 32 == 0) out += "\n" + indent + "  ";
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out += kDigits[byte >> 4];
        out += kDigits[byte & 15];
    }
    return out;
}

std::string Float(double value, int digits) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    std::string out = text;
    // ".0" keeps whole values such as 3 printing as "3.0", so they differ from an integer literal.
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

std::string Currency(std::int64_t units) {
    const bool negative = units < 0;
    // Negating in unsigned arithmetic handles INT64_MIN without overflow.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    // The value is in ten-thousandths: -12345 gives "-1.2345", 5 gives "0.0005".
    std::string decimals = std::to_string(magnitude % 10000);
    decimals.insert(0, 4 - decimals.size(), '0');
    return std::string(negative ? "-" : "") + std::to_string(magnitude / 10000) + "." + decimals;
}

int SmallestWidth(std::int64_t value) {
    if (value >= -128 && value <= 127) return 1;
    if (value >= -32768 && value <= 32767) return 2;
    if (value >= INT32_MIN && value <= INT32_MAX) return 4;
    return 8;
}

std::string Integer(const DialogValue& value) {
    const int width = value.type == T::Int8 ? 1 : value.type == T::Int16 ? 2 : value.type == T::Int32 ? 4 : 8;
    const std::string digits = std::to_string(value.integer);
    // A bare number is printed only when its smallest width equals the stored width; 100 stored as
    // Int8 prints 100, stored as Int32 prints int32(100).
    if (SmallestWidth(value.integer) == width) return digits;
    return "int" + std::to_string(8 * width) + "(" + digits + ")";
}

std::string Extended(const DialogValue& value) {
    // Decimal form is used only when converting the double back reproduces the stored bytes
    // exactly; substr(3) strips Hex's leading line break and two spaces, since indent is empty.
    const auto again = DoubleToExtended(value.real);
    if (std::isfinite(value.real) &&
        std::memcmp(again.data(), value.text.data(), again.size()) == 0) {
        return Float(value.real, 17);
    }
    return "extended80(" + Hex(value.text, "").substr(3) + ")";
}

class Lister {
public:
    std::string out;

    void Record(const DialogRecord& record, const std::string& indent) {
        // inline takes precedence over inherited when both flags are set.
        const char* keyword = record.is_inline() ? "inline" : record.inherited() ? "inherited" : "object";
        out += indent + keyword + " " + record.name + ": " + record.class_name;
        if (record.has_position()) out += " [" + Value(record.position, indent) + "]";
        out += "\n";
        Properties(record.properties, indent + "  ");
        for (const DialogRecord& child : record.children) Record(child, indent + "  ");
        out += indent + "end\n";
    }

private:
    void Properties(const std::vector<DialogProperty>& properties, const std::string& indent) {
        for (const DialogProperty& property : properties) {
            out += indent + property.name + " = " + Value(property.value, indent) + "\n";
        }
    }

    std::string Value(const DialogValue& value, const std::string& indent) {
        switch (value.type) {
            case T::Null: return "null";
            case T::List: return List(value, indent);
            case T::Int8:
            case T::Int16:
            case T::Int32:
            case T::Int64: return Integer(value);
            case T::Extended: return Extended(value);
            case T::String: return Quoted(value.text);
            case T::LString:
                // Only LStrings of at most 255 bytes get the long(...) marker; longer ones print
                // like a String.
                return value.text.size() > 255 ? Quoted(value.text) : "long(" + Quoted(value.text) + ")";
            case T::Ident:
                return IsWord(value.text) && !IsKeyword(value.text) ? value.text
                                                                     : "ident(" + Quoted(value.text) + ")";
            case T::False: return "False";
            case T::True: return "True";
            case T::Binary: return "{" + Hex(value.text, indent) + "}";
            case T::Set: return Set(value);
            case T::Nil: return "nil";
            case T::Collection: return Collection(value, indent);
            case T::Single: return "single(" + Float(value.real, 9) + ")";
            case T::Double: return "double(" + Float(value.real, 17) + ")";
            case T::Date: return "date(" + Float(value.real, 17) + ")";
            case T::Currency: return "currency(" + Currency(value.integer) + ")";
            case T::WString: return "wide(" + Quoted(value.wide) + ")";
            case T::Utf8String: return "utf8(" + Quoted(value.text) + ")";
        }
        // Reached only for a type value outside the listed cases.
        return "null";
    }

    std::string List(const DialogValue& value, const std::string& indent) {
        std::string text = "(";
        for (const DialogValue& item : value.items) {
            text += "\n" + indent + "  " + Value(item, indent + "  ");
        }
        return text + ")";
    }

    static std::string Set(const DialogValue& value) {
        std::string text = "[";
        for (std::size_t i = 0; i < value.elements.size(); ++i) {
            if (i > 0) text += ", ";
            text += value.elements[i];
        }
        return text + "]";
    }

    std::string Collection(const DialogValue& value, const std::string& indent) {
        std::string text = "<";
        for (const DialogCollectionItem& item : value.collection) {
            text += "\n" + indent + "  item";
            // Only the first element of the index is printed.
            if (item.has_index) text += " " + Value(item.index.front(), indent);
            text += "\n";
            // A separate Lister collects the item's properties so they go into text rather than
            // this->out.
            Lister nested;
            nested.Properties(item.properties, indent + "    ");
            text += nested.out + indent + "  end";
        }
        return text + ">";
    }
};

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// On a parse failure the result carries the error and empty text.
Listed ListDialogFile(std::span<const std::uint8_t> bytes) {
    Listed listed;
    const DialogParse parse = ParseDialogFile(bytes);
    if (!parse.ok()) {
        listed.error = parse.error;
        return listed;
    }
    const DialogFileHeader& header = parse.file.header;
    std::string& out = listed.text;
    // Each @ line is written only when the header differs from its default: the upper-cased root
    // class name, memory flags 0x1030, and a stream size equal to the bytes after the header.
    if (header.resource_name != Upper(parse.file.root.class_name)) {
        const std::string& name = header.resource_name;
        out += "@resource-name " + (IsWord(name) ? name : Quoted(name)) + "\n";
    }
    if (header.memory_flags != 0x1030) {
        out += "@memory-flags " + std::to_string(header.memory_flags) + "\n";
    }
    // Sum of the header field sizes around the name; for the name "TFORM1" it is 1+2+6+1+2+4 = 16.
    const std::size_t header_size = 1 + 2 + header.resource_name.size() + 1 + 2 + 4;
    if (header.stream_size != parse.file.end - header_size) {
        out += "@stream-size " + std::to_string(header.stream_size) + "\n";
    }
    Lister lister;
    lister.Record(parse.file.root, "");
    out += lister.out;
    return listed;
}

}  // namespace qordialog
