/*
 * Keeps one PropertyValue per entry of a property table, finds entries by name with ASCII letter
 * case ignored, and converts values to and from the property text form. The sub-object of an
 * Object property is a separate bag that Sub makes on first request and links to its owner, so a
 * change inside it is also reported to the owner under the sub-object's name. A dotted path is
 * split at its first dot and the rest is handled by the sub-object, recursively. SetProperty and
 * Set call PropertyChanged; SetDefault writes without calling it.
 */
#include "property_bag.h"

#include <charconv>

#include "ascii_case.h"
#include "integer_text.h"
#include "named_constants.h"

namespace {

// Only space characters are removed; tabs and other whitespace stay part of the text.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Returns the first name equal to `name` with ASCII case ignored; that position is what an
// enumeration stores and what a set's bit number means.
std::optional<std::size_t> NameIndex(std::span<const std::string_view> names,
                                     std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (EqualsIgnoringAsciiCase(names[i], name)) return i;
    }
    return std::nullopt;
}

std::optional<std::int64_t> ParseSet(std::span<const std::string_view> names,
                                     std::string_view text) {
    text = Trim(text);
    // Brackets are optional, but a leading '[' requires a trailing ']'. With names {x,y,z}, "[z,
    // x]" gives bit 2 plus bit 0, which is 5; "" and "[]" both give 0.
    if (!text.empty() && text.front() == '[') {
        if (text.back() != ']') return std::nullopt;
        text = text.substr(1, text.size() - 2);
    }
    std::int64_t bits = 0;
    while (!Trim(text).empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view element = Trim(text.substr(0, comma));
        const std::optional<std::size_t> index = NameIndex(names, element);
        // An unknown element, or one at position 63 or beyond, rejects the whole text, so the
        // shift below always stays within a non-negative int64.
        if (!index || *index >= 63) return std::nullopt;
        bits |= std::int64_t{1} << *index;
        // The last element has no comma after it. A trailing comma leaves empty text, which also
        // ends the loop, so "x," is accepted.
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return bits;
}

// Lists the names of the set bits in table order, comma-separated without spaces: bits 5 with
// names {x,y,z} gives "x,z". Bits that have no name are dropped.
std::string FormatSet(std::span<const std::string_view> names, std::int64_t bits) {
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < 63; ++i) {
        if ((bits >> i) & 1) {
            if (!text.empty()) text += ',';
            text += names[i];
        }
    }
    return text;
}

std::optional<double> ParseReal(std::string_view text) {
    text = Trim(text);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole trimmed text must be consumed, so "1.5x" fails, and so does empty text. from_chars
    // also does not accept a leading '+'.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// A single default-constructed value, handed out by const reference for every name that is not in
// the table.
const PropertyValue& EmptyValue() {
    static const PropertyValue empty;
    return empty;
}

}  // namespace

// CR LF counts as one break. "a\r\nb\n" gives {"a","b"}, "a\n\nb" gives {"a","","b"}, and empty
// text gives no lines.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // Text after the last break becomes the final line. A break at the very end leaves start equal
    // to the size, so no empty line is added.
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

// Puts CR LF between lines and none after the last. SplitLines on the result gives back the same
// lines unless the last line is empty or a line contains a break.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += lines[i];
    }
    return text;
}

// Every property starts with a default-constructed value and no sub-object. Both vectors match the
// table's size, so an IndexOf position is valid in each.
PropertyBag::PropertyBag(std::span<const PropertyInfo> table, ControlKind kind)
    : table_(table), kind_(kind), values_(table.size()), subs_(table.size()) {}

PropertyBag::~PropertyBag() = default;

const PropertyInfo* PropertyBag::Find(std::string_view name) const {
    for (const PropertyInfo& info : table_) {
        if (EqualsIgnoringAsciiCase(info.name, name)) return &info;
    }
    return nullptr;
}

// Uses pointer arithmetic, so `property` must be an entry of this object's own table; that is why
// callers pass in what Find returned.
std::size_t PropertyBag::IndexOf(const PropertyInfo& property) const {
    return static_cast<std::size_t>(&property - table_.data());
}

const PropertyValue& PropertyBag::Value(std::string_view name) const {
    const PropertyInfo* info = Find(name);
    return info != nullptr ? values_[IndexOf(*info)] : EmptyValue();
}

bool PropertyBag::SetProperty(const PropertyInfo& property, PropertyValue value) {
    // The entry the reader passes may belong to another table, so it is looked up again by name in
    // this object's table; an unknown name returns false.
    const PropertyInfo* own = Find(property.name);
    if (own == nullptr) return false;
    // The whole value is replaced, so any field not set in `value` goes back to its default.
    values_[IndexOf(*own)] = std::move(value);
    PropertyChanged(own->name);
    // Only the direct owner is told, under the name of the property that holds this sub-object;
    // the owner's own owner is not told.
    if (owner_ != nullptr) owner_->PropertyChanged(owner_property_);
    return true;
}

void PropertyBag::Set(std::string_view name, PropertyValue value) {
    if (const PropertyInfo* info = Find(name)) SetProperty(*info, std::move(value));
}

void PropertyBag::SetDefault(std::string_view name, std::int64_t integer) {
    const std::size_t dot = name.find('.');
    if (dot != std::string_view::npos) {
        // A dotted name goes through the creating Sub, so it may make the sub-object. An unknown
        // first part makes the call do nothing.
        if (PropertyBag* sub = Sub(name.substr(0, dot))) sub->SetDefault(name.substr(dot + 1), integer);
        return;
    }
    // Only the integer field is written; the value's other fields keep what they had.
    if (const PropertyInfo* info = Find(name)) values_[IndexOf(*info)].integer = integer;
}

void PropertyBag::SetInteger(std::string_view name, std::int64_t value) {
    // A fresh value holds only the integer, so the property's text, lines and other fields are
    // cleared.
    PropertyValue stored;
    stored.integer = value;
    Set(name, std::move(stored));
}

void PropertyBag::SetTextValue(std::string_view name, std::string value) {
    PropertyValue stored;
    stored.text = std::move(value);
    Set(name, std::move(stored));
}

DialogObject* PropertyBag::SubObject(const PropertyInfo& property) {
    return Sub(property.name);
}

PropertyBag* PropertyBag::Sub(std::string_view name) {
    const PropertyInfo* info = Find(name);
    if (info == nullptr || info->type != PropertyType::Object) return nullptr;
    std::unique_ptr<PropertyBag>& sub = subs_[IndexOf(*info)];
    // The sub-object is made only once. When the kind has no table for this name, nothing is
    // stored and nullptr is returned, so the lookup runs again on the next call.
    if (!sub) {
        const std::span<const PropertyInfo> table = SubObjectProperties(kind_, info->name);
        if (table.empty()) return nullptr;
        sub = std::make_unique<PropertyBag>(table, kind_);
        sub->owner_ = this;
        sub->owner_property_ = std::string(info->name);
    }
    return sub.get();
}

const PropertyBag* PropertyBag::Sub(std::string_view name) const {
    const PropertyInfo* info = Find(name);
    if (info == nullptr || info->type != PropertyType::Object) return nullptr;
    // Never creates a sub-object: this returns nullptr until the non-const Sub has made it.
    return subs_[IndexOf(*info)].get();
}

std::optional<std::string> PropertyBag::PropertyText(std::string_view path) const {
    const std::size_t dot = path.find('.');
    if (dot != std::string_view::npos) {
        const PropertyInfo* info = Find(path.substr(0, dot));
        if (info == nullptr || info->type != PropertyType::Object) return std::nullopt;
        // An Object property whose kind has no sub-object table has no text form. Reading never
        // creates a sub-object.
        if (SubObjectProperties(kind_, info->name).empty()) return std::nullopt;
        const PropertyBag* sub = Sub(path.substr(0, dot));
        if (sub == nullptr) {
            // A sub-object never set: its properties have their default values.
            const PropertyBag fresh(SubObjectProperties(kind_, info->name), kind_);
            return fresh.PropertyText(path.substr(dot + 1));
        }
        return sub->PropertyText(path.substr(dot + 1));
    }
    const PropertyInfo* info = Find(path);
    if (info == nullptr) return std::nullopt;
    // Object properties go through ObjectText; every other type goes through FormatText.
    if (info->type == PropertyType::Object) return ObjectText(info->name);
    return FormatText(*info, values_[IndexOf(*info)]);
}

// An object of lines (Lines, Items) shows its lines; other objects have no text form.
std::optional<std::string> PropertyBag::ObjectText(std::string_view name) const {
    const PropertyInfo* info = Find(name);
    // `name` always comes from an entry the caller has already found, so `info` is not null here.
    const std::span<const PropertyInfo> table = SubObjectProperties(kind_, info->name);
    // Only a sub-object whose table is a single Strings entry has a text form.
    if (table.size() != 1 || table[0].type != PropertyType::Strings) return std::nullopt;
    const PropertyBag* sub = Sub(name);
    // A lines object that has not been made yet reads as empty text.
    return sub == nullptr ? std::string() : JoinLines(sub->Value("Strings").lines);
}

bool PropertyBag::SetPropertyText(std::string_view path, std::string_view text) {
    const std::size_t dot = path.find('.');
    if (dot != std::string_view::npos) {
        // Goes through the creating Sub, so writing to a dotted name makes the sub-object even
        // when its text is then rejected.
        PropertyBag* sub = Sub(path.substr(0, dot));
        return sub != nullptr && sub->SetPropertyText(path.substr(dot + 1), text);
    }
    const PropertyInfo* info = Find(path);
    if (info == nullptr) return false;
    if (info->type == PropertyType::Object) {
        PropertyBag* sub = Sub(info->name);
        // Only a lines object accepts text. The new lines go through Set, so both the sub-object
        // and its owner are notified.
        if (sub == nullptr || !sub->Has("Strings") || sub->Properties().size() != 1) return false;
        PropertyValue lines;
        lines.lines = SplitLines(text);
        sub->Set("Strings", std::move(lines));
        return true;
    }
    PropertyValue value;
    // The text is parsed into a separate value, so the property stays unchanged when the text does
    // not convert.
    if (!ParseText(*info, text, value)) return false;
    return SetProperty(*info, std::move(value));
}

bool PropertyBag::ParseText(const PropertyInfo& property, std::string_view text,
                            PropertyValue& out) const {
    switch (property.type) {
        case PropertyType::Integer:
        case PropertyType::Int64: {
            // Int64 properties use the same 32-bit parser, so their text form accepts only the
            // 32-bit range.
            const std::optional<std::int32_t> value = ParseIntegerText(text);
            if (!value) return false;
            out.integer = *value;
            return true;
        }
        case PropertyType::Boolean:
            // Accepts exactly "True" or "False", trimmed, in any ASCII case.
            if (EqualsIgnoringAsciiCase(Trim(text), "True"))
                out.integer = 1;
            else if (EqualsIgnoringAsciiCase(Trim(text), "False"))
                out.integer = 0;
            else
                return false;
            return true;
        case PropertyType::Enumeration: {
            const std::optional<std::size_t> index = NameIndex(property.names, Trim(text));
            if (!index) return false;
            out.integer = static_cast<std::int64_t>(*index);
            return true;
        }
        case PropertyType::Set: {
            const std::optional<std::int64_t> bits = ParseSet(property.names, text);
            if (!bits) return false;
            out.integer = *bits;
            return true;
        }
        case PropertyType::Color:
        case PropertyType::Cursor: {
            // Tries decimal first, then the named-constant table for the property's type.
            std::optional<std::int32_t> value = ParseIntegerText(text);
            if (!value) {
                value = property.type == PropertyType::Color ? ColorConstant(Trim(text))
                                                             : CursorConstant(Trim(text));
            }
            if (!value) return false;
            out.integer = *value;
            return true;
        }
        case PropertyType::Float:
        case PropertyType::DateTime: {
            const std::optional<double> value = ParseReal(text);
            if (!value) return false;
            out.real = *value;
            return true;
        }
        // The text is stored exactly as given, including any surrounding spaces.
        case PropertyType::Text:
            out.text = std::string(text);
            return true;
        case PropertyType::Strings:
            out.lines = SplitLines(text);
            return true;
        // Currency, Picture, Binary, Component and Collection properties cannot be written through
        // the text form.
        default:
            return false;
    }
}

std::optional<std::string> PropertyBag::FormatText(const PropertyInfo& property,
                                                   const PropertyValue& value) const {
    switch (property.type) {
        case PropertyType::Integer:
        case PropertyType::Int64:
        case PropertyType::Color:
        case PropertyType::Cursor:
        // Currency shows its stored integer unscaled, so a value that the reader converted from
        // the integer 3 is stored and shown as 30000.
        case PropertyType::Currency:
            return std::to_string(value.integer);
        case PropertyType::Boolean:
            return value.integer != 0 ? "True" : "False";
        case PropertyType::Enumeration:
            // An index outside the names list is shown as its decimal number.
            if (value.integer >= 0 &&
                static_cast<std::uint64_t>(value.integer) < property.names.size()) {
                return std::string(property.names[static_cast<std::size_t>(value.integer)]);
            }
            return std::to_string(value.integer);
        case PropertyType::Set:
            return FormatSet(property.names, value.integer);
        case PropertyType::Float:
        case PropertyType::DateTime: {
            char buffer[64];
            // Without a format argument, to_chars writes the shortest text that reads back to the
            // same double.
            const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value.real);
            if (error != std::errc()) return std::nullopt;
            return std::string(buffer, end);
        }
        case PropertyType::Text:
            return value.text;
        case PropertyType::Strings:
            return JoinLines(value.lines);
        case PropertyType::Component: {
            // Only a component that is a bag has a name here; a null component, or one that is not
            // a bag, shows as empty text.
            const auto* bag = dynamic_cast<const PropertyBag*>(value.component);
            return bag != nullptr ? bag->ReferenceName() : std::string();
        }
        default:
            return std::nullopt;
    }
}
