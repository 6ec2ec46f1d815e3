// Fuzz target of the dialog file reader: the first byte chooses what the rest is fed to.
//   even: a whole dialog file, parsed and applied to fuzz classes whose properties cover every
//         property type (pictures, item lists, collections, references, sub-objects)
//   odd:  a "Picture.Data" value, decoded by the picture decoders
// Built as a libFuzzer program with QOR_LIBFUZZER, otherwise run by fuzz_driver over the seeds.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "dialog_reader.h"
#include "picture.h"

namespace {

// Used as the names for both the set and the enumeration properties.
constexpr std::string_view kNames[] = {"alpha", "beta", "gamma", "fsBold", "akLeft"};
constexpr PropertyInfo kFontProperties[] = {
    {"Name", PropertyType::Text},
    {"Size", PropertyType::Integer},
    {"Style", PropertyType::Set, kNames},
    {"Color", PropertyType::Color},
};
constexpr PropertyInfo kStringsProperties[] = {{"Strings", PropertyType::Strings}};
constexpr PropertyInfo kPictureProperties[] = {{"Data", PropertyType::Picture}};
// Property names are paired with every property type. Lines and Items get a strings table and
// Picture and Font get their own, all through SubObject.
constexpr PropertyInfo kControlProperties[] = {
    {"Int", PropertyType::Integer},      {"Big", PropertyType::Int64},
    {"Float", PropertyType::Float},      {"Price", PropertyType::Currency},
    {"When", PropertyType::DateTime},    {"Flag", PropertyType::Boolean},
    {"Caption", PropertyType::Text},     {"Kind", PropertyType::Enumeration, kNames},
    {"Color", PropertyType::Color},      {"Cursor", PropertyType::Cursor},
    {"Anchors", PropertyType::Set, kNames},
    {"Lines", PropertyType::Object},     {"Items", PropertyType::Object},
    {"Picture", PropertyType::Object},   {"Font", PropertyType::Object},
    {"Panels", PropertyType::Collection},
    {"Ref", PropertyType::Component},    {"Data", PropertyType::Binary},
};

// Takes every property value it is handed. It adds up the sizes of the text, lines and pixels, so
// each decoded value is read.
class FuzzObject : public DialogObject {
public:
    explicit FuzzObject(std::span<const PropertyInfo> properties) : properties_(properties) {}
    std::span<const PropertyInfo> Properties() const override { return properties_; }
    bool SetProperty(const PropertyInfo&, PropertyValue value) override {
        received_ += value.text.size() + value.lines.size() + value.picture.pixels.size();
        return true;
    }
    // The table is chosen by property name: Picture and Font get their own tables, and every other
    // sub-object gets the Strings table.
    DialogObject* SubObject(const PropertyInfo& property) override {
        std::span<const PropertyInfo> table = kStringsProperties;
        if (property.name == "Picture") table = kPictureProperties;
        if (property.name == "Font") table = kFontProperties;
        // children_ owns the sub-object. It is held through a unique_ptr, so the returned pointer
        // stays valid when the vector grows, for as long as this object lives.
        children_.push_back(std::make_unique<FuzzObject>(table));
        return children_.back().get();
    }
    DialogObject* AddCollectionItem(const PropertyInfo&, std::size_t) override {
        // Each collection item gets the full control table, so items can nest further objects.
        children_.push_back(std::make_unique<FuzzObject>(kControlProperties));
        return children_.back().get();
    }

private:
    std::span<const PropertyInfo> properties_;
    std::vector<std::unique_ptr<FuzzObject>> children_;
    std::size_t received_ = 0;
};

struct FuzzDialog {
    // The root object the file is applied to. controls owns every control that the create callback
    // makes.
    FuzzObject form{kControlProperties};
    std::vector<std::unique_ptr<FuzzObject>> controls;
};

void ReadDialog(std::span<const std::uint8_t> bytes) {
    FuzzDialog dialog;
    // Any of the six class names makes a new control with the full table. The parent, owner and
    // name arguments are ignored.
    const auto create = [&dialog](DialogObject&, DialogObject&, std::string_view) {
        dialog.controls.push_back(std::make_unique<FuzzObject>(kControlProperties));
        return static_cast<DialogObject*>(dialog.controls.back().get());
    };
    const KnownClass classes[] = {{"TLabel", create}, {"TImage", create}, {"TMemo", create},
                                  {"TPanel", create}, {"TButton", create}, {"TStatusBar", create}};
    // A DialogReadError just ends the read of bad input. Exceptions of any other type are not
    // caught here.
    try {
        ReadDialogBytes(bytes, dialog.form, classes, {});
    } catch (const DialogReadError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input has no selector byte.
    if (size == 0) return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    // The first byte only picks the reader. The remaining size - 1 bytes are the input.
    if (data[0] % 2 == 0) {
        ReadDialog(rest);
    } else {
        (void)DecodePictureData(rest);
    }
    return 0;
}
