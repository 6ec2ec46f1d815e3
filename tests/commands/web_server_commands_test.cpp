// The web-server commands and code 59 of Get System Settings through the real runner on
// compiled listings, over the fixture's web server in memory (fake_web_administration.h): what
// each command reads and writes, the free site number, the temporary site of the anonymous
// account, MIME lists, application pools and modes, the ASP.NET program, integer parameters,
// and failures that leave the run going.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner_fixture.h"

namespace {

using runnertest::FakeWebAdministration;
using runnertest::RunFixture;
using runnertest::ScriptErrors;

// An empty error list; comparing ScriptErrors against it makes any script error in a run fail the
// test.
const std::vector<std::string> kNoErrors;

// A statement line: the command and its parameters, " | " between them (a "|" in a parameter
// written "^|").
std::string Line(const std::string& command, const std::vector<std::string>& parameters) {
    // For example, Line("Control IIS Site", {"1", "2"}) gives "Control IIS Site | 1 | 2\n", and a
    // mode of "2|P" is written "2^|P" so the runner reads it as one parameter and not as two.
    std::string line = command;
    for (const std::string& parameter : parameters) {
        line += " | ";
        // Each character is checked on its own, so every '|' in a parameter is escaped and every
        // other character is copied unchanged.
        for (const char c : parameter) line += c == '|' ? std::string("^|") : std::string(1, c);
    }
    return line + "\n";
}

// A Create IIS Site statement: description, number, IP, host, port, secure port, the rest as
// usual.
std::string CreateSite(const std::string& description, const std::string& number,
                       const std::string& address = "10.0.0.1", const std::string& host = "h",
                       const std::string& port = "80", const std::string& secure = "443") {
    // Fifteen parameters in all. The fixed tail carries the timeout "120", one TRUE flag followed
    // by four FALSE flags, an empty parameter, "50" and "1"; tests that depend on those flags
    // write the full Line themselves.
    return Line("Create IIS Site", {description, number, address, host, port, secure, "120", "TRUE",
                                    "FALSE", "FALSE", "FALSE", "FALSE", "", "50", "1"});
}

// A Create Virtual Folder statement with the parameters a case changes.
struct FolderStatement {
    // An empty name makes the statement configure the site's Root object itself, without adding a
    // child folder.
    std::string name = "app";
    std::string path = "C:\\web\\app";
    // "0" makes no application; a number may be followed by "|" and an application pool name, as
    // in "2|P".
    std::string mode = "0";
    // A number, optionally followed by "|" and an ASP.NET choice; "1" by itself runs no tool,
    // while "2" as the number sets AccessExecute on the folder.
    std::string level = "1";
    // A comma list of extension=type entries, for example ".a=x/y,.b"; an entry without "=" gets
    // an empty type.
    std::string mime = "";
    std::string site = "1";
    std::string footer = "";

    // The flags in the middle are fixed, and SetsTheFolderAndMergesMimeEntriesByExtension checks
    // which folder property each of them sets.
    std::string Listing() const {
        return Line("Create Virtual Folder",
                    {name, path, "FALSE", "TRUE", "FALSE", "TRUE", "TRUE", "FALSE", mode, level,
                     "TRUE", "default.htm", footer, "TRUE", "FALSE", "TRUE", mime, site});
    }
};

// Wraps a literal as a text WebValue, so a comparison checks the text alternative and never a bool
// or an integer alternative.
WebValue Text(const char* text) {
    return WebValue(std::string(text));
}

// The property of the object at the path, or an empty text when it has none.
WebValue Property(FakeWebAdministration& web, const std::string& path, const std::string& name) {
    const FakeWebAdministration::Node* node = web.Find(path);
    if (!node) return Text("<no object>");
    const auto found = node->properties.find(name);
    return found == node->properties.end() ? Text("<none>") : found->second;
}

// The Set Variable appended at the end only runs if the command before it let the run continue, so
// an unset AFTER shows that the run stopped there.
void RunGoingOn(RunFixture& f, const std::string& listing) {
    ASSERT_TRUE(f.Run(listing + "Set Variable | AFTER | done\n"));
    EXPECT_EQ(ScriptErrors(f), kNoErrors);
    EXPECT_EQ(f.Value("AFTER"), "done") << "the run did not go on";
}

// Sites 1 and 2 already exist. "x" and "" are not integers, so the command takes the first free
// number, 3, and the count becomes 3. "7" is created as given, also giving 3 sites. "2" opens the
// existing site and renames it, so the count stays at 2.
TEST(CreateIisSite, TakesTheFirstFreeNumberWhenTheNumberIsNoInteger) {
    struct Case {
        const char* number;
        const char* site;
        std::size_t sites;  // afterwards
    };
    const Case cases[] = {
        {"x", "w3svc/3", 3}, {"", "w3svc/3", 3}, {"7", "w3svc/7", 3}, {"2", "w3svc/2", 2}};
    for (const Case& c : cases) {
        RunFixture f;
        f.web.AddSite(1, "One");
        f.web.AddSite(2, "Two");
        RunGoingOn(f, CreateSite("New", c.number));
        EXPECT_EQ(Property(f.web, c.site, "ServerComment"), Text("New")) << c.number;
        EXPECT_EQ(f.web.service.children.size(), c.sites) << c.number;
    }
}

// With every flag TRUE, each binding is built as address:port:host. On the service, the GetObject
// for number 4 comes first and fails because no site 4 exists; the site is then created, the two
// extensions are enabled and the service is committed.
TEST(CreateIisSite, SetsBindingsAndTheSiteProperties) {
    RunFixture f;
    RunGoingOn(f, Line("Create IIS Site", {"Shop", "4", "10.0.0.1", "h", "80", "443", "120", "TRUE",
                                           "TRUE", "TRUE", "TRUE", "TRUE", "", "50", "2"}));
    const std::string site = "w3svc/4";
    EXPECT_EQ(Property(f.web, site, "ServerBindings"), Text("10.0.0.1:80:h"));
    EXPECT_EQ(Property(f.web, site, "SecureBindings"), Text("10.0.0.1:443:h"));
    EXPECT_EQ(Property(f.web, site, "ConnectionTimeout"), Text("120"));
    EXPECT_EQ(Property(f.web, site, "AllowKeepAlive"), WebValue(true));
    EXPECT_EQ(Property(f.web, site, "LogType"), WebValue(std::int32_t{1}));
    EXPECT_EQ(Property(f.web, site, "DontLog"), WebValue(false));
    EXPECT_EQ(Property(f.web, site, "MaxConnections"), WebValue(std::int32_t{-1}));
    EXPECT_EQ(Property(f.web, site, "ServerSize"), Text("2"));
    EXPECT_EQ(f.web.CallsOn("w3svc"),
              (std::vector<std::string>{"GetObject IIsWebServer 4", "Create IIsWebServer 4",
                                        "EnableWebServiceExtension ASP",
                                        "EnableExtensionFile *.exe", "SetInfo"}));
    EXPECT_EQ(f.web.CallsOn(site).back(), "SetInfo");
}

// A failing extension call is logged and the site is still configured. An empty address and host
// give ":8080:", the last parameter is left empty, and "50" is stored as text.
TEST(CreateIisSite, WithoutLoggingOrUnlimitedConnectionsAndWhenExtensionsFail) {
    RunFixture f;
    f.web.AddSite(1, "Old");
    f.web.failing = {"w3svc EnableWebServiceExtension"};
    RunGoingOn(f, Line("Create IIS Site", {"Shop", "1", "", "", "8080", "", "", "FALSE", "FALSE",
                                           "TRUE", "FALSE", "FALSE", "", "50", ""}));
    const std::string site = "w3svc/1";
    EXPECT_EQ(Property(f.web, site, "ServerComment"), Text("Shop"));  // the site opened, updated
    EXPECT_EQ(Property(f.web, site, "ServerBindings"), Text(":8080:"));
    EXPECT_EQ(Property(f.web, site, "LogType"), WebValue(std::int32_t{0}));
    EXPECT_EQ(Property(f.web, site, "DontLog"), Text("<none>"));
    EXPECT_EQ(Property(f.web, site, "MaxConnections"), Text("50"));
    EXPECT_EQ(f.web.CallsOn(site).back(), "SetInfo");
}

// The failing Put on ServerBindings ends the command, so no later Put and no SetInfo reach the
// site.
TEST(CreateIisSite, StopsAtTheFirstFailingCall) {
    RunFixture f;
    f.web.AddSite(1, "Old");
    f.web.failing = {"w3svc/1 Put ServerBindings"};
    RunGoingOn(f, CreateSite("Shop", "1"));
    EXPECT_EQ(f.web.CallsOn("w3svc/1"),
              (std::vector<std::string>{"Put ServerComment", "Put ServerBindings"}));
}

// Numbers 1 to 10000 are all taken. The search for a free number probes each of them with
// GetObject and stops after 10000 without creating a site, leaving one log entry and letting the
// run continue.
TEST(CreateIisSite, GivesUpAfterTenThousandTakenNumbers) {
    RunFixture f;
    for (int number = 1; number <= 10000; ++number) {
        f.web.service.children.push_back({"IIsWebServer", std::to_string(number), {}, {}, "", {}});
    }
    RunGoingOn(f, CreateSite("New", "x"));
    EXPECT_EQ(f.web.service.children.size(), 10000u);
    EXPECT_EQ(f.web.CallsOn("w3svc").back(), "GetObject IIsWebServer 10000");
    EXPECT_EQ(f.web.log.size(), 1u);
}

// A description of 10000 characters is stored unchanged on site 1, and no extra site is created.
TEST(CreateIisSite, TakesALongDescriptionAsItIs) {
    RunFixture f;
    const std::string description(10000, 'd');
    RunGoingOn(f, CreateSite(description, "1"));
    EXPECT_EQ(Property(f.web, "w3svc/1", "ServerComment"), WebValue(description));
    EXPECT_EQ(f.web.service.children.size(), 1u);
}

// Code 0 starts the site and code 1 stops it. Code 2 starts before pausing, and code 3 starts
// before continuing. Code 4 calls nothing, so the site keeps the stopped state that AddSite gives
// it.
TEST(ControlIisSite, MovesTheSiteByItsCode) {
    struct Case {
        const char* code;
        std::vector<std::string> calls;
        const char* state;
    };
    const Case cases[] = {
        {"0", {"Start"}, "started"},
        {"1", {"Stop"}, "stopped"},
        {"2", {"Start", "Pause"}, "paused"},
        {"3", {"Start", "Continue"}, "started"},
        {"4", {}, "stopped"},
    };
    for (const Case& c : cases) {
        RunFixture f;
        f.web.AddSite(1, "One");
        RunGoingOn(f, Line("Control IIS Site", {"1", c.code}));
        EXPECT_EQ(f.web.CallsOn("w3svc/1"), c.calls) << c.code;
        EXPECT_EQ(f.web.Find("w3svc/1")->state, c.state) << c.code;
    }
}

// A missing site gets no calls at all. When Start fails for code 2, the Pause that would follow is
// never called.
TEST(ControlIisSite, DoesNothingForAMissingSiteOrAFailedStart) {
    RunFixture f;
    f.web.AddSite(1, "One");
    RunGoingOn(f, Line("Control IIS Site", {"2", "2"}));
    EXPECT_TRUE(f.web.CallsOn("w3svc/2").empty());
    f.web.failing = {"w3svc/1 Start"};
    RunGoingOn(f, Line("Control IIS Site", {"1", "2"}));
    EXPECT_EQ(f.web.CallsOn("w3svc/1"), std::vector<std::string>{"Start"});
}

// With site_level TRUE the site object is read; otherwise Root is read, or the named folder under
// Root. An int32 of 80 reads as "80" and true reads as "True". A missing property, folder or site
// gives "!ERROR!", and so does a list value.
TEST(GetIisProperty, ReadsTheSiteOrItsFolderAndGivesErrorOnAnyFailure) {
    struct Case {
        const char* site_level;
        const char* site;
        const char* folder;
        const char* property;
        const char* expected;
    };
    const Case cases[] = {
        {"FALSE", "1", "", "Path", "C:\\root"},
        {"FALSE", "1", "app", "Path", "C:\\app"},
        {"TRUE", "1", "app", "ServerComment", "One"},
        {"TRUE", "1", "", "Port", "80"},
        {"TRUE", "1", "", "AllowKeepAlive", "True"},
        {"FALSE", "1", "", "NoSuchProperty", "!ERROR!"},
        {"FALSE", "1", "missing", "Path", "!ERROR!"},
        {"FALSE", "2", "", "Path", "!ERROR!"},
        {"TRUE", "1", "", "ServerBindings", "!ERROR!"},  // a list has no text
    };
    for (const Case& c : cases) {
        RunFixture f;
        auto& site = f.web.AddSite(1, "One");
        site.properties["Port"] = std::int32_t{80};
        site.properties["AllowKeepAlive"] = true;
        site.properties["ServerBindings"] = std::vector<std::string>{":80:"};
        f.web.Find("w3svc/1/Root")->properties["Path"] = Text("C:\\root");
        f.web.AddChild("w3svc/1/Root", "IIsWebVirtualDir", "app").properties["Path"] =
            Text("C:\\app");
        // The result variable is written "$RES$" here and "RES" in the next test; both forms land
        // in RES.
        RunGoingOn(
            f, Line("Get IIS Property", {c.site_level, "", c.site, c.folder, c.property, "$RES$"}));
        EXPECT_EQ(f.Value("RES"), c.expected)
            << c.site_level << " " << c.folder << " " << c.property;
    }
}

TEST(GetIisProperty, GivesErrorWhenTheWebServerCannotBeReached) {
    RunFixture f;
    // With the fixture's web server unreachable, Get IIS Property writes "!ERROR!" to RES and does
    // not stop the run.
    f.web.reachable = false;
    RunGoingOn(f, Line("Get IIS Property", {"TRUE", "", "1", "", "Path", "RES"}));
    EXPECT_EQ(f.Value("RES"), "!ERROR!");
}

// $V$ is expanded to "42" before the Put. A folder-level write goes to Root and a site-level write
// goes to the site, and the value is stored as text even for Port. Each write is a Put followed by
// SetInfo.
TEST(SetIisProperty, PutsTheTextAndCommits) {
    RunFixture f;
    f.web.AddSite(1, "One");
    RunGoingOn(f, "Set Variable | V | 42\n" +
                      Line("Set IIS Property", {"FALSE", "", "1", "", "Depth", "$V$"}) +
                      Line("Set IIS Property", {"TRUE", "", "1", "", "Port", "81"}));
    EXPECT_EQ(Property(f.web, "w3svc/1/Root", "Depth"), Text("42"));
    EXPECT_EQ(Property(f.web, "w3svc/1", "Port"), Text("81"));
    EXPECT_EQ(f.web.CallsOn("w3svc/1/Root"), (std::vector<std::string>{"Put Depth", "SetInfo"}));
}

// Only children of the web-server class are listed, and the class name is compared without regard
// to case, so "iiswebserver" counts while Filters does not. Descriptions are joined with $NEWLINE$
// in child order. An index is the site's number, and a description that belongs to no site gives
// an empty index.
TEST(GetIisSiteList, JoinsTheDescriptionsOfTheSitesOnly) {
    RunFixture f;
    f.web.AddSite(1, "One");
    f.web.AddChild("w3svc", "IIsFilters", "Filters").properties["ServerComment"] = Text("no site");
    f.web.AddSite(2, "Two");
    f.web.AddChild("w3svc", "iiswebserver", "5").properties["ServerComment"] = Text("Five");
    RunGoingOn(f, Line("Get IIS Site List", {"$LIST$"}) +
                      Line("Get IIS Site Index", {"Two", "INDEX"}) +
                      Line("Get IIS Site Index", {"no site", "NONE"}));
    EXPECT_EQ(f.Value("LIST"), "One$NEWLINE$Two$NEWLINE$Five");
    EXPECT_EQ(f.Value("INDEX"), "2");
    EXPECT_EQ(f.Value("NONE"), "");
}

TEST(GetIisSiteList, IsEmptyWhenTheSitesCannotBeRead) {
    // The empty name tests an unreachable server. The other two names fail reading the children,
    // or reading one site, and either of these empties both the whole list and the index.
    for (const char* failing : {"", "w3svc Children", "w3svc/2 Get"}) {
        RunFixture f;
        f.web.AddSite(1, "One");
        f.web.AddSite(2, "Two");
        f.web.reachable = *failing != '\0';
        f.web.failing = {failing};
        RunGoingOn(
            f, Line("Get IIS Site List", {"LIST"}) + Line("Get IIS Site Index", {"One", "INDEX"}));
        EXPECT_EQ(f.Value("LIST"), "") << failing;
        EXPECT_EQ(f.Value("INDEX"), "") << failing;
    }
}

// Running the same listing twice merges by extension instead of appending duplicates. Level "1"
// names no ASP.NET choice, so no program is started.
TEST(CreateVirtualFolder, SetsTheFolderAndMergesMimeEntriesByExtension) {
    RunFixture f;
    f.web.AddSite(1, "One");
    FolderStatement statement;
    statement.mime = ".a=x/y,.b";
    RunGoingOn(f, statement.Listing() + statement.Listing());
    const std::string folder = "w3svc/1/Root/app";
    EXPECT_EQ(f.web.Find(folder)->mime_map, (std::vector<MimeMapping>{{".a", "x/y"}, {".b", ""}}));
    EXPECT_EQ(Property(f.web, folder, "Path"), Text("C:\\web\\app"));
    EXPECT_EQ(Property(f.web, folder, "AccessSource"), WebValue(false));
    EXPECT_EQ(Property(f.web, folder, "AccessRead"), WebValue(true));
    EXPECT_EQ(Property(f.web, folder, "EnableDirBrowsing"), WebValue(true));
    EXPECT_EQ(Property(f.web, folder, "DontLog"), WebValue(false));
    EXPECT_EQ(Property(f.web, folder, "AccessScript"), WebValue(true));
    EXPECT_EQ(Property(f.web, folder, "AccessExecute"), WebValue(false));
    EXPECT_EQ(Property(f.web, folder, "DefaultDoc"), Text("default.htm"));
    EXPECT_EQ(Property(f.web, folder, "EnableDocFooter"), WebValue(false));
    EXPECT_EQ(Property(f.web, folder, "AuthNTLM"), WebValue(false));
    EXPECT_EQ(Property(f.web, folder, "AuthBasic"), WebValue(true));
    EXPECT_EQ(Property(f.web, folder, "AppPoolId"), Text("<none>"));
    EXPECT_TRUE(f.platform.program_starts.empty());

    // Another run replaces ".A" whatever its case, appends the new one, ignores empty names.
    statement.mime = ".A=text/a,,=x,.c=";
    RunGoingOn(f, statement.Listing());
    EXPECT_EQ(f.web.Find(folder)->mime_map,
              (std::vector<MimeMapping>{{".A", "text/a"}, {".b", ""}, {".c", ""}}));
}

// The empty name configures w3svc/1/Root itself and adds no child. The footer turns
// EnableDocFooter on, and level "2" turns AccessExecute on.
TEST(CreateVirtualFolder, TheRootFolderAndTheFooter) {
    RunFixture f;
    f.web.AddSite(1, "One");
    FolderStatement statement;
    statement.name = "";
    statement.footer = "C:\\web\\footer.htm";
    statement.level = "2";
    RunGoingOn(f, statement.Listing());
    EXPECT_EQ(Property(f.web, "w3svc/1/Root", "EnableDocFooter"), WebValue(true));
    EXPECT_EQ(Property(f.web, "w3svc/1/Root", "DefaultDocFooter"), Text("C:\\web\\footer.htm"));
    EXPECT_EQ(Property(f.web, "w3svc/1/Root", "AccessExecute"), WebValue(true));
    EXPECT_EQ(f.web.Find("w3svc/1/Root")->children.size(), 0u);
}

// Mode "2|P" names pool P, which does not exist under AppPools and so gets created. If its
// creation, its commit or the lookup of AppPools fails, the folder is still made with its other
// properties, but AppPoolId stays unset.
TEST(CreateVirtualFolder, CreatesAMissingPoolAndDropsOneThatCannotBeMade) {
    struct Case {
        const char* failing;
        WebValue pool;
    };
    const Case cases[] = {
        {"", Text("P")},
        {"w3svc/AppPools Create", Text("<none>")},
        {"w3svc/AppPools/P SetInfo", Text("<none>")},
        {"w3svc GetObject IISApplicationPools AppPools", Text("<none>")},
    };
    for (const Case& c : cases) {
        RunFixture f;
        f.web.AddSite(1, "One");
        f.web.AddChild("w3svc", "IISApplicationPools", "AppPools");
        f.web.failing = {c.failing};
        FolderStatement statement;
        statement.mode = "2|P";
        RunGoingOn(f, statement.Listing());
        EXPECT_EQ(Property(f.web, "w3svc/1/Root/app", "AppPoolId"), c.pool) << c.failing;
        EXPECT_EQ(Property(f.web, "w3svc/1/Root/app", "AccessScript"), WebValue(true)) << c.failing;
    }
    // When pool P already exists, it is only looked up and never created, and the folder is given
    // its name.
    RunFixture existing;
    existing.web.AddSite(1, "One");
    existing.web.AddChild("w3svc", "IISApplicationPools", "AppPools");
    existing.web.AddChild("w3svc/AppPools", "IISApplicationPool", "P");
    FolderStatement statement;
    statement.mode = "0|P";
    RunGoingOn(existing, statement.Listing());
    EXPECT_EQ(Property(existing.web, "w3svc/1/Root/app", "AppPoolId"), Text("P"));
    EXPECT_TRUE(existing.web.CallsOn("w3svc/AppPools").size() == 1);  // the GetObject only
}

// The number of the mode is stored as AppIsolated, with 1 becoming 0, 2 staying 2, 3 becoming 1
// and 7 staying 7, and the folder name becomes AppFriendlyName. Mode "0", the default, makes no
// application.
TEST(CreateVirtualFolder, MakesAnApplicationOfItsMode) {
    struct Case {
        const char* mode;
        std::int32_t created;
    };
    for (const Case& c : {Case{"1", 0}, Case{"2", 2}, Case{"3", 1}, Case{"7", 7}}) {
        RunFixture f;
        f.web.AddSite(1, "One");
        FolderStatement statement;
        statement.mode = c.mode;
        RunGoingOn(f, statement.Listing());
        const std::string folder = "w3svc/1/Root/app";
        EXPECT_EQ(Property(f.web, folder, "AppIsolated"), WebValue(c.created)) << c.mode;
        EXPECT_EQ(Property(f.web, folder, "AppFriendlyName"), Text("app")) << c.mode;
    }
    RunFixture none;
    none.web.AddSite(1, "One");
    RunGoingOn(none, FolderStatement().Listing());
    EXPECT_EQ(Property(none.web, "w3svc/1/Root/app", "AppIsolated"), Text("<none>"));
}

// The part after "|" picks the tool's folder: "2" and "1" map to the fixed folders listed in the
// cases, and any other name is used as the folder itself. "0", an empty or missing part, and names
// containing "..", "/", ":" or a leading "\" run nothing. A run passes -s with the folder's path,
// hidden, and waits for it.
TEST(CreateVirtualFolder, RunsTheAspNetToolOfItsFramework) {
    struct Case {
        const char* level;
        const char* program;  // null: nothing run
    };
    const Case cases[] = {
        {"1|2", "C:\\windows\\Microsoft.NET\\Framework\\v2.0.50727\\aspnet_regiis.exe"},
        {"1|1", "C:\\windows\\Microsoft.NET\\Framework\\v1.1.4322\\aspnet_regiis.exe"},
        {"1|v4.0.30319", "C:\\windows\\Microsoft.NET\\Framework\\v4.0.30319\\aspnet_regiis.exe"},
        {"1|0", nullptr},
        {"1|", nullptr},
        {"1", nullptr},
        {"1|..\\x", nullptr},
        {"1|..", nullptr},
        {"1|a/b", nullptr},
        {"1|C:x", nullptr},
        {"1|\\x", nullptr},
    };
    for (const Case& c : cases) {
        RunFixture f;
        f.web.AddSite(1, "One");
        FolderStatement statement;
        statement.level = c.level;
        RunGoingOn(f, statement.Listing());
        if (!c.program) {
            EXPECT_TRUE(f.platform.program_starts.empty()) << c.level;
            continue;
        }
        ASSERT_EQ(f.platform.program_starts.size(), 1u) << c.level;
        const ProgramStart& start = f.platform.program_starts[0];
        EXPECT_EQ(start.file, c.program);
        EXPECT_EQ(start.parameters, "-s \"w3svc/1/Root/app\"");
        EXPECT_TRUE(start.hidden);
        EXPECT_TRUE(start.wait);
    }
}

// A failure in any one of these steps, whether the folder's commit, its MIME map, its application
// or the site's Create, means the tool is not run.
TEST(CreateVirtualFolder, RunsNoToolWhenAStepFailed) {
    for (const char* failing : {"w3svc/1/Root/app SetInfo", "w3svc/1/Root/app PutMimeMap",
                                "w3svc/1/Root/app AppCreate2", "w3svc/1 Create"}) {
        RunFixture f;
        f.web.AddSite(1, "One");
        f.web.failing = {failing};
        FolderStatement statement;
        statement.level = "1|2";
        statement.mode = "1";
        statement.mime = ".a=x/y";
        RunGoingOn(f, statement.Listing());
        EXPECT_TRUE(f.platform.program_starts.empty()) << failing;
    }
}

// Deleting site 9, or a folder on it, fails quietly and the run continues. Deleting "app" leaves
// its sibling "keep" in place.
TEST(DeleteCommands, DeleteTheSiteOrItsFolder) {
    RunFixture f;
    f.web.AddSite(1, "One");
    f.web.AddSite(2, "Two");
    f.web.AddChild("w3svc/1/Root", "IIsWebVirtualDir", "app");
    f.web.AddChild("w3svc/1/Root", "IIsWebVirtualDir", "keep");
    RunGoingOn(f, Line("Delete Virtual Folder", {"1", "app"}) + Line("Delete IIS Site", {"2"}) +
                      Line("Delete IIS Site", {"9"}) + Line("Delete Virtual Folder", {"9", "app"}));
    EXPECT_EQ(f.web.Find("w3svc/1/Root/app"), nullptr);
    EXPECT_NE(f.web.Find("w3svc/1/Root/keep"), nullptr);
    EXPECT_EQ(f.web.Find("w3svc/2"), nullptr);
    EXPECT_EQ(f.web.service.children.size(), 1u);
    // An empty folder name deletes the Root object of the site.
    RunGoingOn(f, Line("Delete Virtual Folder", {"1", ""}));
    EXPECT_EQ(f.web.Find("w3svc/1/Root"), nullptr);
}

// The command creates a temporary site, number 3 since 1 and 2 are taken, reads the
// AnonymousUserName that the fixture gives new sites, and then deletes the site. If Get or SetInfo
// fails, the name comes back empty but the site is still deleted. If Create fails there is nothing
// to delete. If Delete fails, the name is kept and a third site stays.
TEST(IisAnonymousUser, ReadsATemporarySiteAndDeletesIt) {
    struct Case {
        const char* failing;
        const char* name;
    };
    const Case cases[] = {
        {"", "IUSR_HOST"},    {"w3svc/3 Get", ""},           {"w3svc/3 SetInfo", ""},
        {"w3svc Create", ""}, {"w3svc Delete", "IUSR_HOST"},  // the name was read; the site stays
                                                              // (logged)
    };
    for (const Case& c : cases) {
        // The command and code 59 of Get System Settings are expected to behave alike in every
        // case.
        for (const char* listing :
             {"IIS Anonymous User | USER\n", "Get System Settings | USER | 59\n"}) {
            RunFixture f;
            f.web.AddSite(1, "One");
            f.web.AddSite(2, "Two");
            f.web.new_site_properties["AnonymousUserName"] = Text("IUSR_HOST");
            f.web.failing = {c.failing};
            RunGoingOn(f, listing);
            EXPECT_EQ(f.Value("USER"), c.name) << c.failing << " " << listing;
            const bool deleted = std::string(c.failing) != "w3svc Delete" &&
                                 std::string(c.failing) != "w3svc Create";
            if (deleted) {
                EXPECT_EQ(f.web.CallsOn("w3svc").back(), "Delete IIsWebServer 3") << c.failing;
            }
            EXPECT_EQ(f.web.service.children.size(),
                      std::string(c.failing) == "w3svc Delete" ? 3u : 2u)
                << c.failing << " " << listing;
        }
    }
}

// When the server cannot be reached, both forms give an empty text and the run continues.
TEST(IisAnonymousUser, IsEmptyWithoutTheWebServer) {
    RunFixture f;
    f.web.reachable = false;
    RunGoingOn(f, "IIS Anonymous User | USER\nGet System Settings | CODE | 59\n");
    EXPECT_EQ(f.Value("USER"), "");
    EXPECT_EQ(f.Value("CODE"), "");
}

// Each listing holds one value that is not an integer, including the code "start", the mode "x|P"
// and the empty level before "|2". This gives exactly one script error, stops the run before AFTER
// is set, and makes no call on the web server.
TEST(WebServerCommands, NumbersThatAreNoIntegersAreScriptErrors) {
    const std::string cases[] = {
        Line("Get IIS Property", {"TRUE", "", "x", "", "Path", "RES"}),
        Line("Set IIS Property", {"TRUE", "", "x", "", "Path", "v"}),
        Line("Delete IIS Site", {"x"}),
        Line("Delete Virtual Folder", {"x", "app"}),
        Line("Control IIS Site", {"x", "0"}),
        Line("Control IIS Site", {"1", "start"}),
        FolderStatement{.site = "x"}.Listing(),
        FolderStatement{.mode = "x|P"}.Listing(),
        FolderStatement{.level = "|2"}.Listing(),
    };
    for (const std::string& listing : cases) {
        RunFixture f;
        f.web.AddSite(1, "One");
        ASSERT_TRUE(f.Run(listing + "Set Variable | AFTER | done\n"));
        const std::vector<std::string> errors = ScriptErrors(f);
        ASSERT_EQ(errors.size(), 1u) << listing;
        EXPECT_NE(errors[0].find("is not a valid integer value"), std::string::npos) << errors[0];
        EXPECT_EQ(f.Value("AFTER"), std::nullopt) << listing;
        EXPECT_EQ(f.web.calls, std::vector<std::string>{}) << listing;
    }
}

// With the server unreachable, every command gives its failure result. Even level "1|2" starts no
// program, because the folder could not be created.
TEST(WebServerCommands, UnreachableWebServerGivesTheFailureResults) {
    RunFixture f;
    f.web.reachable = false;
    FolderStatement folder;
    folder.level = "1|2";
    RunGoingOn(f, Line("Get IIS Site List", {"LIST"}) +
                      Line("Get IIS Site Index", {"One", "INDEX"}) +
                      Line("Get IIS Property", {"TRUE", "", "1", "", "Path", "PROP"}) +
                      Line("Set IIS Property", {"TRUE", "", "1", "", "Path", "v"}) +
                      CreateSite("New", "x") + folder.Listing() + Line("Delete IIS Site", {"1"}) +
                      Line("Delete Virtual Folder", {"1", "app"}) +
                      Line("Control IIS Site", {"1", "0"}) + "IIS Anonymous User | USER\n");
    EXPECT_EQ(f.Value("LIST"), "");
    EXPECT_EQ(f.Value("INDEX"), "");
    EXPECT_EQ(f.Value("PROP"), "!ERROR!");
    EXPECT_EQ(f.Value("USER"), "");
    EXPECT_TRUE(f.platform.program_starts.empty());
}

// LANGUAGE selects the German file, and the statement's id is listed in Demo.mtx. The folder name,
// the default document and the footer are replaced by the three lines of the German file. Mode "0"
// makes no application, which is why AppFriendlyName is missing.
TEST(CreateVirtualFolder, TranslatesNameDocumentsAndFooterWhileALanguageIsSelected) {
    RunFixture f;
    f.web.AddSite(1, "One");
    f.translation_files.files = {
        {runnertest::kSupport + "translations.Map", "x\nx\nx\n"},
        {runnertest::kSupport + "translations.German", "anw\nstart.htm\nfuss.htm\n"},
        {runnertest::kSupport + "Demo.mtx", "{A1}\n"},
    };
    FolderStatement statement;
    statement.footer = "foot.htm";
    RunGoingOn(f,
               "@title Demo\nSet Variable | LANGUAGE | German\n[id {A1}] " + statement.Listing());
    EXPECT_EQ(Property(f.web, "w3svc/1/Root/anw", "AppFriendlyName"), Text("<none>"));
    EXPECT_EQ(Property(f.web, "w3svc/1/Root/anw", "DefaultDoc"), Text("start.htm"));
    EXPECT_EQ(Property(f.web, "w3svc/1/Root/anw", "DefaultDocFooter"), Text("fuss.htm"));
}

}  // namespace
