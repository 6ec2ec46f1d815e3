/*
 * Turns a parsed dialog file into live controls: the root record's properties go to the dialog,
 * each child record of a known class creates a control inside its parent, recursively, and each
 * stored property is routed by the type of the property found for it. Properties that name
 * components are only queued while the records are walked and are resolved at the end against a
 * case-insensitive name table, so a property may name a component defined later in the file. The
 * file is read whole into memory before parsing; open, read, parse and conversion failures all
 * surface as DialogReadError.
 */
#include "dialog_reader.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "ascii_case.h"
#include "property_conversion.h"

namespace {

// Linear search ignoring ASCII case; the first matching entry wins, and nullptr means the object
// has no such property.
const PropertyInfo* FindProperty(const DialogObject& object, std::string_view name) {
    for (const PropertyInfo& property : object.Properties()) {
        if (EqualsIgnoringAsciiCase(property.name, name)) return &property;
    }
    return nullptr;
}

const KnownClass* FindClass(std::span<const KnownClass> known_classes, std::string_view name) {
    for (const KnownClass& known : known_classes) {
        if (EqualsIgnoringAsciiCase(known.name, name)) return &known;
    }
    return nullptr;
}

// Component names are keyed in lower case so that reference lookups ignore ASCII case, as property
// and class lookups do.
std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = AsciiLower(c);
    return lower;
}

// A property naming a component, set once the whole file has been read.
struct PendingReference {
    DialogObject* object;
    PropertyInfo property;
    // The component name as written in the file, matched later ignoring case.
    std::string target;
};

class DialogApplier {
public:
    DialogApplier(DialogObject& dialog, std::span<const KnownClass> known_classes,
                  const DialogTextConversion& conversion)
        : dialog_(dialog), known_classes_(known_classes), conversion_(conversion) {}

    // Order matters: the root is registered before its children so they can name it, and
    // references are resolved only after every record has been created and registered.
    void Apply(const DialogFile& file) {
        Register(file.root.name, dialog_);
        ApplyProperties(dialog_, file.root.name, file.root.properties);
        for (const DialogRecord& child : file.root.children) Child(child, dialog_);
        ResolveReferences();
    }

private:
    // A record of a known class becomes a control inside `parent`; any other record is
    // skipped together with the records inside it.
    void Child(const DialogRecord& record, DialogObject& parent) {
        const KnownClass* known = FindClass(known_classes_, record.class_name);
        // A class without a factory, or a factory that returns nullptr below, drops the record and
        // every record nested in it, just like an unknown class.
        if (known == nullptr || !known->create) return;
        DialogObject* control = known->create(dialog_, parent, record.name);
        if (control == nullptr) return;
        Register(record.name, *control);
        ApplyProperties(*control, record.name, record.properties);
        for (const DialogRecord& child : record.children) Child(child, *control);
    }

    // The first component of a name wins; names are unique in a well-formed file.
    void Register(const std::string& name, DialogObject& object) {
        // emplace keeps an existing entry, so a repeated name still maps to the first object;
        // records without a name are not registered and so cannot be referenced.
        if (!name.empty()) components_.emplace(LowerAscii(name), &object);
    }

    void ApplyProperties(DialogObject& object, std::string_view component,
                         const std::vector<DialogProperty>& properties) {
        for (const DialogProperty& property : properties) {
            ApplyProperty(object, component, property.name, property.value);
        }
    }

    // Follows a dotted path (every part but the last names a sub-object) and sets the last
    // part from the value. Anything that does not fit is stepped over.
    void ApplyProperty(DialogObject& object, std::string_view component, std::string_view path,
                       const DialogValue& value) {
        DialogObject* target = &object;
        std::string_view rest = path;
        // For "Font.Name" the loop finds Font, requires it to be of type Object, steps into its
        // sub-object and leaves rest as "Name"; a path without dots skips the loop.
        for (std::size_t dot = rest.find('.'); dot != std::string_view::npos;
             dot = rest.find('.')) {
            const PropertyInfo* part = FindProperty(*target, rest.substr(0, dot));
            if (part == nullptr || part->type != PropertyType::Object) return;
            target = target->SubObject(*part);
            if (target == nullptr) return;
            rest.remove_prefix(dot + 1);
        }
        const PropertyInfo* property = FindProperty(*target, rest);
        if (property == nullptr) return;
        switch (property->type) {
            // A sub-object is not assigned as a whole, only through dotted paths to its own
            // properties.
            case PropertyType::Object: return;
            case PropertyType::Component: return Reference(*target, *property, value);
            case PropertyType::Collection: return Collection(*target, component, *property, value);
            // The full dotted path is passed on so that an error reads, for example, Error reading
            // Button1.Font.Name: followed by the cause.
            default: return Convert(*target, component, path, *property, value);
        }
    }

    void Convert(DialogObject& target, std::string_view component, std::string_view path,
                 const PropertyInfo& property, const DialogValue& value) {
        PropertyValue converted;
        const Conversion conversion = ConvertDialogValue(value, property, conversion_, converted);
        // Only a Failed conversion stops the read; any outcome other than Converted leaves the
        // property untouched, and a refusal from SetProperty is ignored too.
        if (conversion.outcome == ConversionOutcome::Failed) {
            throw DialogReadError(DialogReadErrorText(component, path, conversion.cause));
        }
        if (conversion.outcome == ConversionOutcome::Converted) {
            target.SetProperty(property, std::move(converted));
        }
    }

    void Reference(DialogObject& target, const PropertyInfo& property, const DialogValue& value) {
        // nil clears the reference at once with a null component; an identifier is deferred until
        // all components exist; any other value type is skipped.
        if (value.type == DialogValueType::Nil) {
            target.SetProperty(property, PropertyValue{});
        } else if (value.type == DialogValueType::Ident) {
            pending_.push_back({&target, property, value.text});
        }
    }

    void Collection(DialogObject& target, std::string_view component,
                    const PropertyInfo& property, const DialogValue& value) {
        // A value that is not a collection is skipped; an item the object declines still uses up
        // its index, so later items keep their stored positions, and item errors name the
        // enclosing component.
        if (value.type != DialogValueType::Collection) return;
        for (std::size_t i = 0; i < value.collection.size(); ++i) {
            DialogObject* item = target.AddCollectionItem(property, i);
            if (item != nullptr) ApplyProperties(*item, component, value.collection[i].properties);
        }
    }

    // References to components that do not exist are skipped like any bad value.
    void ResolveReferences() {
        // A name with no registered component leaves the property as it was.
        for (const PendingReference& pending : pending_) {
            const auto found = components_.find(LowerAscii(pending.target));
            if (found == components_.end()) continue;
            PropertyValue value;
            value.component = found->second;
            pending.object->SetProperty(pending.property, std::move(value));
        }
    }

    DialogObject& dialog_;
    std::span<const KnownClass> known_classes_;
    const DialogTextConversion& conversion_;
    std::unordered_map<std::string, DialogObject*> components_;
    std::vector<PendingReference> pending_;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The cause is the system's text for the given errno value.
std::string OpenError(const std::string& path, int error) {
    return "Cannot open file \"" + path + "\". " + std::generic_category().message(error);
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    // errno is cleared so that its value after fopen belongs to fopen.
    errno = 0;
    // The unique_ptr closes the file on every exit, including the throws below.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) throw DialogReadError(OpenError(path, errno));
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[65536];
    for (;;) {
        const std::size_t count = std::fread(block, 1, sizeof block, file.get());
        bytes.insert(bytes.end(), block, block + count);
        // A short read ends the loop, at end of file or on an error; a 100,000-byte file is read
        // as 65,536 then 34,464 bytes, and one of exactly 65,536 bytes takes one more read that
        // returns 0.
        if (count < sizeof block) break;
    }
    // ferror tells a failed read from end of file; EIO is reported when errno stayed 0.
    if (std::ferror(file.get())) throw DialogReadError(OpenError(path, errno ? errno : EIO));
    return bytes;
}

}  // namespace

void ApplyDialogFile(const DialogFile& file, DialogObject& dialog,
                     std::span<const KnownClass> known_classes,
                     const DialogTextConversion& conversion) {
    DialogApplier(dialog, known_classes, conversion).Apply(file);
}

void ReadDialogBytes(std::span<const std::uint8_t> bytes, DialogObject& dialog,
                     std::span<const KnownClass> known_classes,
                     const DialogTextConversion& conversion) {
    const DialogParse parse = ParseDialogFile(bytes);
    // A parse failure throws with the parser's own message before anything is applied to the
    // dialog.
    if (!parse.ok()) throw DialogReadError(parse.error);
    ApplyDialogFile(parse.file, dialog, known_classes, conversion);
}

void ReadDialogFile(const std::string& path, DialogObject& dialog,
                    std::span<const KnownClass> known_classes,
                    const DialogTextConversion& conversion) {
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    ReadDialogBytes(bytes, dialog, known_classes, conversion);
}
