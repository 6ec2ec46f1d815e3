/*
 * Parses a dialog file into a DialogFile tree. ReadHeader checks the resource header and the
 * signature through a ByteCursor, then StreamParser walks the component records recursively and
 * fills in their properties and typed values. Every read goes through the cursor, which throws
 * StreamFault when bytes run out or when a length cannot fit the remaining data; the parser throws
 * the same fault for bad types and for nesting that is too deep. While it reads, the parser tracks
 * the current component name and top-level property name, so ParseDialogFile can turn a fault into
 * an "Error reading" message.
 */
#include "dialog_stream.h"

#include <cstring>
#include <new>
#include <utility>

#include "extended_float.h"

namespace {

constexpr std::uint8_t kHeaderMark = 0xFF;
constexpr std::uint16_t kRcData = 10;
constexpr std::string_view kSignature = "TPF0";

// A failure inside the stream; the parser adds the component and property it had reached.
struct StreamFault {
    std::string cause;
};

// A bounded cursor over the file's bytes: every read checks the bytes left first.
class ByteCursor {
public:
    // The cursor only views the bytes, so the span's storage must outlive it.
    explicit ByteCursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t left() const { return bytes_.size() - position_; }
    std::size_t position() const { return position_; }

    std::uint8_t Byte() {
        Need(1);
        return bytes_[position_++];
    }
    std::uint8_t PeekByte() {
        Need(1);
        return bytes_[position_];
    }
    // Reads little-endian by folding from the last byte down: the bytes 34 12 with size 2 give
    // 0x1234.
    std::uint64_t Unsigned(int size) {
        Need(static_cast<std::size_t>(size));
        std::uint64_t value = 0;
        for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes_[position_ + i];
        position_ += static_cast<std::size_t>(size);
        return value;
    }
    std::string Bytes(std::size_t count) {
        Need(count);
        std::string text(reinterpret_cast<const char*>(bytes_.data() + position_), count);
        position_ += count;
        return text;
    }
    // A 32-bit length read as signed: a negative one is damage, a positive one must fit in
    // what is left of the file times `unit` bytes before anything is allocated.
    std::size_t Length(std::size_t unit) {
        // The four bytes are reinterpreted as signed, so FF FF FF FF gives -1 and is refused
        // rather than becoming a length of about four billion.
        const auto raw = static_cast<std::int32_t>(static_cast<std::uint32_t>(Unsigned(4)));
        if (raw < 0) throw StreamFault{"negative length"};
        const auto count = static_cast<std::size_t>(raw);
        // Dividing left() by unit instead of multiplying count cannot overflow: with 9 bytes left
        // and unit 2, a count of 5 is refused and a count of 4 is accepted.
        if (count > left() / unit) throw StreamFault{"length beyond the end of the data"};
        return count;
    }
    // The single length byte limits a short text to 255 characters.
    std::string ShortText() { return Bytes(Byte()); }
    // Bytes up to a zero byte, which is consumed; the zero must come before the end.
    std::string ZeroEnded() {
        const auto* start = bytes_.data() + position_;
        // Searching only left() bytes keeps memchr inside the span; with no bytes left it finds no
        // zero, and the name is refused.
        const void* zero = std::memchr(start, 0, left());
        if (zero == nullptr) throw StreamFault{"unterminated name"};
        const auto count = static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - start);
        std::string text = Bytes(count);
        ++position_;
        return text;
    }

private:
    void Need(std::size_t count) const {
        if (count > left()) throw StreamFault{"unexpected end of data"};
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// Shifts the value's top stored byte up to bit 63 and then back with an arithmetic shift, which
// copies its sign bit: 0xFF with size 1 becomes -1, while 0x7F stays 127.
std::int64_t SignExtend(std::uint64_t raw, int size) {
    const int shift = 64 - 8 * size;
    return static_cast<std::int64_t>(raw << shift) >> shift;
}

template <typename Float, typename Raw>
double FloatFromBits(Raw bits) {
    Float value;
    static_assert(sizeof value == sizeof bits);
    std::memcpy(&value, &bits, sizeof value);
    return static_cast<double>(value);
}

class StreamParser {
public:
    explicit StreamParser(ByteCursor& cursor) : cursor_(cursor) {}

    void Record(DialogRecord& record, int depth) {
        Enter(depth);
        // A first byte below 0xF0 is taken as the length byte of the class name, so no prefix is
        // read. The prefix is stored before has_position reads its flags.
        if (cursor_.PeekByte() >= 0xF0) {
            record.prefix = cursor_.Byte();
            if (record.has_position()) {
                const auto type = static_cast<DialogValueType>(cursor_.Byte());
                if (type != DialogValueType::Int8 && type != DialogValueType::Int16 &&
                    type != DialogValueType::Int32) {
                    throw StreamFault{"child position is not an integer"};
                }
                Value(type, record.position, depth);
            }
        }
        record.class_name = cursor_.ShortText();
        record.name = cursor_.ShortText();
        // Set as soon as the name is known, so that a fault from here on is reported against this
        // component.
        component_ = record.name;
        named_ = true;
        Properties(record.properties, depth);
        // Cleared before the children are read, so a fault that happens between properties and
        // children names only the component.
        property_.clear();
        while (cursor_.PeekByte() != 0) {
            record.children.emplace_back();
            Record(record.children.back(), depth + 1);
            // Each child overwrote component_ with its own name, so it is set back before the next
            // child or the closing zero byte is read.
            component_ = record.name;
        }
        // Consumes the zero byte that ends the children.
        cursor_.Byte();
    }

    bool named() const { return named_; }
    const std::string& component() const { return component_; }
    const std::string& property() const { return property_; }

private:
    static void Enter(int depth) {
        // The root is depth 0, so levels 0 through kMaxDialogNesting - 1 are accepted.
        if (depth >= kMaxDialogNesting) throw StreamFault{"nesting too deep"};
    }

    // Properties until a zero byte; the top-level name is the one that errors name.
    void Properties(std::vector<DialogProperty>& properties, int depth) {
        // Only the outermost call, found while the marker is still -1, records property names for
        // errors. Nested calls from collection items leave property_ as the top-level name, and
        // the outer call resets the marker to -1 when it ends.
        const bool top = depth_of_property_ < 0;
        if (top) depth_of_property_ = depth;
        while (cursor_.PeekByte() != 0) {
            properties.emplace_back();
            DialogProperty& property = properties.back();
            property.name = cursor_.ShortText();
            if (top) property_ = property.name;
            Value(static_cast<DialogValueType>(cursor_.Byte()), property.value, depth);
        }
        cursor_.Byte();
        if (top) depth_of_property_ = -1;
    }

    void Value(DialogValueType type, DialogValue& value, int depth) {
        // The type byte is checked before the switch, so any byte above 21 is an error and never
        // reaches the switch as an unnamed enum value.
        if (static_cast<int>(type) > kLastDialogValueType) throw StreamFault{"unknown value type"};
        value.type = type;
        switch (type) {
            case DialogValueType::Null:
            case DialogValueType::False:
            case DialogValueType::True:
            case DialogValueType::Nil: return;
            case DialogValueType::List: return List(value, depth + 1);
            case DialogValueType::Int8: value.integer = SignExtend(cursor_.Unsigned(1), 1); return;
            case DialogValueType::Int16: value.integer = SignExtend(cursor_.Unsigned(2), 2); return;
            case DialogValueType::Int32: value.integer = SignExtend(cursor_.Unsigned(4), 4); return;
            case DialogValueType::Int64:
            case DialogValueType::Currency:
                value.integer = static_cast<std::int64_t>(cursor_.Unsigned(8));
                return;
            case DialogValueType::Extended: return Extended(value);
            case DialogValueType::Single:
                value.real = FloatFromBits<float>(static_cast<std::uint32_t>(cursor_.Unsigned(4)));
                return;
            case DialogValueType::Double:
            case DialogValueType::Date:
                value.real = FloatFromBits<double>(cursor_.Unsigned(8));
                return;
            case DialogValueType::String:
            case DialogValueType::Ident: value.text = cursor_.ShortText(); return;
            case DialogValueType::LString:
            case DialogValueType::Utf8String:
            // Length(1) bounds the byte count by what is left, so an oversized declared length
            // fails before the string is allocated.
            case DialogValueType::Binary: value.text = cursor_.Bytes(cursor_.Length(1)); return;
            case DialogValueType::WString: return Wide(value);
            case DialogValueType::Set: return Set(value);
            case DialogValueType::Collection: return Collection(value, depth + 1);
        }
    }

    void Extended(DialogValue& value) {
        // The ten stored bytes are kept alongside the converted value, so the exact value survives
        // even where a double cannot hold it.
        value.text = cursor_.Bytes(10);
        std::array<std::uint8_t, 10> raw{};
        std::memcpy(raw.data(), value.text.data(), raw.size());
        value.real = ExtendedToDouble(raw);
    }

    void Wide(DialogValue& value) {
        // Length(2) checks the count against left()/2, so resize never asks for more code units
        // than the file could supply; each unit is read little-endian.
        const std::size_t count = cursor_.Length(2);
        value.wide.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            value.wide[i] = static_cast<char16_t>(cursor_.Unsigned(2));
        }
    }

    void Set(DialogValue& value) {
        // Element names are read until one of length zero, which ends the set and is not stored.
        for (std::string element = cursor_.ShortText(); !element.empty();
             element = cursor_.ShortText()) {
            value.elements.push_back(std::move(element));
        }
    }

    void List(DialogValue& value, int depth) {
        // The caller has already added one to depth, so each nested list counts one level. The
        // loop stops at a Null type byte, which it consumes.
        Enter(depth);
        for (auto type = static_cast<DialogValueType>(cursor_.Byte());
             type != DialogValueType::Null; type = static_cast<DialogValueType>(cursor_.Byte())) {
            value.items.emplace_back();
            Value(type, value.items.back(), depth);
        }
    }

    void Collection(DialogValue& value, int depth) {
        Enter(depth);
        while (cursor_.PeekByte() != 0) {
            value.collection.emplace_back();
            DialogCollectionItem& item = value.collection.back();
            const auto type = static_cast<DialogValueType>(cursor_.Byte());
            // An item may start with an integer index of type 2, 3 or 4, which must then be
            // followed by the list mark; otherwise the item must start with the list mark itself.
            // In both cases its properties follow, ended by a zero byte.
            if (type == DialogValueType::Int8 || type == DialogValueType::Int16 ||
                type == DialogValueType::Int32) {
                item.has_index = true;
                item.index.emplace_back();
                Value(type, item.index.back(), depth);
                if (cursor_.Byte() != static_cast<std::uint8_t>(DialogValueType::List)) {
                    throw StreamFault{"collection item does not start with a list mark"};
                }
            } else if (type != DialogValueType::List) {
                throw StreamFault{"collection item does not start with a list mark"};
            }
            Properties(item.properties, depth);
        }
        // Consumes the zero byte that ends the collection.
        cursor_.Byte();
    }

    ByteCursor& cursor_;
    std::string component_;
    std::string property_;
    int depth_of_property_ = -1;
    bool named_ = false;
};

bool ReadHeader(ByteCursor& cursor, DialogFileHeader& header) {
    // Any fault inside the header becomes false, so a short or malformed header gives the
    // invalid-format text rather than an "Error reading" message.
    try {
        if (cursor.Byte() != kHeaderMark) return false;
        header.resource_type = static_cast<std::uint16_t>(cursor.Unsigned(2));
        if (header.resource_type != kRcData) return false;
        header.resource_name = cursor.ZeroEnded();
        header.memory_flags = static_cast<std::uint16_t>(cursor.Unsigned(2));
        header.stream_size = static_cast<std::uint32_t>(cursor.Unsigned(4));
        // The stream size read above is stored but never compared with the data.
        return cursor.Bytes(kSignature.size()) == kSignature;
    } catch (const StreamFault&) {
        return false;
    }
}

}  // namespace

std::string DialogReadErrorText(std::string_view component, std::string_view property,
                                std::string_view cause) {
    // Component Form1, property Caption and cause X give "Error reading Form1.Caption: X"; with an
    // empty property the dot is left out.
    std::string text = "Error reading ";
    text += component;
    if (!property.empty()) {
        text += '.';
        text += property;
    }
    text += ": ";
    text += cause;
    return text;
}

DialogParse ParseDialogFile(std::span<const std::uint8_t> bytes) {
    DialogParse parse;
    ByteCursor cursor(bytes);
    // On a bad header the root stays default-constructed and only the error is set.
    if (!ReadHeader(cursor, parse.file.header)) {
        parse.error = kInvalidStreamFormat;
        return parse;
    }
    StreamParser parser(cursor);
    try {
        parser.Record(parse.file.root, 0);
        // Records where the root record ended; any bytes after it are not examined.
        parse.file.end = cursor.position();
    } catch (const StreamFault& fault) {
        // Before the root record has a name there is no component to name: the stream is
        // simply not a form.
        parse.error = parser.named() ? DialogReadErrorText(parser.component(), parser.property(),
                                                           fault.cause)
                                     : std::string(kInvalidStreamFormat);
    } catch (const std::bad_alloc&) {
        // Lengths are checked against the file, but a tree of many tiny values can still
        // outgrow the memory of a 32-bit process.
        parse.file.root = {};
        // The partial tree is dropped before the message is built, which frees its memory first.
        parse.error = DialogReadErrorText(parser.component(), parser.property(), "out of memory");
    }
    return parse;
}
