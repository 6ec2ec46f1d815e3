/*
 * Carries out the web-server commands through the run's WebAdministration objects. Each branch
 * reads its parameters first (path-normalised text, truth flags, and integers that are a script
 * error otherwise), then opens the web service and walks down to a site and, where needed, a
 * virtual folder. Any failure of those objects ends the branch quietly with kContinue. Results
 * reach variables through SetResult. The create commands open a child or create it, set its
 * properties in a fixed order and commit them with SetInfo, and Create Virtual Folder may then run
 * aspnet_regiis.exe.
 */
#include "web_server_commands.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ascii_case.h"
#include "command_parameters.h"
#include "integer_text.h"
#include "source_tags.h"
#include "system_facts.h"
#include "web_administration.h"
#include "web_site_rules.h"

namespace {

constexpr BranchOutcome kContinue = BranchOutcome::kContinue;

constexpr const char* kPoolsClass = "IISApplicationPools";
constexpr const char* kPoolsName = "AppPools";
constexpr const char* kPoolClass = "IISApplicationPool";
// Stored by Get IIS Property when the target or property cannot be read, so that a failure differs
// from a property whose value is empty text.
constexpr const char* kPropertyError = "!ERROR!";

std::string Text(RunContext& run, const Statement& statement, int number) {
    return run.store.PathNormalise(Parameter(run, statement, number));
}

bool Flag(RunContext& run, const Statement& statement, int number) {
    return VariableStore::Truth(Parameter(run, statement, number));
}

std::int32_t Number(RunContext& run, const Statement& statement, int number) {
    return IntegerOrScriptError(Text(run, statement, number));
}

// Defines the result variable that parameter `number` names (dollar signs allowed) and assigns
// the value.
void SetResult(RunContext& run, const Statement& statement, int number, const std::string& value) {
    const std::string name = NamedVariable(Parameter(run, statement, number));
    const std::string tag = ActionTag(statement.Command);
    // The result variable is defined before it is assigned.
    run.store.Define(name, tag);
    run.store.Assign(name, value, tag);
}

std::unique_ptr<WebObject> Site(WebObject& service, std::int32_t number) {
    // A site's child name is its number as decimal text: site 3 is opened as "3".
    return service.GetChild(kSiteClass, std::to_string(number));
}

// The object of Get IIS Property and Set IIS Property: the site (parameter 1 true) or its
// virtual folder, with the site number, folder name and property name of parameters 3 to 5.
struct PropertyTarget {
    // When true the site itself is the target and `folder` is not used.
    bool site_level = false;
    std::int32_t site = 0;
    std::string folder;
    std::string property;
};

PropertyTarget ReadTarget(RunContext& run, const Statement& statement) {
    return {Flag(run, statement, 1), Number(run, statement, 3), Text(run, statement, 4),
            Text(run, statement, 5)};
}

// The target's object, or null when it cannot be reached.
std::unique_ptr<WebObject> OpenTarget(RunContext& run, const PropertyTarget& target) {
    const std::unique_ptr<WebObject> service = run.web.OpenWebService();
    if (!service) return nullptr;
    std::unique_ptr<WebObject> site = Site(*service, target.site);
    // Each step may give null, which passes straight up; a site-level target stops here without
    // opening a folder.
    if (!site || target.site_level) return site;
    return site->GetChild(kVirtualFolderClass, VirtualFolderPath(target.folder));
}

// The descriptions of the service's sites with their names, in the enumeration's order; nothing
// when the web server cannot be reached or a description cannot be read.
struct SiteDescription {
    std::string name;
    std::string description;
};
std::optional<std::vector<SiteDescription>> SiteDescriptions(RunContext& run) {
    const std::unique_ptr<WebObject> service = run.web.OpenWebService();
    if (!service) return std::nullopt;
    std::optional<std::vector<WebChild>> children = service->Children();
    if (!children) return std::nullopt;
    std::vector<SiteDescription> sites;
    for (WebChild& child : *children) {
        // Children of any other class are skipped; the class is compared ignoring ASCII case.
        if (!EqualsIgnoringAsciiCase(child.class_name, kSiteClass)) continue;
        const std::optional<WebValue> comment = child.object->Get("ServerComment");
        std::optional<std::string> text = comment ? WebValueText(*comment) : std::nullopt;
        // One unreadable description gives nothing for the whole list, so callers store empty text
        // rather than a partial list.
        if (!text) return std::nullopt;
        sites.push_back({child.name, std::move(*text)});
    }
    return sites;
}

BranchOutcome GetSiteList(RunContext& run, const Statement& statement) {
    std::string list;
    if (const auto sites = SiteDescriptions(run)) {
        for (const SiteDescription& site : *sites) {
            // The separator goes before every description but the first: sites A, B and C give
            // "A$NEWLINE$B$NEWLINE$C".
            if (&site != &sites->front()) list += "$NEWLINE$";
            list += site.description;
        }
    }
    SetResult(run, statement, 1, list);
    return kContinue;
}

BranchOutcome GetSiteIndex(RunContext& run, const Statement& statement) {
    const std::string description = TranslatedPath(run, statement, 1, 1);
    std::string index;
    if (const auto sites = SiteDescriptions(run)) {
        for (const SiteDescription& site : *sites) {
            // An exact, case-sensitive comparison; the first match wins, and no match or an
            // unreachable server leaves the index empty.
            if (site.description == description) {
                index = site.name;
                break;
            }
        }
    }
    SetResult(run, statement, 2, index);
    return kContinue;
}

BranchOutcome GetProperty(RunContext& run, const Statement& statement) {
    const PropertyTarget target = ReadTarget(run, statement);
    std::optional<std::string> text;
    if (const std::unique_ptr<WebObject> owner = OpenTarget(run, target)) {
        const std::optional<WebValue> value = owner->Get(target.property);
        // WebValueText may itself give nothing for a value it cannot render, which also ends in
        // the error marker.
        if (value) text = WebValueText(*value);
    }
    SetResult(run, statement, 6, text.value_or(kPropertyError));
    return kContinue;
}

BranchOutcome SetProperty(RunContext& run, const Statement& statement) {
    const PropertyTarget target = ReadTarget(run, statement);
    // The value is always Put as text, whatever the property's own type.
    const std::string value = Text(run, statement, 6);
    if (const std::unique_ptr<WebObject> owner = OpenTarget(run, target)) {
        // SetInfo runs only after a successful Put; a failure of either is swallowed.
        if (owner->Put(target.property, value)) owner->SetInfo();
    }
    return kContinue;
}

// The child named `name`, opened, or created when it cannot be opened.
std::unique_ptr<WebObject> OpenOrCreate(WebObject& parent, const std::string& kind,
                                        const std::string& name) {
    std::unique_ptr<WebObject> child = parent.GetChild(kind, name);
    // An existing child is reused, so running a create command again updates the object instead of
    // failing.
    return child ? std::move(child) : parent.Create(kind, name);
}

// The properties a site gets from Create IIS Site, committed; false at the first failure.
bool SetUpSite(RunContext& run, const Statement& statement, WebObject& service, WebObject& site) {
    const std::string address = Text(run, statement, 3);
    const std::string host = Text(run, statement, 4);
    const bool logging = Flag(run, statement, 9);
    const bool asp = Flag(run, statement, 10);
    const bool programs = Flag(run, statement, 11);
    // The short-circuit chain stops at the first refused Put, and since property changes are
    // committed only by SetInfo, nothing set on the site is committed then. Bindings are
    // address:port:host, so an empty address, port 80 and an empty host give ":80:". DontLog is
    // written only when logging is on.
    if (!site.Put("ServerComment", TranslatedPath(run, statement, 1, 1)) ||
        !site.Put("ServerBindings", address + ":" + Text(run, statement, 5) + ":" + host) ||
        !site.Put("SecureBindings", address + ":" + Text(run, statement, 6) + ":" + host) ||
        !site.Put("ConnectionTimeout", Text(run, statement, 7)) ||
        !site.Put("AllowKeepAlive", Flag(run, statement, 8)) ||
        !site.Put("LogType", std::int32_t{logging ? 1 : 0}) ||
        (logging && !site.Put("DontLog", false))) {
        return false;
    }
    // The two extensions are enabled when possible; their failures do not end the command.
    if (asp) service.EnableWebServiceExtension("ASP");
    if (programs) service.EnableExtensionFile("*.exe");
    if ((asp || programs) && !service.SetInfo()) return false;
    // Parameter 12 true gives the integer -1; otherwise parameter 14's text is used, and parameter
    // 13 is not read.
    const WebValue connections =
        Flag(run, statement, 12) ? WebValue(std::int32_t{-1}) : WebValue(Text(run, statement, 14));
    return site.Put("MaxConnections", connections) &&
           site.Put("ServerSize", Text(run, statement, 15)) && site.SetInfo();
}

BranchOutcome CreateSite(RunContext& run, const Statement& statement) {
    const std::unique_ptr<WebObject> service = run.web.OpenWebService();
    if (!service) return kContinue;
    std::optional<std::int32_t> number = ParseIntegerText(Text(run, statement, 2));
    // A site number that is not an integer, such as empty text, falls back to the next free
    // number.
    if (!number) number = NextFreeSiteNumber(*service);
    if (!number) {
        run.web.Log("Create IIS Site: no free site number below " +
                    std::to_string(kSiteNumberTries + 1));
        return kContinue;
    }
    const std::unique_ptr<WebObject> site =
        OpenOrCreate(*service, kSiteClass, std::to_string(*number));
    // SetUpSite's result is not used; a failed set-up is swallowed like every other failure.
    if (site) SetUpSite(run, statement, *service, *site);
    return kContinue;
}

// The application pool's name when the pool exists or could be created; empty otherwise.
std::string ReadyPool(WebObject& service, const std::string& name) {
    // Pools live under the service's "AppPools" child. An existing pool is used as it is; a new
    // one is committed before its name is given back. Empty text leaves the folder without an
    // AppPoolId, and the set-up goes on.
    const std::unique_ptr<WebObject> pools = service.GetChild(kPoolsClass, kPoolsName);
    if (!pools) return {};
    if (pools->GetChild(kPoolClass, name)) return name;
    const std::unique_ptr<WebObject> pool = pools->Create(kPoolClass, name);
    return pool && pool->SetInfo() ? name : std::string();
}

// What Create Virtual Folder reads before it touches the web server.
struct FolderRequest {
    std::string name;  // as given, translated
    std::string path;
    // 0 means the folder is not made an application.
    std::int32_t mode = 0;
    std::string pool;
    // The execute level: above 0 allows scripts, above 1 also allows execution.
    std::int32_t level = 0;
    // "0" means no ASP.NET registration.
    std::string framework_choice;
    std::int32_t site = 0;
};

// The virtual folder's properties, application, MIME mappings, committed; false at the first
// failure.
bool SetUpFolder(RunContext& run, const Statement& statement, const FolderRequest& request,
                 WebObject& service, WebObject& folder) {
    // Failing Puts stop the set-up before the commit at the end of the properties, so a partly
    // written folder is not committed.
    if (!folder.Put("Path", request.path)) return false;
    constexpr const char* kAccessFlags[] = {"AccessSource", "AccessRead", "AccessWrite",
                                            "EnableDirBrowsing"};
    for (int index = 0; index < 4; ++index) {
        // Parameters 3 to 6 map in order onto the four access properties.
        if (!folder.Put(kAccessFlags[index], Flag(run, statement, 3 + index))) return false;
    }
    // DontLog is the inverse of parameter 7, which asks for visits to be logged.
    if (!folder.Put("DontLog", !Flag(run, statement, 7)) ||
        !folder.Put("ContentIndexed", Flag(run, statement, 8))) {
        return false;
    }
    const std::string pool =
        request.pool.empty() ? std::string() : ReadyPool(service, request.pool);
    if (!pool.empty() && !folder.Put("AppPoolId", pool)) return false;
    // Only a nonzero mode creates the application, through AppCreateMode, and names it after the
    // translated folder name.
    if (request.mode != 0 && (!folder.AppCreate2(AppCreateMode(request.mode)) ||
                              !folder.Put("AppFriendlyName", request.name))) {
        return false;
    }
    const std::string footer = TranslatedPath(run, statement, 13, 3);
    // Level 1 gives AccessScript true and AccessExecute false; level 2 gives both true.
    if (!folder.Put("AccessScript", request.level > 0) ||
        !folder.Put("AccessExecute", request.level > 1) ||
        !folder.Put("EnableDefaultDoc", Flag(run, statement, 11)) ||
        !folder.Put("DefaultDoc", TranslatedPath(run, statement, 12, 2)) ||
        !folder.Put("EnableDocFooter", !footer.empty()) ||
        (!footer.empty() && !folder.Put("DefaultDocFooter", footer))) {
        return false;
    }
    constexpr const char* kAuthentication[] = {"AuthAnonymous", "AuthNTLM", "AuthBasic"};
    for (int index = 0; index < 3; ++index) {
        if (!folder.Put(kAuthentication[index], Flag(run, statement, 14 + index))) return false;
    }
    // The properties are committed before the MIME entries, so a failing MIME entry leaves them in
    // place.
    if (!folder.SetInfo()) return false;
    // Each entry re-reads the list, merges into it, writes it back and commits, so the next entry
    // sees the previous one; a failure leaves the earlier entries committed.
    for (const MimeMapping& mapping : ParseMimeList(Text(run, statement, 17))) {
        std::optional<std::vector<MimeMapping>> mappings = folder.MimeMap();
        if (!mappings) return false;
        MergeMimeMapping(*mappings, mapping);
        if (!folder.PutMimeMap(*mappings) || !folder.SetInfo()) return false;
    }
    return true;
}

// Registers the framework's ASP.NET for the folder: its aspnet_regiis.exe, hidden, waited for.
void RegisterAspNet(RunContext& run, const FolderRequest& request) {
    const std::optional<std::string> framework = FrameworkFolder(request.framework_choice);
    // A choice that FrameworkFolder does not accept runs nothing and is only logged.
    if (!framework) {
        run.web.Log("Create Virtual Folder: the ASP.NET choice \"" + request.framework_choice +
                    "\" is no framework folder name; nothing is run");
        return;
    }
    const std::string windows = run.system.WindowsFolder();
    if (windows.empty()) {
        run.web.Log("Create Virtual Folder: the Windows folder is not known; nothing is run");
        return;
    }
    ProgramStart start;
    start.file = windows + "Microsoft.NET\\Framework\\" + *framework + "\\aspnet_regiis.exe";
    // Site 1 and name "app" give -s "w3svc/1/" followed by VirtualFolderPath("app") in quotes.
    start.parameters =
        "-s \"w3svc/" + std::to_string(request.site) + "/" + VirtualFolderPath(request.name) + "\"";
    start.hidden = true;
    start.wait = true;
    start.wake_window = run.session.dialog_window;
    const std::int32_t code =
        run.platform.RunProgram(run.progress, start, RedirectionGuard(run), [] {});
    // -1 is the only result looked at; any exit code of the program that started is ignored.
    if (code == -1) run.web.Log("Create Virtual Folder: " + start.file + " could not be started");
}

BranchOutcome CreateVirtualFolder(RunContext& run, const Statement& statement) {
    // The guard is held for the whole branch, the program run included.
    const auto guard = run.platform.GuardRedirection(run.session.platform_mode);
    FolderRequest request;
    request.name = TranslatedPath(run, statement, 1, 1);
    request.path = Text(run, statement, 2);
    // "1|Pool" gives mode 1 and pool "Pool"; text without a bar leaves the pool empty.
    const auto [mode, pool] = SplitAtBar(Text(run, statement, 9));
    request.mode = IntegerOrScriptError(mode);
    request.pool = pool;
    const auto [level, choice] = SplitAtBar(Text(run, statement, 10));
    request.level = IntegerOrScriptError(level);
    // A missing choice becomes "0", which skips the ASP.NET registration.
    request.framework_choice = choice.empty() ? "0" : choice;
    request.site = Number(run, statement, 18);

    const std::unique_ptr<WebObject> service = run.web.OpenWebService();
    if (!service) return kContinue;
    const std::unique_ptr<WebObject> site = Site(*service, request.site);
    if (!site) return kContinue;
    const std::unique_ptr<WebObject> folder =
        OpenOrCreate(*site, kVirtualFolderClass, VirtualFolderPath(request.name));
    if (!folder || !SetUpFolder(run, statement, request, *service, *folder)) return kContinue;
    // Registration happens only when the folder was set up and committed in full.
    if (request.framework_choice != "0") RegisterAspNet(run, request);
    return kContinue;
}

BranchOutcome DeleteSite(RunContext& run, const Statement& statement) {
    const std::int32_t number = Number(run, statement, 1);
    if (const std::unique_ptr<WebObject> service = run.web.OpenWebService()) {
        // The result of Delete is not used; a missing site is not reported.
        service->Delete(kSiteClass, std::to_string(number));
    }
    return kContinue;
}

BranchOutcome DeleteVirtualFolder(RunContext& run, const Statement& statement) {
    const std::int32_t number = Number(run, statement, 1);
    const std::string name = Text(run, statement, 2);
    const std::unique_ptr<WebObject> service = run.web.OpenWebService();
    if (!service) return kContinue;
    if (const std::unique_ptr<WebObject> site = Site(*service, number)) {
        site->Delete(kVirtualFolderClass, VirtualFolderPath(name));
    }
    return kContinue;
}

BranchOutcome ControlSite(RunContext& run, const Statement& statement) {
    const std::int32_t number = Number(run, statement, 1);
    const std::int32_t code = Number(run, statement, 2);
    const std::unique_ptr<WebObject> service = run.web.OpenWebService();
    if (!service) return kContinue;
    const std::unique_ptr<WebObject> site = Site(*service, number);
    if (!site) return kContinue;
    switch (code) {
        case 0:
            site->Control(SiteControl::kStart);
            break;
        case 1:
            site->Control(SiteControl::kStop);
            break;
        case 2:
            // Pause, and Continue below, follow only a successful Start.
            if (site->Control(SiteControl::kStart)) site->Control(SiteControl::kPause);
            break;
        case 3:
            if (site->Control(SiteControl::kStart)) site->Control(SiteControl::kContinue);
            break;
        default:
            break;
    }
    return kContinue;
}

BranchOutcome AnonymousUser(RunContext& run, const Statement& statement) {
    // The result name is used as written in parameter 1, unlike the other results, which go
    // through SetResult.
    AssignAsWritten(run, statement, 1, AnonymousUserName(run.web));
    return kContinue;
}

}  // namespace

// Maps each command name to its branch; the names must match the script's commands exactly.
std::vector<NamedBranch> WebServerCommandBranches() {
    return {
        {"Get IIS Site List", GetSiteList}, {"Get IIS Site Index", GetSiteIndex},
        {"Get IIS Property", GetProperty},  {"Set IIS Property", SetProperty},
        {"Create IIS Site", CreateSite},    {"Create Virtual Folder", CreateVirtualFolder},
        {"Delete IIS Site", DeleteSite},    {"Delete Virtual Folder", DeleteVirtualFolder},
        {"Control IIS Site", ControlSite},  {"IIS Anonymous User", AnonymousUser},
    };
}
