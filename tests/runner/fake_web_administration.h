#pragma once

// A test double of the web server's administration objects (which neither Wine nor a machine
// without the web server has): the web service is a tree of objects in memory, each with its
// class, name, properties, MIME list, run state and application mode.
//
// Objects are named by their path from the service: "w3svc", "w3svc/1", "w3svc/1/Root/app".
// A child name with "/" ("Root/app") walks down the tree; the last object must have the class
// asked for. Every call is recorded in `calls` as "<path> <call>[ <argument>]", for example
// "w3svc GetObject IIsWebServer 3", "w3svc/3 Put ServerComment", "w3svc/3/Root SetInfo";
// `failing` makes calls fail: an entry equal to the whole text or to "<path> <call>". A call on
// an object that was deleted fails. Property changes apply at once (SetInfo only records).

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "web_administration.h"

namespace runnertest {

class FakeWebAdministration : public WebAdministration {
  public:
    struct Node {
        std::string kind;
        std::string name;
        std::map<std::string, WebValue> properties;
        std::vector<MimeMapping> mime_map;
        std::string state = "stopped";  // "started", "stopped" or "paused"
        std::vector<Node> children;
    };

    bool reachable = true;  // OpenWebService gives the service
    Node service{"IIsWebService", "w3svc", {}, {}, "started", {}};
    // The properties every site that Create makes starts with.
    std::map<std::string, WebValue> new_site_properties;
    std::vector<std::string> calls;
    std::set<std::string> failing;
    std::vector<std::string> log;

    // Adds site `number` with its description and a "Root" folder; the site.
    Node& AddSite(int number, const std::string& description);
    // Adds a child to the object at `path`; the child.
    Node& AddChild(const std::string& path, const std::string& kind, const std::string& name);
    // The object at the path, or null.
    Node* Find(const std::string& path);
    // The calls recorded for the object at the path, without the path.
    std::vector<std::string> CallsOn(const std::string& path) const;

    std::unique_ptr<WebObject> OpenWebService() override;
    void Log(const std::string& line) override { log.push_back(line); }

    // Records the call; false when it is made to fail.
    bool Call(const std::string& path, const std::string& call, const std::string& argument = {});
};

}  // namespace runnertest
