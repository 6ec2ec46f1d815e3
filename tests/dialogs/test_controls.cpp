/*
 * Test objects for the dialog reader. Each TestObject has a path and a fixed PropertyInfo table,
 * and it appends one "path.Name=value" line per SetProperty to a log vector shared with its
 * dialog. Sub-objects and collection items are made on first use with paths that extend their
 * owner's and with the same log, so every write of one read lands in one list, in the reader's
 * order. TestClasses gives the reader factories that log each creation and hand the new object to
 * TestDialog::controls. ReadInto runs ReadDialogBytes on the dialog's form with those classes.
 */
#include "test_controls.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace {

// Value names of the enumeration and set properties below, given to PropertyInfo as its third
// member.
constexpr std::string_view kAlignments[] = {"taLeftJustify", "taRightJustify", "taCenter"};
constexpr std::string_view kAnchors[] = {"akLeft", "akTop", "akRight", "akBottom"};
constexpr std::string_view kFontStyles[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// Properties of a Font sub-object; SubObjectProperties picks this table for the name "Font".
constexpr PropertyInfo kFontProperties[] = {
    {"Name", PropertyType::Text},
    {"Size", PropertyType::Integer},
    {"Color", PropertyType::Color},
    {"Style", PropertyType::Set, kFontStyles},
};
// The fallback table for any sub-object that is neither Font nor Picture, such as the memo's Lines
// and Items.
constexpr PropertyInfo kStringsProperties[] = {{"Strings", PropertyType::Strings}};
constexpr PropertyInfo kPictureProperties[] = {{"Data", PropertyType::Picture}};
// The table of every item that AddCollectionItem makes, such as the entries of a status bar's
// Panels.
constexpr PropertyInfo kPanelProperties[] = {
    {"Text", PropertyType::Text},
    {"Width", PropertyType::Integer},
};

constexpr PropertyInfo kFormProperties[] = {
    {"Caption", PropertyType::Text},
    {"ClientWidth", PropertyType::Integer},
    {"Color", PropertyType::Color},
    {"Font", PropertyType::Object},
    {"ActiveControl", PropertyType::Component},
};
constexpr PropertyInfo kLabelProperties[] = {
    {"Caption", PropertyType::Text},       {"Left", PropertyType::Integer},
    {"Tag", PropertyType::Integer},        {"Hint", PropertyType::Text},
    {"Visible", PropertyType::Boolean},    {"Color", PropertyType::Color},
    {"Cursor", PropertyType::Cursor},      {"Font", PropertyType::Object},
    {"Alignment", PropertyType::Enumeration, kAlignments},
    {"Anchors", PropertyType::Set, kAnchors},
    {"FocusControl", PropertyType::Component},
};
constexpr PropertyInfo kMemoProperties[] = {
    {"Lines", PropertyType::Object},
    {"Items", PropertyType::Object},
    {"Tag", PropertyType::Integer},
};
constexpr PropertyInfo kPageControlProperties[] = {{"ActivePage", PropertyType::Component}};
constexpr PropertyInfo kTabSheetProperties[] = {{"Caption", PropertyType::Text}};
constexpr PropertyInfo kImageProperties[] = {{"Picture", PropertyType::Object}};
constexpr PropertyInfo kStatusBarProperties[] = {{"Panels", PropertyType::Collection}};
// Covers the numeric types: Float and DateTime print through Number, Binary as its text, and
// Currency, Int64 and Integer through the integer member.
constexpr PropertyInfo kNumbersProperties[] = {
    {"Ratio", PropertyType::Float},     {"Price", PropertyType::Currency},
    {"When", PropertyType::DateTime},   {"Big", PropertyType::Int64},
    {"Data", PropertyType::Binary},     {"Count", PropertyType::Integer},
};

// "%.17g" gives enough significant digits for a double to read back exactly, so 0.1 logs as
// 0.10000000000000001 and the tests compare exact values.
std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Picks the PropertyValue member to show from the property's type. Strings end each line with '|',
// so {"a","b"} gives "a|b|" and an empty list gives "". Every type without its own case prints the
// integer member.
std::string Format(const PropertyInfo& property, const PropertyValue& value) {
    switch (property.type) {
        case PropertyType::Float:
        case PropertyType::DateTime: return Number(value.real);
        case PropertyType::Text:
        case PropertyType::Binary: return value.text;
        case PropertyType::Strings: {
            std::string text;
            for (const std::string& line : value.lines) text += line + "|";
            return text;
        }
        case PropertyType::Component:
            // Every object this file creates is a TestObject, which the cast relies on; a null
            // component logs as "nil".
            return value.component ? static_cast<TestObject*>(value.component)->path() : "nil";
        case PropertyType::Picture:
            return "picture " + value.picture.class_name + " " + std::to_string(value.picture.width) +
                   "x" + std::to_string(value.picture.height);
        default: return std::to_string(value.integer);
    }
}

// Dispatches by the sub-object's property name, not by its owner.
std::span<const PropertyInfo> SubObjectProperties(std::string_view name) {
    if (name == "Font") return kFontProperties;
    if (name == "Picture") return kPictureProperties;
    return kStringsProperties;
}

}  // namespace

// Logs before storing anything and returns true for every property. Only a Picture value is kept,
// moved into picture_, so that picture() can return it.
bool TestObject::SetProperty(const PropertyInfo& property, PropertyValue value) {
    log_.push_back(path_ + "." + std::string(property.name) + "=" + Format(property, value));
    if (property.type == PropertyType::Picture) picture_ = std::move(value.picture);
    return true;
}

DialogObject* TestObject::SubObject(const PropertyInfo& property) {
    // operator[] inserts an empty pointer on the first lookup, so each named sub-object is made
    // once and later calls return the same child, e.g. "Form.Font", then "Form.Font.Size=8".
    std::unique_ptr<TestObject>& child = children_[std::string(property.name)];
    if (!child) {
        child = std::make_unique<TestObject>(path_ + "." + std::string(property.name),
                                             SubObjectProperties(property.name), log_);
    }
    return child.get();
}

DialogObject* TestObject::AddCollectionItem(const PropertyInfo& property, std::size_t index) {
    // Index 0 drops the items of an earlier read, so a collection read twice starts afresh; the
    // path uses the index as given, e.g. "StatusBar1.Panels[2]".
    if (index == 0) items_.clear();
    items_.push_back(std::make_unique<TestObject>(
        path_ + "." + std::string(property.name) + "[" + std::to_string(index) + "]",
        kPanelProperties, log_));
    return items_.back().get();
}

// log is declared before form, so it already exists when the form stores its reference to it.
TestDialog::TestDialog() : form(std::make_unique<TestObject>("Form", kFormProperties, log)) {}

// A linear search of the created controls by path; sub-objects and collection items are not in
// controls, and no match gives nullptr.
TestObject* TestDialog::Find(const std::string& name) {
    for (const auto& control : controls) {
        if (control->path() == name) return control.get();
    }
    return nullptr;
}

std::span<const KnownClass> TestClasses(TestDialog& dialog) {
    // Each factory binds one property table. The created control's path is its bare name, not
    // qualified by its parent, and the first DialogObject argument is unused.
    auto factory = [&dialog](std::span<const PropertyInfo> properties) {
        return [&dialog, properties](DialogObject&, DialogObject& parent, std::string_view name) {
            const std::string parent_name = static_cast<TestObject&>(parent).path();
            dialog.log.push_back("create " + std::string(name) + " in " + parent_name);
            dialog.controls.push_back(
                std::make_unique<TestObject>(std::string(name), properties, dialog.log));
            return static_cast<DialogObject*>(dialog.controls.back().get());
        };
    };
    // The returned span must outlive this call, so the table lives in thread-local storage. Each
    // call refills it, which invalidates an earlier span on the same thread and rebinds the
    // factories to the latest dialog.
    static thread_local std::vector<KnownClass> classes;
    classes = {
        {"TTestLabel", factory(kLabelProperties)},
        {"TTestMemo", factory(kMemoProperties)},
        {"TTestPageControl", factory(kPageControlProperties)},
        {"TTestTabSheet", factory(kTabSheetProperties)},
        {"TTestImage", factory(kImageProperties)},
        {"TTestStatusBar", factory(kStatusBarProperties)},
        {"TTestNumbers", factory(kNumbersProperties)},
    };
    return classes;
}

std::string ReadInto(TestDialog& dialog, std::span<const std::uint8_t> bytes) {
    DialogTextConversion conversion;  // the default: code units below 256 kept, others '?'
    try {
        ReadDialogBytes(bytes, *dialog.form, TestClasses(dialog), conversion);
    } catch (const DialogReadError& error) {
        // Only DialogReadError is turned into a message; any other exception propagates to the
        // test.
        return error.what();
    }
    return "";
}

std::string ReadInto(TestDialog& dialog, const std::string& bytes) {
    // Views the string's bytes as unsigned without copying them; the string outlives the call.
    return ReadInto(dialog, std::span<const std::uint8_t>(
                                reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}
