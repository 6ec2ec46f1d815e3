#pragma once

// Test classes for the dialog file reader: objects that record every property the reader sets,
// as "Component.Property=value" lines in one log shared by a whole dialog, in order.

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dialog_reader.h"

class TestObject : public DialogObject {
public:
    TestObject(std::string path, std::span<const PropertyInfo> properties,
               std::vector<std::string>& log)
        : path_(std::move(path)), properties_(properties), log_(log) {}

    const std::string& path() const { return path_; }
    std::span<const PropertyInfo> Properties() const override { return properties_; }
    bool SetProperty(const PropertyInfo& property, PropertyValue value) override;
    DialogObject* SubObject(const PropertyInfo& property) override;
    DialogObject* AddCollectionItem(const PropertyInfo& property, std::size_t index) override;

    // The last picture set on this object (its Picture.Data).
    const Picture* picture() const { return picture_ ? &*picture_ : nullptr; }

private:
    std::string path_;
    std::span<const PropertyInfo> properties_;
    std::vector<std::string>& log_;
    std::map<std::string, std::unique_ptr<TestObject>> children_;
    std::vector<std::unique_ptr<TestObject>> items_;
    std::optional<Picture> picture_;
};

// The dialog of a test: owns every control the reader creates.
struct TestDialog {
    std::vector<std::string> log;
    std::unique_ptr<TestObject> form;
    std::vector<std::unique_ptr<TestObject>> controls;

    TestDialog();
    TestObject* Find(const std::string& name);
};

// TTestLabel, TTestMemo, TTestPageControl, TTestTabSheet, TTestImage, TTestStatusBar,
// TTestNumbers; creation is logged as "create Name in Parent".
std::span<const KnownClass> TestClasses(TestDialog& dialog);

// Parses and applies; the error message, or "" on success.
std::string ReadInto(TestDialog& dialog, std::span<const std::uint8_t> bytes);
std::string ReadInto(TestDialog& dialog, const std::string& bytes);
