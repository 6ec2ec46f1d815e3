#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "control_kinds.h"
#include "dialog_reader.h"

// The properties of a control, of the dialog window or of a sub-object (Font, Lines, Items,
// Picture...): one value per entry of the object's property table, set by the dialog file
// reader, by the rules of a dialog and by the binding.
//
// The *property text form* is how rules read and write properties by name: texts as they are,
// integers in decimal, booleans "True" and "False", enumerations and set elements by their
// identifiers (a set as "a,b"), colours and cursors in decimal (a named constant such as clRed
// is accepted when writing), a component by its name, a list of lines (Lines, Items) as its
// lines joined by CR LF. A dotted name (Font.Name) reaches into a sub-object. Pictures and
// binary data have no text form.

class PropertyBag : public DialogObject {
  public:
    // `kind` chooses the tables of the sub-objects.
    PropertyBag(std::span<const PropertyInfo> table, ControlKind kind);
    ~PropertyBag() override;

    PropertyBag(const PropertyBag&) = delete;
    PropertyBag& operator=(const PropertyBag&) = delete;

    // ---- The reader's view ----
    std::span<const PropertyInfo> Properties() const override { return table_; }
    bool SetProperty(const PropertyInfo& property, PropertyValue value) override;
    DialogObject* SubObject(const PropertyInfo& property) override;

    // ---- Named access ----
    // The entry of the table with this name (ASCII letter case ignored), or nullptr.
    const PropertyInfo* Find(std::string_view name) const;
    // The value of a property of the table; a default value for a name not in the table.
    const PropertyValue& Value(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    // Sets a property of the table (nothing for a name not in it).
    void Set(std::string_view name, PropertyValue value);
    std::int64_t Integer(std::string_view name) const { return Value(name).integer; }
    void SetInteger(std::string_view name, std::int64_t value);
    const std::string& TextValue(std::string_view name) const { return Value(name).text; }
    void SetTextValue(std::string_view name, std::string value);
    // The sub-object of an Object property, made on first use; nullptr for other names.
    PropertyBag* Sub(std::string_view name);
    const PropertyBag* Sub(std::string_view name) const;

    // ---- Text form ----
    // The text of a property (dotted names reach into sub-objects), or nothing when the object
    // has no such property or the property has no text form.
    std::optional<std::string> PropertyText(std::string_view path) const;
    // Sets a property from its text form; false when there is no such property or the text does
    // not convert to its type (nothing changes then).
    bool SetPropertyText(std::string_view path, std::string_view text);

    // The name a component reference shows in the text form; empty for sub-objects.
    virtual std::string ReferenceName() const { return {}; }

  protected:
    // Gives a property its initial value, without calling PropertyChanged; a dotted name
    // reaches into a sub-object.
    void SetDefault(std::string_view name, std::int64_t integer);

    // Called after a property of this object, or of one of its sub-objects, changed; `name` is
    // the property of this object (the sub-object's name for a change inside it).
    virtual void PropertyChanged(std::string_view name) { (void)name; }

  private:
    std::size_t IndexOf(const PropertyInfo& property) const;
    bool ParseText(const PropertyInfo& property, std::string_view text, PropertyValue& out) const;
    std::optional<std::string> FormatText(const PropertyInfo& property,
                                          const PropertyValue& value) const;
    std::optional<std::string> ObjectText(std::string_view name) const;

    std::span<const PropertyInfo> table_;
    ControlKind kind_;
    std::vector<PropertyValue> values_;
    std::vector<std::unique_ptr<PropertyBag>> subs_;  // parallel to the table; made on first use
    PropertyBag* owner_ = nullptr;                    // for a sub-object: its owner
    std::string owner_property_;                      // ... and the owner's property name
};

// The lines of a text as a list of lines: breaks at CR LF, a lone CR or a lone LF; a break at
// the very end adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);
// The lines joined, each followed by CR LF.
std::string JoinLines(const std::vector<std::string>& lines);
