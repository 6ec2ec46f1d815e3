/*
 * Carries out the three system-query commands. Each goes through Query, which holds the
 * redirection and registry-view guards, declares the result variable named by parameter 1 if it is
 * missing, computes the answer and assigns it. Get System Settings looks up the code of parameter
 * 2 in kSettings. Each row there maps an inclusive code range to an answer function, which
 * receives the offset into the range to index its threshold table. Get Folder Location indexes
 * kFolders by its code and either asks run.system for a CSIDL folder (personal or common, chosen
 * by parameter 3) or runs a rule function. Get OS or SP Level gives the OS name or the
 * service-pack level, chosen by parameter 2. The facts come from run.system and run.registry; the
 * decisions come from system_answers.h.
 */
#include "system_query_commands.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "command_parameters.h"
#include "path_parts.h"
#include "registry_access.h"
#include "source_tags.h"
#include "system_answers.h"
#include "system_facts.h"
#include "web_site_rules.h"

namespace {

using Root = RegistryRoot;

// Yes-or-no codes answer with these two words, which the script compares as text.
std::string Word(bool answer) {
    return answer ? "TRUE" : "FALSE";
}

// The text of a string value; empty for a missing key or value and any other kind.
std::string TextOf(const RegistryValueRead& read) {
    return read.kind == RegistryValueKind::kText ? read.text : std::string();
}

// ---- Get System Settings ----

// An answer for the code `first + index` of its row.
using SettingAnswer = std::string (*)(RunContext& run, std::size_t index);

struct OsThreshold {
    std::uint32_t major;
    std::uint32_t minor;
};
struct ScreenSize {
    int width;
    int height;
};
struct WebServerVersion {
    int major;
    int minor;
};

// Indexed by code − 1: code 3 asks for at least 128 MB, less the 2 MB tolerance.
constexpr std::uint32_t kMemoryMegabytes[] = {32, 64, 128, 256, 512, 1024, 2048};  // 1 to 7
// Indexed by code − 8: code 10 asks for 1280 × 1024 in either orientation.
constexpr ScreenSize kScreens[] = {
    {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}, {1920, 1440}};  // 8 to 12
// Indexed by code − 13: code 15 asks for at least 24 bits per pixel.
constexpr int kColourBits[] = {8, 16, 24, 32};                           // 13 to 16
// 19 to 26; 23 repeats 19 (the family is not compared).
constexpr OsThreshold kOsThresholds[] = {{4, 0}, {4, 10}, {4, 11}, {4, 90},
                                         {4, 0}, {5, 0},  {5, 1},  {5, 2}};
// Vista has its own code, outside the 19-to-26 table.
constexpr OsThreshold kVista = {6, 0};  // 69
// The browser shell's version ("shdocvw.dll"), 37 to 52.
constexpr FileVersion kShellThresholds[] = {
    {6, 0, 2800, 1106}, {6, 0, 2600, 0},     {5, 5, 4807, 2300}, {5, 5, 4522, 1800},
    {5, 5, 4134, 100},  {5, 0, 3502, 5400},  {5, 0, 3314, 2100}, {5, 0, 2919, 6307},
    {5, 0, 2014, 213},  {4, 72, 3612, 1707}, {4, 72, 3110, 3},   {4, 72, 2106, 7},
    {4, 71, 1712, 5},   {4, 70, 1300, 0},    {4, 70, 1215, 0},   {4, 70, 1155, 0},
};
// Indexed by code − 53 and descending: code 53 asks for 6.0, code 58 for 2.0.
constexpr WebServerVersion kWebServers[] = {{6, 0}, {5, 1}, {5, 0}, {4, 0}, {3, 0}, {2, 0}};  // 53+
constexpr WebServerVersion kWebServer7 = {7, 0};                                              // 73

constexpr int kScreenWidth = 0;           // SM_CXSCREEN
constexpr int kScreenHeight = 1;          // SM_CYSCREEN
constexpr int kTabletPc = 86;             // SM_TABLETPC
constexpr int kMediaCenter = 87;          // SM_MEDIACENTER
// ServerEdition answers TRUE for any product type other than this one.
constexpr std::uint8_t kWorkstation = 1;  // VER_NT_WORKSTATION

// Each call asks run.system again; no answer is cached between codes.
bool NtFamily(RunContext& run) {
    return run.system.OsVersion().nt_family;
}

// Goes through the deny-only rule, so an unelevated administrator's token answers FALSE.
std::string Administrator(RunContext& run, std::size_t) {
    return Word(
        IsGroupMember(NtFamily(run), run.system.TokenGroups(), BuiltinGroup::kAdministrators));
}

std::string Memory(RunContext& run, std::size_t index) {
    return Word(MemoryAtLeast(run.system.TotalPhysicalMemory(), kMemoryMegabytes[index]));
}

std::string Screen(RunContext& run, std::size_t index) {
    return Word(ScreenAtLeast(run.system.SystemMetric(kScreenWidth),
                              run.system.SystemMetric(kScreenHeight), kScreens[index].width,
                              kScreens[index].height));
}

// No display device context answers FALSE, whatever the threshold.
std::string Colours(RunContext& run, std::size_t index) {
    const std::optional<int> bits = run.system.DisplayBitsPerPixel();
    return Word(bits && *bits >= kColourBits[index]);
}

std::string Family9x(RunContext& run, std::size_t) {
    return Word(!NtFamily(run));
}

std::string FamilyNt(RunContext& run, std::size_t) {
    return Word(NtFamily(run));
}

// The family is not compared, so code 21 (index 2, threshold 4.11) is TRUE on 98SE and on every NT
// 5.x.
std::string OsAtLeast(RunContext& run, std::size_t index) {
    const OsThreshold& threshold = kOsThresholds[index];
    return Word(OsVersionAtLeast(run.system.OsVersion(), threshold.major, threshold.minor));
}

std::string OsAtLeastVista(RunContext& run, std::size_t) {
    return Word(OsVersionAtLeast(run.system.OsVersion(), kVista.major, kVista.minor));
}

// Codes 27 to 32 ask for a level of at least 1 to 6: code 29 needs a level of 3 or more.
std::string ServicePackAtLeast(RunContext& run, std::size_t index) {
    return Word(ServicePackLevel(run.system.OsVersion().service_pack) >=
                static_cast<int>(index) + 1);
}

// The language of the Windows user interface: that of the system folder's "winver.exe".
std::optional<std::uint16_t> InterfaceLanguage(RunContext& run) {
    // SystemFolder ends with "\", so the file name can be appended directly; a missing file or
    // translation table gives nothing.
    return FirstTranslationLanguage(
        run.system.VersionTranslations(run.system.SystemFolder() + "winver.exe"));
}

std::string LanguageNumber(RunContext& run, std::size_t) {
    const std::optional<std::uint16_t> language = InterfaceLanguage(run);
    // The identifier as decimal text, or an empty answer when there is none.
    return language ? std::to_string(*language) : std::string();
}

std::string LanguageName(RunContext& run, std::size_t) {
    const std::optional<std::uint16_t> language = InterfaceLanguage(run);
    return language ? run.system.LanguageName(*language) : std::string();
}

// RegisteredOwner (index 0) and RegisteredOrganization (1), in the registry view of the guard.
std::string Registration(RunContext& run, std::size_t index) {
    // The key depends on the family. Code 35 reads the owner and code 36 the organisation; a value
    // that is not text answers empty.
    const char* key = NtFamily(run) ? "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"
                                    : "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    return TextOf(run.registry.ReadValue(
        Root::kLocalMachine, key, index == 0 ? "RegisteredOwner" : "RegisteredOrganization"));
}

std::string ShellVersion(RunContext& run, std::size_t index) {
    // Indexed by code − 37: code 37 asks for 6.0.2800.1106 or later, and an equal version counts
    // as reaching it.
    const FileVersion version =
        run.platform.FileVersionOf(run.system.SystemFolder() + "shdocvw.dll");
    return Word(!IsNewerVersion(kShellThresholds[index], version));
}

bool WebServerReaches(RunContext& run, const WebServerVersion& wanted) {
    const std::string key = "SOFTWARE\\Microsoft\\INetStp";
    // Both values are read and combined in WebServerAtLeast; a value that is missing or not a
    // number answers FALSE.
    return WebServerAtLeast(
        run.registry.ReadValueInOwnView(Root::kLocalMachine, key, "MajorVersion"),
        run.registry.ReadValueInOwnView(Root::kLocalMachine, key, "MinorVersion"), wanted.major,
        wanted.minor);
}

// Codes 53 to 58; code 73 asks for 7.0 through the same test.
std::string WebServer(RunContext& run, std::size_t index) {
    return Word(WebServerReaches(run, kWebServers[index]));
}

std::string WebServer7(RunContext& run, std::size_t) {
    return Word(WebServerReaches(run, kWebServer7));
}

// The web server's anonymous account, read from a temporary site (web_site_rules.h).
std::string AnonymousUser(RunContext& run, std::size_t) {
    return AnonymousUserName(run.web);
}

std::string UserName(RunContext& run, std::size_t) {
    // The 9x family asks GetUserNameA; the NT family takes the name of the token's account, and a
    // failure answers empty.
    if (!NtFamily(run)) return run.system.UserName();
    const std::optional<AccountFacts> account = run.system.TokenAccount();
    return account ? account->name : std::string();
}

std::string ComputerName(RunContext& run, std::size_t) {
    return run.system.ComputerName();
}

std::string Domain(RunContext& run, std::size_t) {
    // The 9x family has no domain answer and gives an empty text.
    if (!NtFamily(run)) return {};
    const std::optional<AccountFacts> account = run.system.TokenAccount();
    return account ? account->domain : std::string();
}

std::string Group(RunContext& run, std::size_t) {
    return StrongestGroup(NtFamily(run), run.system.TokenGroups());
}

std::string PixelsPerInch(RunContext& run, std::size_t) {
    // With no screen device context the script gets "-1", not an empty text.
    return std::to_string(run.system.LogicalPixelsPerInch().value_or(-1));
}

std::string Wow64(RunContext& run, std::size_t) {
    return Word(run.registry.RunsUnderWow64());
}

std::string TabletPc(RunContext& run, std::size_t) {
    return Word(run.system.SystemMetric(kTabletPc) != 0);
}

std::string MediaCenter(RunContext& run, std::size_t) {
    return Word(run.system.SystemMetric(kMediaCenter) != 0);
}

std::string ServerEdition(RunContext& run, std::size_t) {
    const std::optional<std::uint8_t> product = run.system.ProductType();
    // A failed product-type query answers FALSE.
    return Word(product && *product != kWorkstation);
}

std::string Vmware(RunContext& run, std::size_t) {
    return Word(run.system.VmwareBackdoorAnswers());
}

std::string VirtualPc(RunContext& run, std::size_t) {
    return Word(run.system.VirtualPcInstructionCompletes());
}

std::string Browser(RunContext& run, std::size_t) {
    return Word(BrowserVersionAtLeast7(TextOf(run.registry.ReadValueInOwnView(
        Root::kLocalMachine, "SOFTWARE\\Microsoft\\Internet Explorer", "Version"))));
}

// The && stops after a VMware answer, so the Virtual PC instruction is tried only when the
// backdoor stays silent; TRUE only when neither check answers.
std::string NoVirtualMachine(RunContext& run, std::size_t) {
    return Word(!run.system.VmwareBackdoorAnswers() && !run.system.VirtualPcInstructionCompletes());
}

std::string Architecture(RunContext& run, std::size_t) {
    return ArchitectureName(run.system.NativeArchitecture());
}

// first and last are inclusive; the rows cover 0 to 75 without a gap.
struct SettingRow {
    int first;
    int last;
    SettingAnswer answer;
};

// One row per code range; codes 70 and 71 ask the processor, 74 both.
constexpr SettingRow kSettings[] = {
    {0, 0, Administrator},
    {1, 7, Memory},
    {8, 12, Screen},
    {13, 16, Colours},
    {17, 17, Family9x},
    {18, 18, FamilyNt},
    {19, 26, OsAtLeast},
    {27, 32, ServicePackAtLeast},
    {33, 33, LanguageNumber},
    {34, 34, LanguageName},
    {35, 36, Registration},
    {37, 52, ShellVersion},
    {53, 58, WebServer},
    {59, 59, AnonymousUser},
    {60, 60, UserName},
    {61, 61, ComputerName},
    {62, 62, Domain},
    {63, 63, Group},
    {64, 64, PixelsPerInch},
    {65, 65, Wow64},
    {66, 66, TabletPc},
    {67, 67, MediaCenter},
    {68, 68, ServerEdition},
    {69, 69, OsAtLeastVista},
    {70, 70, Vmware},
    {71, 71, VirtualPc},
    {72, 72, Browser},
    {73, 73, WebServer7},
    {74, 74, NoVirtualMachine},
    {75, 75, Architecture},
};

std::string SystemSetting(RunContext& run, const Statement& statement) {
    const std::int32_t code = IntegerOrScriptError(Parameter(run, statement, 2));
    for (const SettingRow& row : kSettings) {
        if (code >= row.first && code <= row.last) {
            // The offset into the row indexes the answer's table: code 40 calls ShellVersion with
            // index 3. A code below 0 or above 75 matches no row and gives an empty answer.
            return row.answer(run, static_cast<std::size_t>(code - row.first));
        }
    }
    return {};
}

// ---- Get Folder Location ----

// A folder that is not a CSIDL folder.
using FolderRule = std::string (*)(RunContext& run);

std::string BootFolder(RunContext& run) {
    // The trailing "\" is added later by FolderLocation; a value that is not text gives an empty
    // folder.
    return TextOf(run.registry.ReadValue(
        Root::kLocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup", "BootDir"));
}

std::string FirstCdRomDrive(RunContext& run) {
    // Drives are tried from A to Z, and the first of CD-ROM type wins.
    constexpr unsigned kCdRom = 5;  // DRIVE_CDROM
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string root = std::string(1, letter) + ":\\";
        if (run.system.DriveType(root) == kCdRom) return root;
    }
    return {};
}

std::string SystemFolder(RunContext& run) {
    std::string folder;
    // The 32-bit system folder is used only under WOW64 with the "Win32" setting; otherwise, or
    // when that folder is empty, the system folder is used.
    if (run.registry.RunsUnderWow64() && run.session.platform_mode == "Win32") {
        folder = run.system.SystemWow64Folder();
    }
    return folder.empty() ? run.system.SystemFolder() : folder;
}

std::string WindowsFolder(RunContext& run) {
    return run.system.WindowsFolder();
}

std::string QuickLaunchFolder(RunContext& run) {
    const std::string application_data = TextOf(run.registry.ReadValueInOwnView(
        Root::kCurrentUser, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
        "AppData"));
    // Without an AppData value the answer is empty rather than a Quick Launch path under nothing.
    if (application_data.empty()) return {};
    return WithTrailingBackslash(application_data) + "Microsoft\\Internet Explorer\\Quick Launch\\";
}

std::string WebRoot(RunContext& run) {
    // Three places are tried in order: PathWWWRoot, then the "/" and "/," values of Virtual Roots.
    // Each of the latter is cut at its first comma, and the first non-empty result wins.
    std::string root = TextOf(run.registry.ReadValueInOwnView(
        Root::kLocalMachine, "SOFTWARE\\Microsoft\\InetStp", "PathWWWRoot"));
    if (!root.empty()) return root;
    const std::string roots =
        "SYSTEM\\CurrentControlSet\\Services\\W3SVC\\Parameters\\Virtual Roots";
    root = BeforeComma(TextOf(run.registry.ReadValueInOwnView(Root::kLocalMachine, roots, "/")));
    if (!root.empty()) return root;
    return BeforeComma(TextOf(run.registry.ReadValueInOwnView(Root::kLocalMachine, roots, "/,")));
}

struct FolderRow {
    // The personal CSIDL, used when parameter 3 is false.
    int csidl;         // the CSIDL number, when `rule` is null
    int common_csidl;  // the same with the common variant
    FolderRule rule;
};

// The two-number form gives distinct personal and common CSIDLs; the one-number form uses the same
// CSIDL for both, so parameter 3 has no effect there.
constexpr FolderRow Csidl(int csidl, int common_csidl) {
    return {csidl, common_csidl, nullptr};
}
constexpr FolderRow Csidl(int csidl) {
    return {csidl, csidl, nullptr};
}
// Rule rows carry no CSIDL, and parameter 3 is never read for them.
constexpr FolderRow Rule(FolderRule rule) {
    return {0, 0, rule};
}

// One row per folder code, 0 to 27.
constexpr std::array<FolderRow, 28> kFolders = {
    Csidl(32),                // 0 internet cache
    Csidl(33),                // 1 cookies
    Csidl(5, 46),             // 2 documents
    Csidl(6, 31),             // 3 favourites
    Csidl(13, 53),            // 4 music
    Csidl(39, 54),            // 5 pictures
    Csidl(14, 55),            // 6 videos
    Csidl(19),                // 7 network neighbourhood
    Csidl(27),                // 8 printers
    Rule(BootFolder),         // 9
    Rule(FirstCdRomDrive),    // 10
    Csidl(48, 47),            // 11 administrative tools
    Csidl(11, 22),            // 12 start menu
    Csidl(7, 24),             // 13 start-up
    Csidl(2, 23),             // 14 programs
    Csidl(26, 35),            // 15 application data
    Csidl(59),                // 16 CD burning area
    Csidl(0, 25),             // 17 desktop
    Csidl(20),                // 18 fonts
    Csidl(40, 62),            // 19 profile
    Csidl(38, 43),            // 20 program files, common files
    Csidl(8),                 // 21 recent
    Csidl(9),                 // 22 send to
    Rule(SystemFolder),       // 23
    Csidl(21),                // 24 templates
    Rule(WindowsFolder),      // 25
    Rule(QuickLaunchFolder),  // 26
    Rule(WebRoot),            // 27
};

std::string FolderLocation(RunContext& run, const Statement& statement) {
    const std::int32_t code = IntegerOrScriptError(Parameter(run, statement, 2));
    // A code outside 0 to 27 answers empty before parameter 3 is read.
    if (code < 0 || code >= static_cast<std::int32_t>(kFolders.size())) return {};
    const FolderRow& row = kFolders[static_cast<std::size_t>(code)];
    if (row.rule != nullptr) return WithTrailingBackslash(row.rule(run));
    const bool common = VariableStore::Truth(Parameter(run, statement, 3));
    // Code 2 asks for CSIDL 46 when parameter 3 is true and CSIDL 5 when it is false.
    return WithTrailingBackslash(run.system.FolderOfCsidl(common ? row.common_csidl : row.csidl));
}

// ---- Get OS or SP Level ----

std::string OsOrServicePack(RunContext& run, const Statement& statement) {
    const OsVersionFacts version = run.system.OsVersion();
    // A false parameter 2 gives the level as decimal text, "0" when none is found.
    if (VariableStore::Truth(Parameter(run, statement, 2))) return OsName(version);
    return std::to_string(ServicePackLevel(version.service_pack));
}

// ---- The three commands ----

using Answer = std::string (*)(RunContext& run, const Statement& statement);

// The frame of every query: both guards for the whole statement, the result variable declared
// when missing, the answer assigned to it as written.
BranchOutcome Query(RunContext& run, const Statement& statement, Answer answer) {
    // Both guards last until the answer is assigned; SystemFolder and the registry reads depend on
    // them.
    const auto redirection = run.platform.GuardRedirection(run.session.platform_mode);
    const auto view = run.registry.GuardView(run.session.platform_mode);
    const std::string tag = ActionTag(statement.Command);
    const std::string& name = Parameter(run, statement, 1);
    // The variable is declared before the answer is computed and then assigned under the same tag,
    // which is derived from the statement's command.
    DeclareWhenMissing(run, name, tag);
    const std::string value = answer(run, statement);
    run.store.Assign(name, value, tag);
    return BranchOutcome::kContinue;
}

}  // namespace

std::vector<NamedBranch> SystemQueryCommandBranches() {
    // Each lambda binds Query to one answer function, so all three commands share its frame.
    return {
        {"Get OS or SP Level",
         [](RunContext& run, const Statement& s) { return Query(run, s, OsOrServicePack); }},
        {"Get System Settings",
         [](RunContext& run, const Statement& s) { return Query(run, s, SystemSetting); }},
        {"Get Folder Location",
         [](RunContext& run, const Statement& s) { return Query(run, s, FolderLocation); }},
    };
}
