#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// What the web-server commands ask of the web server's administration objects: the local web
// service, its sites and their virtual folders, application pools, and the calls those objects
// answer. Every call reports its failure as its result (null, nothing or false); the commands
// swallow them.

// The value of an administration object's property: text, an integer, a truth value or a list
// of texts.
using WebValue = std::variant<std::string, std::int32_t, bool, std::vector<std::string>>;

// One entry of a folder's "MimeMap" list: a file extension and its MIME type.
struct MimeMapping {
    std::string extension;
    std::string type;

    bool operator==(const MimeMapping&) const = default;
};

// The four ways Control IIS Site moves a site.
enum class SiteControl { kStart, kStop, kPause, kContinue };

class WebObject;

// A child of an administration object as its enumeration gives it: the object's class
// ("IIsWebServer" for a site), its name (a site's number) and the object.
struct WebChild {
    std::string class_name;
    std::string name;
    std::unique_ptr<WebObject> object;
};

// One administration object: the web service, a site, a virtual folder, the application pools
// or a pool. Its calls act on the object at once, except property changes, which are committed
// by SetInfo.
class WebObject {
  public:
    virtual ~WebObject() = default;

    // The objects' GetObject (named otherwise here, as <windows.h> makes GetObject a macro): the
    // child of class `kind` named `name` ("3" for site 3, "Root/app" for a virtual folder of a
    // site), or null when there is none or it cannot be opened.
    virtual std::unique_ptr<WebObject> GetChild(const std::string& kind,
                                                const std::string& name) = 0;
    // A new child of class `kind` named `name`, or null when it cannot be created.
    virtual std::unique_ptr<WebObject> Create(const std::string& kind, const std::string& name) = 0;
    virtual bool Delete(const std::string& kind, const std::string& name) = 0;

    // A property's value, or nothing when it cannot be read.
    virtual std::optional<WebValue> Get(const std::string& property) = 0;
    virtual bool Put(const std::string& property, const WebValue& value) = 0;
    virtual bool SetInfo() = 0;

    // The children in the order of the object's enumeration, or nothing when they cannot be
    // enumerated.
    virtual std::optional<std::vector<WebChild>> Children() = 0;

    // A site's Start, Stop, Pause and Continue.
    virtual bool Control(SiteControl control) = 0;
    // The web service's EnableWebServiceExtension and EnableExtensionFile.
    virtual bool EnableWebServiceExtension(const std::string& extension) = 0;
    virtual bool EnableExtensionFile(const std::string& file) = 0;
    // A virtual folder's AppCreate2: makes it an application of the given isolation mode.
    virtual bool AppCreate2(std::int32_t mode) = 0;

    // The folder's "MimeMap" list (empty when the folder has none of its own), or nothing
    // when it cannot be read; PutMimeMap replaces the whole list (committed by SetInfo).
    virtual std::optional<std::vector<MimeMapping>> MimeMap() = 0;
    virtual bool PutMimeMap(const std::vector<MimeMapping>& mappings) = 0;
};

class WebAdministration {
  public:
    virtual ~WebAdministration() = default;

    // The local computer's web service ("IIsWebService"), or null when the web server's
    // administration objects cannot be reached.
    virtual std::unique_ptr<WebObject> OpenWebService() = 0;

    // A diagnostic line: something refused or failed that the run goes on without.
    virtual void Log(const std::string& line) = 0;
};
