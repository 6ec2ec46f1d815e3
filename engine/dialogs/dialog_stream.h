#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The dialog file: a binary form stream wrapped in a resource header, parsed into a tree of
// component records and typed values. Nothing here knows a control class; applying the tree
// to controls is dialog_reader.h.
//
// Resource header: 0xFF; resource type (16-bit LE, must be 10); resource name (8-bit, ends at
// a zero byte); memory flags (16-bit); stream size (32-bit, not interpreted); then the stream.
//
// Stream: "TPF0", then one component record:
//   prefix     optional; a byte 0xF0..0xFF whose low bits are flags (1 inherited, 2 child
//              position: an integer value of type 2, 3 or 4 follows, 4 inline)
//   class name, component name: short texts (a length byte, then that many 8-bit characters)
//   properties: pairs of a name (short text, dotted path) and a value, ended by a zero byte
//   children:   component records, ended by a zero byte
// A value is a type byte (DialogValueType) followed by its data. All numbers little-endian.
//
// Every length read from the file is checked against the bytes left before anything is
// allocated; nesting of records, lists and collections is limited to kMaxDialogNesting levels;
// an unknown type byte and a child position that is not an integer are errors. Bytes after the
// root record are ignored.

enum class DialogValueType : std::uint8_t {
    Null = 0,         // no data; ends a list
    List = 1,         // values until a Null
    Int8 = 2,         // the integer types keep their stored width
    Int16 = 3,
    Int32 = 4,
    Extended = 5,     // 80-bit float, kept as its 10 bytes
    String = 6,       // short text
    Ident = 7,        // identifier: enumeration value, named constant, component name
    False = 8,
    True = 9,
    Binary = 10,      // 32-bit length, bytes
    Set = 11,         // element names ended by an empty one
    LString = 12,     // 32-bit length, 8-bit characters
    Nil = 13,
    Collection = 14,  // items until a zero byte
    Single = 15,
    Currency = 16,    // 64-bit integer in units of 1/10000
    Date = 17,        // 64-bit float, days since 1899-12-30
    WString = 18,     // 32-bit count, UTF-16LE code units
    Int64 = 19,
    Utf8String = 20,  // 32-bit length, UTF-8 bytes
    Double = 21,
};
inline constexpr int kLastDialogValueType = 21;

// Deepest nesting of records inside records, values inside lists and collection items; a file
// that goes deeper is refused rather than read on the stack.
inline constexpr int kMaxDialogNesting = 64;

struct DialogValue;
struct DialogProperty;

struct DialogCollectionItem {
    bool has_index = false;
    std::vector<DialogValue> index;  // one integer value when has_index
    std::vector<DialogProperty> properties;
};

struct DialogValue {
    DialogValueType type = DialogValueType::Null;
    std::int64_t integer = 0;  // Int8, Int16, Int32, Int64; Currency in units of 1/10000
    double real = 0;           // Single, Double, Date; Extended converted to the nearest double
    // String, LString, Ident: the 8-bit characters; Utf8String: its bytes; Binary: the bytes;
    // Extended: the 10 stored bytes.
    std::string text;
    std::u16string wide;                          // WString
    std::vector<std::string> elements;            // Set
    std::vector<DialogValue> items;               // List
    std::vector<DialogCollectionItem> collection;  // Collection
};

struct DialogProperty {
    std::string name;  // as stored: a dotted path such as Font.Name
    DialogValue value;
};

struct DialogRecord {
    std::uint8_t prefix = 0;  // the prefix byte (0xF0..0xFF) or 0 when there is none
    DialogValue position;     // the child position, when the prefix has flag 2
    std::string class_name;
    std::string name;
    std::vector<DialogProperty> properties;
    std::vector<DialogRecord> children;

    bool inherited() const { return (prefix & 0x01) != 0; }
    bool has_position() const { return prefix != 0 && (prefix & 0x02) != 0; }
    bool is_inline() const { return (prefix & 0x04) != 0; }
};

struct DialogFileHeader {
    std::uint16_t resource_type = 10;
    std::string resource_name;
    std::uint16_t memory_flags = 0x1030;
    std::uint32_t stream_size = 0;
};

struct DialogFile {
    DialogFileHeader header;
    DialogRecord root;
    std::size_t end = 0;  // offset just after the root record; later bytes are ignored
};

struct DialogParse {
    DialogFile file;
    // Empty on success. "Invalid stream format" for a wrong header or signature; otherwise
    // "Error reading " + the component reached (+ "." + the property being read) + ": " + cause.
    std::string error;
    bool ok() const { return error.empty(); }
};

inline constexpr std::string_view kInvalidStreamFormat = "Invalid stream format";

// Parses a whole dialog file (resource header and form stream).
DialogParse ParseDialogFile(std::span<const std::uint8_t> bytes);

// The text of a message about a component or one of its properties:
// "Error reading " + component [+ "." + property] + ": " + cause.
std::string DialogReadErrorText(std::string_view component, std::string_view property,
                                std::string_view cause);

