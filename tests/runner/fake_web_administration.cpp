/*
 * A tree of nodes in memory stands in for the web server's administration objects. FakeWebObject
 * keeps only a path and looks its node up again on every call, so an object whose node was deleted
 * fails instead of reaching freed memory. Every call first goes through Call, which records its
 * text and applies `failing`, and only then through Find, which walks the path. Children live in
 * vectors by value, so a Node reference from AddChild or AddSite holds only until its parent's
 * child list changes.
 */
#include "fake_web_administration.h"

#include <algorithm>

#include "ascii_case.h"

namespace runnertest {

namespace {

using Node = FakeWebAdministration::Node;

// Splits on every "/", keeping empty parts: "w3svc/1" gives {"w3svc", "1"}, "a//b" gives {"a", "",
// "b"} and "" gives {""}.
std::vector<std::string> PathParts(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// First child whose name matches ignoring ASCII case, so "ROOT" finds "Root"; null when none does.
Node* ChildNamed(Node& parent, const std::string& name) {
    for (Node& child : parent.children) {
        if (EqualsIgnoringAsciiCase(child.name, name)) return &child;
    }
    return nullptr;
}

class FakeWebObject : public WebObject {
  public:
    FakeWebObject(FakeWebAdministration& web, std::string path)
        : web_(web), path_(std::move(path)) {}

    // The call is recorded, and can be made to fail, before the tree is looked at. A name such as
    // "Root/app" walks down, and only the last node's class is checked against `kind`.
    std::unique_ptr<WebObject> GetChild(const std::string& kind, const std::string& name) override {
        if (!web_.Call(path_, "GetObject", kind + " " + name)) return nullptr;
        const Node* child = web_.Find(path_ + "/" + name);
        if (!child || !EqualsIgnoringAsciiCase(child->kind, kind)) return nullptr;
        return std::make_unique<FakeWebObject>(web_, path_ + "/" + name);
    }

    std::unique_ptr<WebObject> Create(const std::string& kind, const std::string& name) override {
        if (!web_.Call(path_, "Create", kind + " " + name)) return nullptr;
        const std::string path = path_ + "/" + name;
        // The parent is cut off at the last "/", so a name "Root/app" creates "app" under
        // ".../Root", not under this object.
        const std::size_t slash = path.rfind('/');
        Node* parent = web_.Find(path.substr(0, slash));
        // Fails when the parent is missing or the object already exists, so a second Create of the
        // same name gives null.
        if (!parent || web_.Find(path)) return nullptr;
        Node& child = web_.AddChild(path.substr(0, slash), kind, path.substr(slash + 1));
        if (EqualsIgnoringAsciiCase(kind, "IIsWebServer"))
            child.properties = web_.new_site_properties;
        return std::make_unique<FakeWebObject>(web_, path);
    }

    bool Delete(const std::string& kind, const std::string& name) override {
        if (!web_.Call(path_, "Delete", kind + " " + name)) return false;
        const std::string path = path_ + "/" + name;
        const std::size_t slash = path.rfind('/');
        Node* parent = web_.Find(path.substr(0, slash));
        const Node* child = web_.Find(path);
        if (!parent || !child || !EqualsIgnoringAsciiCase(child->kind, kind)) return false;
        // Compares addresses, so only this one node goes even when siblings share its name
        // ignoring case.
        std::erase_if(parent->children, [child](const Node& node) { return &node == child; });
        return true;
    }

    // Gives nullopt both when the call fails and when the property was never set.
    std::optional<WebValue> Get(const std::string& property) override {
        Node* node = Checked("Get", property);
        if (!node) return std::nullopt;
        const auto found = node->properties.find(property);
        if (found == node->properties.end()) return std::nullopt;
        return found->second;
    }

    bool Put(const std::string& property, const WebValue& value) override {
        Node* node = Checked("Put", property);
        if (!node) return false;
        node->properties[property] = value;
        return true;
    }

    bool SetInfo() override { return Checked("SetInfo") != nullptr; }

    std::optional<std::vector<WebChild>> Children() override {
        Node* node = Checked("Children");
        if (!node) return std::nullopt;
        std::vector<WebChild> children;
        for (const Node& child : node->children) {
            children.push_back({child.kind, child.name,
                                std::make_unique<FakeWebObject>(web_, path_ + "/" + child.name)});
        }
        return children;
    }

    // The value of `control` indexes both tables, so their entries must stay in SiteControl's
    // order; "Continue" leads back to "started".
    bool Control(SiteControl control) override {
        static const char* const kNames[] = {"Start", "Stop", "Pause", "Continue"};
        static const char* const kStates[] = {"started", "stopped", "paused", "started"};
        const auto index = static_cast<std::size_t>(control);
        Node* node = Checked(kNames[index]);
        if (!node) return false;
        node->state = kStates[index];
        return true;
    }

    bool EnableWebServiceExtension(const std::string& extension) override {
        return Checked("EnableWebServiceExtension", extension) != nullptr;
    }
    bool EnableExtensionFile(const std::string& file) override {
        return Checked("EnableExtensionFile", file) != nullptr;
    }
    bool AppCreate2(std::int32_t mode) override {
        Node* node = Checked("AppCreate2", std::to_string(mode));
        if (!node) return false;
        // The mode is kept as the "AppIsolated" property, so a later Get of that property reads it
        // back.
        node->properties["AppIsolated"] = mode;
        return true;
    }

    std::optional<std::vector<MimeMapping>> MimeMap() override {
        Node* node = Checked("MimeMap");
        if (!node) return std::nullopt;
        return node->mime_map;
    }
    bool PutMimeMap(const std::vector<MimeMapping>& mappings) override {
        Node* node = Checked("PutMimeMap");
        if (!node) return false;
        node->mime_map = mappings;
        return true;
    }

  private:
    // Records the call; this object's node, or null when the call fails or the object is gone.
    Node* Checked(const std::string& call, const std::string& argument = {}) {
        return web_.Call(path_, call, argument) ? web_.Find(path_) : nullptr;
    }

    FakeWebAdministration& web_;
    std::string path_;
};

}  // namespace

// The service node must be named "w3svc", since both AddChild calls look their parent up by that
// path.
Node& FakeWebAdministration::AddSite(int number, const std::string& description) {
    Node& site = AddChild("w3svc", "IIsWebServer", std::to_string(number));
    site.properties["ServerComment"] = description;
    AddChild("w3svc/" + std::to_string(number), "IIsWebVirtualDir", "Root");
    return *Find("w3svc/" + std::to_string(number));
}

// The parent is not checked: `path` must name an existing object. Every new node starts "stopped".
Node& FakeWebAdministration::AddChild(const std::string& path, const std::string& kind,
                                      const std::string& name) {
    Node* parent = Find(path);
    parent->children.push_back(Node{kind, name, {}, {}, "stopped", {}});
    return parent->children.back();
}

Node* FakeWebAdministration::Find(const std::string& path) {
    const std::vector<std::string> parts = PathParts(path);
    // Only the first part must equal the service's name exactly; later parts match ignoring ASCII
    // case.
    if (parts.empty() || parts.front() != service.name) return nullptr;
    Node* node = &service;
    for (std::size_t index = 1; node && index < parts.size(); ++index) {
        node = ChildNamed(*node, parts[index]);
    }
    return node;
}

std::vector<std::string> FakeWebAdministration::CallsOn(const std::string& path) const {
    std::vector<std::string> on;
    for (const std::string& call : calls) {
        // The path must be followed by a space, so "w3svc/1" takes "w3svc/1 SetInfo" but neither
        // "w3svc/10 SetInfo" nor "w3svc/1/Root SetInfo"; "w3svc/3 Put ServerComment" gives "Put
        // ServerComment".
        if (call.size() > path.size() && call.compare(0, path.size(), path) == 0 &&
            call[path.size()] == ' ') {
            on.push_back(call.substr(path.size() + 1));
        }
    }
    return on;
}

std::unique_ptr<WebObject> FakeWebAdministration::OpenWebService() {
    // Recorded even when the service is unreachable.
    calls.push_back("OpenWebService");
    if (!reachable) return nullptr;
    return std::make_unique<FakeWebObject>(*this, service.name);
}

bool FakeWebAdministration::Call(const std::string& path, const std::string& call,
                                 const std::string& argument) {
    const std::string short_text = path + " " + call;
    const std::string text = argument.empty() ? short_text : short_text + " " + argument;
    calls.push_back(text);
    // A `failing` entry "w3svc/3 Put" fails every Put on that object, while "w3svc/3 Put
    // ServerComment" fails just that property. The call stays recorded when it fails.
    return failing.count(short_text) == 0 && failing.count(text) == 0;
}

}  // namespace runnertest
