#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dialog_stream.h"
#include "picture.h"

// Reading a dialog file into a dialog window and its controls.
//
// The caller (the control model) describes what it knows: the known classes, each with a
// factory, and for every object (the dialog, a control, a sub-object such as Font) its
// property table. The reader creates a control for each child record of a known class, in file
// order, inside the control of the enclosing record, and sets its properties from the stored
// values converted to each property's type.
//
// Reading is lenient: a property the object does not have, or a value that does not convert to
// its type, is skipped; a record of an unknown class is skipped with everything inside it.
// Only a value that a control reads for itself (PropertyType Strings, Picture, Binary) fails
// the reading when it is broken, with "Error reading " + component + "." + property + ": " +
// cause. A damaged stream fails with a message naming the component reached, a wrong header or
// signature with "Invalid stream format", a file that cannot be read with the file error.

// The types a property can have; the reader converts a stored value to it.
enum class PropertyType {
    Integer,      // signed 32-bit: any stored integer within range
    Int64,        // any stored integer
    Float,        // any stored integer or float (single, double, extended)
    Currency,     // currency (units of 1/10000) or an integer (whole units)
    DateTime,     // date, or a float (days since 1899-12-30)
    Boolean,      // False or True
    Text,         // 8-bit text: short and long texts as stored, wide and UTF-8 texts converted
                  // to the system code page
    Enumeration,  // an identifier among the property's names; the value is its position
    Color,        // an integer, or a colour constant (clRed, clBtnFace, ...)
    Cursor,       // an integer, or a cursor constant (crDefault, crHandPoint, ...)
    Set,          // element names among the property's names; the value has bit i for name i
    Strings,      // a list of texts (Lines.Strings, Items.Strings); read by the control itself
    Collection,   // a collection: each item's properties go to an item object of the property
    Component,    // the name of a component of the dialog (resolved after the whole file), or nil
    Picture,      // the picture data of an image (picture.h); read by the control itself
    Binary,       // other binary data; read by the control itself
    Object,       // a sub-object with properties of its own (Font, Lines, Picture)
};

struct PropertyInfo {
    std::string_view name;  // matched ignoring ASCII letter case
    PropertyType type;
    std::span<const std::string_view> names = {};  // Enumeration and Set: the names in order
};

class DialogObject;

// A stored value converted to its property's type; the field used follows the type.
struct PropertyValue {
    std::int64_t integer = 0;  // Integer, Int64, Currency (1/10000), Boolean (0, 1),
                               // Enumeration, Color, Cursor, Set (bits)
    double real = 0;           // Float, DateTime
    std::string text;          // Text; Binary (the bytes)
    std::vector<std::string> lines;     // Strings
    ::Picture picture;                  // Picture
    DialogObject* component = nullptr;  // Component; nullptr for nil
};

// The dialog, a control, a collection item or a sub-object, as the reader sees it.
class DialogObject {
public:
    virtual ~DialogObject() = default;

    // This object's properties.
    virtual std::span<const PropertyInfo> Properties() const = 0;

    // Sets a property of Properties() (not Object, not Collection) to a converted value.
    // False when the object refuses the value (out of its range, say): skipped like any
    // value that does not convert.
    virtual bool SetProperty(const PropertyInfo& property, PropertyValue value) = 0;

    // The object behind a property of type Object, or nullptr.
    virtual DialogObject* SubObject(const PropertyInfo& property) {
        (void)property;
        return nullptr;
    }

    // Collections: called with index 0 for the first stored item (the collection is cleared
    // then) and counting up; returns the new item, or nullptr to skip the item.
    virtual DialogObject* AddCollectionItem(const PropertyInfo& property, std::size_t index) {
        (void)property;
        (void)index;
        return nullptr;
    }
};

// A class a dialog file may use.
struct KnownClass {
    std::string_view name;  // matched ignoring ASCII letter case
    // Creates a control named `name`, owned by `dialog` and placed inside `parent` (the dialog
    // or an enclosing control). The control lives as long as the dialog.
    std::function<DialogObject*(DialogObject& dialog, DialogObject& parent,
                                std::string_view name)>
        create;
};

// What the reader needs from the platform: wide text to the system code page.
struct DialogTextConversion {
    std::function<std::string(std::u16string_view)> wide_to_text;
};

// The failure of a reading; what() is the message.
class DialogReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Applies a parsed dialog file to an empty dialog: the root record's properties to the dialog
// itself, then each child record as above. Throws DialogReadError.
void ApplyDialogFile(const DialogFile& file, DialogObject& dialog,
                     std::span<const KnownClass> known_classes,
                     const DialogTextConversion& conversion);

// Parses and applies the bytes of a dialog file. Throws DialogReadError.
void ReadDialogBytes(std::span<const std::uint8_t> bytes, DialogObject& dialog,
                     std::span<const KnownClass> known_classes,
                     const DialogTextConversion& conversion);

// Reads the dialog file at `path` (8-bit path). A file that cannot be opened or read fails
// with "Cannot open file \"" + path + "\"" and the cause. Throws DialogReadError.
void ReadDialogFile(const std::string& path, DialogObject& dialog,
                    std::span<const KnownClass> known_classes,
                    const DialogTextConversion& conversion);
