// The system queries through the real runner on compiled listings, over the fixture's machine in
// memory (fake_system_facts.h) and its registry: names, levels and thresholds decided from the
// facts, the folder table, the guards held, the result variable, raw parameters, and odd machine
// data that must give an answer rather than end the setup.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runner_fixture.h"

namespace {

using runnertest::RunFixture;
using runnertest::ScriptErrors;

using K = RegistryValueKind;

// The packed build holds major 0x04 in the top byte, minor 0x0A (10) in the next, and the build
// 0x08AE (2222) in the low 16 bits.
constexpr std::uint32_t kBuild2222 = 0x040A08AE;  // 4.10.2222, the second edition of 98
constexpr std::uint32_t kBuild1998 = 0x040A07CE;  // 4.10.1998

// The answer of one statement written after "| RESULT | ".
std::string Ask(RunFixture& f, const std::string& command, const std::string& parameters) {
    // EXPECT rather than ASSERT, so the helper still returns an answer after a failure. The error
    // text is read only when the list is non-empty, because the message is built only on failure.
    EXPECT_TRUE(f.Run(command + " | RESULT | " + parameters)) << parameters;
    EXPECT_TRUE(ScriptErrors(f).empty()) << parameters << ": " << ScriptErrors(f)[0];
    // "<undefined>" tells a missing RESULT apart from an empty answer.
    return f.Value("RESULT").value_or("<undefined>");
}

std::string Setting(RunFixture& f, int code) {
    return Ask(f, "Get System Settings", std::to_string(code));
}

// Parameter 3 defaults to "FALSE", the non-common variant.
std::string Folder(RunFixture& f, int code, const char* common = "FALSE") {
    return Ask(f, "Get Folder Location", std::to_string(code) + " | " + common);
}

struct VersionCase {
    OsVersionFacts version;
    const char* name;
};

// The name needs both the family flag and the numbers. 4.10 with build 2222 is 98SE only in the 9x
// family; an NT build of the same numbers is UNKNOWN, as are 6.1, 10.0 and a 9x 5.0.
TEST(GetOsOrSpLevel, NamesTheVersionOfItsFamily) {
    const VersionCase cases[] = {
        {{false, 4, 10, kBuild2222, ""}, "98SE"},
        {{false, 4, 10, kBuild1998, ""}, "98"},
        {{false, 4, 0, 950, ""}, "95"},
        {{false, 4, 90, 3000, ""}, "ME"},
        {{true, 4, 0, 1381, ""}, "NT4"},
        {{true, 5, 0, 2195, ""}, "2000"},
        {{true, 5, 1, 2600, ""}, "XP"},
        {{true, 5, 2, 3790, ""}, "2003"},
        {{true, 6, 0, 6002, ""}, "VISTA"},
        {{true, 6, 1, 7601, ""}, "UNKNOWN"},
        {{true, 10, 0, 19041, ""}, "UNKNOWN"},
        {{true, 4, 10, kBuild2222, ""}, "UNKNOWN"},  // the second edition is a 9x build only
        {{false, 5, 0, 0, ""}, "UNKNOWN"},
    };
    // A fresh fixture for each case, so no machine fact carries over from one case to the next.
    for (const VersionCase& c : cases) {
        RunFixture f;
        f.system.version = c.version;
        EXPECT_EQ(Ask(f, "Get OS or SP Level", "TRUE"), c.name)
            << c.version.major << "." << c.version.minor << " build " << c.version.build;
    }
}

struct ServicePackCase {
    std::string text;
    const char* level;
};

// The answer is the largest candidate number found anywhere in the text. "SP 12" holds "1" and "2"
// but neither 12 nor 11 is a candidate, so it gives "2". A text with no candidate, such as an
// empty one, gives "0".
TEST(GetOsOrSpLevel, GivesTheLargestServicePackNumberInTheText) {
    const ServicePackCase cases[] = {
        {"Service Pack 2", "2"},
        {"", "0"},
        {"Service Pack 10", "10"},  // "10" before "1"
        {"Service Pack 6a", "6"},
        {"Build 0", "0"},
        {"SP 12", "2"},                      // neither 12 nor 11 is looked for; "2" is in it
        {std::string(300, 'x') + "3", "3"},  // a long text from odd machine data
    };
    for (const ServicePackCase& c : cases) {
        RunFixture f;
        f.system.version.service_pack = c.text;
        EXPECT_EQ(Ask(f, "Get OS or SP Level", "FALSE"), c.level) << c.text;
    }
}

// Parameter 2 is read without expansion. "$WANTED$" is therefore not true and gives the service
// pack level "1", while "-1" counts as true and gives the name.
TEST(GetOsOrSpLevel, ParameterTwoIsReadAsWritten) {
    RunFixture f;
    f.system.version.service_pack = "Service Pack 1";
    ASSERT_TRUE(
        f.Run("Set Variable | WANTED | TRUE\n"
              "Get OS or SP Level | RESULT | $WANTED$\n"
              "Get OS or SP Level | NAME | -1"));
    EXPECT_EQ(f.Value("RESULT"), "1") << "a reference is not expanded, so not true";
    EXPECT_EQ(f.Value("NAME"), "UNKNOWN") << "-1 is true";
}

// Worked numbers: 31457280 is 30 × 1048576, 32 MB less 2 MB, the threshold of code 1. 2145386496
// is 2046 MB, 2 GB less 2 MB, for code 7. One byte below either fails. The largest 64-bit count
// still passes code 7.
TEST(GetSystemSettings, MemoryThresholdsLieTwoMegabytesBelowTheNamedSize) {
    struct Case {
        std::uint64_t bytes;
        int code;
        const char* answer;
    };
    const Case cases[] = {
        {31457280, 1, "TRUE"},          {31457279, 1, "FALSE"},   {31457280, 2, "FALSE"},
        {2145386496, 7, "TRUE"},        {2145386495, 7, "FALSE"}, {0, 1, "FALSE"},
        {~std::uint64_t{0}, 7, "TRUE"},
    };
    for (const Case& c : cases) {
        RunFixture f;
        f.system.memory = c.bytes;
        EXPECT_EQ(Setting(f, c.code), c.answer) << c.bytes << " bytes, code " << c.code;
    }
}

// Metrics 0 and 1 are the screen's width and height. A size passes when the screen holds it in
// either orientation, so 768 x 1024 passes code 9 and 1024 x 767 does not. With no bit depth
// known, every colour code answers FALSE.
TEST(GetSystemSettings, ScreenSizesCountInEitherOrientationAndColoursNeedADisplay) {
    struct Case {
        int x;
        int y;
        std::optional<int> bits;
        int code;
        const char* answer;
    };
    const Case cases[] = {
        {768, 1024, 32, 9, "TRUE"},  // a portrait screen for 1024 x 768
        {1024, 767, 32, 9, "FALSE"},  {800, 600, 32, 8, "TRUE"},
        {1920, 1440, 32, 12, "TRUE"}, {1920, 1200, 32, 12, "FALSE"},
        {1024, 768, 16, 14, "TRUE"},  {1024, 768, 16, 15, "FALSE"},
        {1024, 768, 32, 16, "TRUE"},  {1024, 768, std::nullopt, 13, "FALSE"},
    };
    for (const Case& c : cases) {
        RunFixture f;
        f.system.metrics = {{0, c.x}, {1, c.y}};
        f.system.bits_per_pixel = c.bits;
        EXPECT_EQ(Setting(f, c.code), c.answer) << c.x << "x" << c.y << ", code " << c.code;
    }
}

TEST(GetSystemSettings, VersionThresholdsIgnoreTheFamily) {
    const OsVersionFacts versions[] = {
        {false, 4, 0, 950, ""},   {false, 4, 10, kBuild1998, ""}, {false, 4, 10, kBuild2222, ""},
        {false, 4, 90, 3000, ""}, {true, 4, 0, 1381, ""},         {true, 5, 0, 2195, ""},
        {true, 6, 1, 7601, ""},   {true, 3, 51, 1057, ""},
    };
    for (const OsVersionFacts& version : versions) {
        RunFixture f;
        f.system.version = version;
        ASSERT_TRUE(
            f.Run("Get System Settings | A | 19\nGet System Settings | B | 23\n"
                  "Get System Settings | NT | 18\nGet System Settings | NINE | 17"));
        EXPECT_EQ(f.Value("A"), f.Value("B")) << version.major << "." << version.minor;
        EXPECT_EQ(f.Value("NT"), version.nt_family ? "TRUE" : "FALSE");
        EXPECT_EQ(f.Value("NINE"), version.nt_family ? "FALSE" : "TRUE");
    }
    struct Case {
        OsVersionFacts version;
        int code;
        const char* answer;
    };
    const Case cases[] = {
        {{true, 5, 0, 2195, ""}, 24, "TRUE"},          {{false, 4, 90, 3000, ""}, 24, "FALSE"},
        {{true, 10, 0, 19041, ""}, 24, "TRUE"},        {{false, 4, 10, kBuild2222, ""}, 21, "TRUE"},
        {{false, 4, 10, kBuild1998, ""}, 21, "FALSE"}, {{true, 6, 0, 6002, ""}, 69, "TRUE"},
        {{true, 5, 2, 3790, ""}, 69, "FALSE"},         {{true, 3, 51, 1057, ""}, 19, "FALSE"},
    };
    for (const Case& c : cases) {
        RunFixture f;
        f.system.version = c.version;
        EXPECT_EQ(Setting(f, c.code), c.answer)
            << c.version.major << "." << c.version.minor << ", code " << c.code;
    }
}

// The service pack thresholds hold from their number upward, so with "Service Pack 3" codes 27 and
// 29 hold and 30 does not.
TEST(GetSystemSettings, ServicePackThresholds) {
    RunFixture f;
    f.system.version.service_pack = "Service Pack 3";
    ASSERT_TRUE(
        f.Run("Get System Settings | ONE | 27\nGet System Settings | THREE | 29\n"
              "Get System Settings | FOUR | 30"));
    EXPECT_EQ(f.Value("ONE"), "TRUE");
    EXPECT_EQ(f.Value("THREE"), "TRUE");
    EXPECT_EQ(f.Value("FOUR"), "FALSE");
}

// groups is empty (nullopt) when no token could be read; admin and group are the expected answers
// of codes 0 and 63.
struct GroupCase {
    const char* what;
    bool nt_family;
    std::optional<std::vector<TokenGroupFacts>> groups;
    const char* admin;  // code 0
    const char* group;  // code 63
};

// A SID counts only when its group is enabled and not deny-only, and only when it matches whole.
// S-1-5-32-5440 and S-1-5-21-1-544 match nothing and give ERROR. The 9x family has no groups and
// is answered as an administrator; an NT machine with no token gives FALSE and ERROR.
TEST(GetSystemSettings, GroupsCountOnlyWhenEnabledAndNotForDenyOnly) {
    const GroupCase cases[] = {
        {"9x", false, std::nullopt, "TRUE", "ADMIN"},
        {"an elevated administrator",
         true,
         {{{"S-1-5-32-544", 0xF}, {"S-1-5-32-545", 0x7}}},
         "TRUE",
         "ADMIN"},
        {"an unelevated administrator (deny-only)",
         true,
         {{{"S-1-5-32-544", 0x10}, {"S-1-5-32-545", 0x7}}},
         "FALSE",
         "USER"},
        {"a disabled group",
         true,
         {{{"S-1-5-32-544", 0x0}, {"S-1-5-32-547", 0x7}}},
         "FALSE",
         "POWER"},
        {"a guest", true, {{{"S-1-5-32-546", 0x7}}}, "FALSE", "GUEST"},
        {"a look-alike SID",
         true,
         {{{"S-1-5-32-5440", 0x7}, {"S-1-5-21-1-544", 0x7}}},
         "FALSE",
         "ERROR"},
        {"no token", true, std::nullopt, "FALSE", "ERROR"},
    };
    for (const GroupCase& c : cases) {
        RunFixture f;
        f.system.version.nt_family = c.nt_family;
        f.system.groups = c.groups;
        ASSERT_TRUE(f.Run("Get System Settings | ADMIN | 0\nGet System Settings | GROUP | 63"))
            << c.what;
        EXPECT_EQ(f.Value("ADMIN"), c.admin) << c.what;
        EXPECT_EQ(f.Value("GROUP"), c.group) << c.what;
    }
}

// The fixture's defaults answer "tester" for the NT family and "tester9x" for 9x, and the 9x
// family has no domain. A failed account lookup gives an empty answer rather than a script error.
TEST(GetSystemSettings, UserComputerAndDomainByFamily) {
    RunFixture nt;
    ASSERT_TRUE(
        nt.Run("Get System Settings | USER | 60\nGet System Settings | HOST | 61\n"
               "Get System Settings | DOMAIN | 62"));
    EXPECT_EQ(nt.Value("USER"), "tester");
    EXPECT_EQ(nt.Value("HOST"), "QORHOST");
    EXPECT_EQ(nt.Value("DOMAIN"), "QORHOST");

    RunFixture nine;
    nine.system.version = {false, 4, 90, 3000, ""};
    ASSERT_TRUE(nine.Run("Get System Settings | USER | 60\nGet System Settings | DOMAIN | 62"));
    EXPECT_EQ(nine.Value("USER"), "tester9x");
    EXPECT_EQ(nine.Value("DOMAIN"), "");

    RunFixture failing;
    failing.system.account = std::nullopt;
    EXPECT_EQ(Setting(failing, 60), "");
}

// Each translation entry is four bytes: the language, then the code page, both little-endian, so
// "\x09\x04" is 0x0409 = 1033. Only the first entry is used, so two entries give 1031. An empty
// table, a half entry or no resource gives an empty number and name.
TEST(GetSystemSettings, InterfaceLanguageFromTheTranslationTable) {
    struct Case {
        const char* what;
        std::optional<std::string> table;
        const char* number;
        const char* name;
    };
    const Case cases[] = {
        {"an entry", std::string("\x09\x04\xE4\x04", 4), "1033", "English (United States)"},
        {"two entries", std::string("\x07\x04\xB0\x04\x09\x04\xE4\x04", 8), "1031", "German"},
        {"no version resource", std::nullopt, "", ""},
        {"no translation entry", std::string(), "", ""},
        {"half an entry", std::string("\x09\x04", 2), "", ""},
    };
    for (const Case& c : cases) {
        RunFixture f;
        if (c.table) f.system.translations["C:\\windows\\system32\\winver.exe"] = *c.table;
        f.system.language_names = {{1033, "English (United States)"}, {1031, "German"}};
        ASSERT_TRUE(f.Run("Get System Settings | NUMBER | 33\nGet System Settings | NAME | 34"))
            << c.what;
        EXPECT_EQ(f.Value("NUMBER"), c.number) << c.what;
        EXPECT_EQ(f.Value("NAME"), c.name) << c.what;
    }
}

TEST(GetSystemSettings, RegistrationInTheGuardedViewByFamily) {
    for (const bool nt : {true, false}) {
        RunFixture f;
        f.system.version.nt_family = nt;
        const std::string key = nt ? "2|SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"
                                   : "2|SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
        f.registry.keys.insert(key);
        f.registry.values[key + "|RegisteredOwner"] = {K::kText, "Owner"};
        // Registered as a number, so code 36 reads no string and answers empty.
        f.registry.values[key + "|RegisteredOrganization"] = {K::kNumber, "5"};  // odd data
        ASSERT_TRUE(f.Run("Get System Settings | OWNER | 35\nGet System Settings | ORG | 36"));
        EXPECT_EQ(f.Value("OWNER"), "Owner") << nt;
        EXPECT_EQ(f.Value("ORG"), "") << "not a string value";
        // Each of the two reads happened while exactly one view guard was held, and none went
        // through the query's own view.
        EXPECT_EQ(f.registry.views_held_by_calls, (std::vector<int>{1, 1}));
        EXPECT_TRUE(f.registry.own_view_reads.empty());
    }
}

// Versions are compared part by part, so 6.0.2900.0 passes the 6.0.2800.1106 threshold of code 37
// despite its zero last part. An all-zero version, for a missing resource, fails code 52.
TEST(GetSystemSettings, BrowserShellVersionThresholds) {
    struct Case {
        FileVersion version;
        int code;
        const char* answer;
    };
    const Case cases[] = {
        {{6, 0, 2800, 1106}, 37, "TRUE"}, {{6, 0, 2800, 1105}, 37, "FALSE"},
        {{6, 0, 2900, 0}, 37, "TRUE"},    {{4, 70, 1155, 0}, 52, "TRUE"},
        {{4, 69, 9999, 0}, 52, "FALSE"},  {{0, 0, 0, 0}, 52, "FALSE"},  // no version resource
        {{5, 0, 2014, 213}, 45, "TRUE"},  {{5, 0, 2014, 212}, 45, "FALSE"},
    };
    for (const Case& c : cases) {
        RunFixture f;
        f.platform.versions["C:\\windows\\system32\\shdocvw.dll"] = c.version;
        EXPECT_EQ(Setting(f, c.code), c.answer) << VersionText(c.version) << ", code " << c.code;
    }
}

// A major or minor that is not a number, or is absent, makes all three codes FALSE. Six own-view
// reads mean each code read both values through its own view. Code 56 with no key at all answers
// FALSE.
TEST(GetSystemSettings, WebServerVersionFromItsOwnRegistryView) {
    struct Case {
        const char* what;
        RegistryValueRead major;
        RegistryValueRead minor;
        const char* v6;  // code 53
        const char* v7;  // code 73
        const char* v2;  // code 58
    };
    const Case cases[] = {
        {"6.0", {K::kNumber, "6"}, {K::kNumber, "0"}, "TRUE", "FALSE", "TRUE"},
        {"7.5", {K::kNumber, "7"}, {K::kNumber, "5"}, "TRUE", "TRUE", "TRUE"},
        {"5.1", {K::kNumber, "5"}, {K::kNumber, "1"}, "FALSE", "FALSE", "TRUE"},
        {"a text major", {K::kText, "7"}, {K::kNumber, "0"}, "FALSE", "FALSE", "FALSE"},
        {"no minor", {K::kNumber, "7"}, {K::kNoValue, {}}, "FALSE", "FALSE", "FALSE"},
        {"a binary minor", {K::kNumber, "7"}, {K::kBinary, {}}, "FALSE", "FALSE", "FALSE"},
    };
    for (const Case& c : cases) {
        RunFixture f;
        f.registry.keys.insert("2|SOFTWARE\\Microsoft\\INetStp");
        f.registry.values["2|SOFTWARE\\Microsoft\\INetStp|MajorVersion"] = c.major;
        f.registry.values["2|SOFTWARE\\Microsoft\\INetStp|MinorVersion"] = c.minor;
        ASSERT_TRUE(
            f.Run("Get System Settings | V6 | 53\nGet System Settings | V7 | 73\n"
                  "Get System Settings | V2 | 58"))
            << c.what;
        EXPECT_EQ(f.Value("V6"), c.v6) << c.what;
        EXPECT_EQ(f.Value("V7"), c.v7) << c.what;
        EXPECT_EQ(f.Value("V2"), c.v2) << c.what;
        EXPECT_EQ(f.registry.own_view_reads.size(), 6u) << c.what;
    }
    RunFixture none;
    EXPECT_EQ(Setting(none, 56), "FALSE") << "no key";
}

TEST(GetSystemSettings, BrowserVersionThatIsNoNumberCountsAsZero) {
    struct Case {
        std::optional<std::string> version;
        const char* answer;
    };
    const Case cases[] = {
        {"7.0.5730.11", "TRUE"},     {"7.0.5730.10", "FALSE"},   {"8", "TRUE"},
        {"11.0.9600.19596", "TRUE"}, {"6.0.2900.2180", "FALSE"}, {"7.0.5730.11x", "FALSE"},
        {"abc.1", "FALSE"},          {"7..5730.11", "FALSE"},    {"", "FALSE"},
        {std::nullopt, "FALSE"},
    };
    for (const Case& c : cases) {
        RunFixture f;
        f.registry.keys.insert("2|SOFTWARE\\Microsoft\\Internet Explorer");
        if (c.version) {
            f.registry.values["2|SOFTWARE\\Microsoft\\Internet Explorer|Version"] = {K::kText,
                                                                                     *c.version};
        }
        ASSERT_TRUE(f.Run("Get System Settings | RESULT | 72\nSet Variable | AFTER | ran"));
        EXPECT_TRUE(ScriptErrors(f).empty()) << c.version.value_or("<none>");
        EXPECT_EQ(f.Value("RESULT"), c.answer) << c.version.value_or("<none>");
        EXPECT_EQ(f.Value("AFTER"), "ran") << "the run goes on";
    }
}

TEST(GetSystemSettings, MachineAnswers) {
    struct Case {
        const char* what;
        // A plain function pointer; the captureless lambdas in the table convert to it.
        void (*set)(runnertest::FakeSystemFacts&);
        int code;
        const char* answer;
    };
    using Facts = runnertest::FakeSystemFacts;
    // A non-zero tablet or media metric counts as TRUE (5 included). The virtual-machine code 74
    // is TRUE only when neither probe finds one. Architectures outside X86, IA64 and AMD64 give
    // UNKNOWN, and a missing native call falls back to X86. Codes 59, 76 and -1 answer empty
    // without a script error.
    const Case cases[] = {
        {"96 pixels per inch", [](Facts&) {}, 64, "96"},
        {"no screen context", [](Facts& s) { s.pixels_per_inch = std::nullopt; }, 64, "-1"},
        {"a tablet", [](Facts& s) { s.metrics[86] = 1; }, 66, "TRUE"},
        {"no tablet", [](Facts&) {}, 66, "FALSE"},
        {"a media center", [](Facts& s) { s.metrics[87] = 5; }, 67, "TRUE"},
        {"a workstation", [](Facts&) {}, 68, "FALSE"},
        {"a server", [](Facts& s) { s.product_type = 3; }, 68, "TRUE"},
        {"no extended version", [](Facts& s) { s.product_type = std::nullopt; }, 68, "FALSE"},
        {"no VMware", [](Facts&) {}, 70, "FALSE"},
        {"VMware", [](Facts& s) { s.vmware = true; }, 70, "TRUE"},
        {"Virtual PC", [](Facts& s) { s.virtual_pc = true; }, 71, "TRUE"},
        {"no virtual machine", [](Facts&) {}, 74, "TRUE"},
        {"in VMware", [](Facts& s) { s.vmware = true; }, 74, "FALSE"},
        {"in Virtual PC", [](Facts& s) { s.virtual_pc = true; }, 74, "FALSE"},
        {"x86", [](Facts& s) { s.architecture = 0; }, 75, "X86"},
        {"IA64", [](Facts& s) { s.architecture = 6; }, 75, "IA64"},
        {"AMD64", [](Facts&) {}, 75, "AMD64"},
        {"ARM64", [](Facts& s) { s.architecture = 12; }, 75, "UNKNOWN"},
        {"no native call", [](Facts& s) { s.architecture = std::nullopt; }, 75, "X86"},
        {"the anonymous web account", [](Facts&) {}, 59, ""},
        {"a code above the table", [](Facts&) {}, 76, ""},
        {"a negative code", [](Facts&) {}, -1, ""},
    };
    for (const Case& c : cases) {
        RunFixture f;
        c.set(f.system);
        EXPECT_EQ(Setting(f, c.code), c.answer) << c.what;
    }
}

// The answer comes from the registry fake's wow64 flag, the same one the folder and view decisions
// use, rather than from the machine facts.
TEST(GetSystemSettings, Wow64ComesFromTheSharedAnswer) {
    for (const bool wow64 : {true, false}) {
        RunFixture f;
        f.registry.wow64 = wow64;
        EXPECT_EQ(Setting(f, 65), wow64 ? "TRUE" : "FALSE");
    }
}

// Some codes map to another folder for the common variant (2, 15, 20) and some to the same one
// (7). The fake holds only the expected folder, so a wrong mapping shows up as an empty answer.
// "-1" and "true" count as true, while "$C$" is not expanded and so counts as false even though C
// holds TRUE.
TEST(GetFolderLocation, CsidlFoldersWithTheCommonVariant) {
    struct Case {
        int code;
        const char* common;
        int csidl;
    };
    const Case cases[] =
        {
            {7, "TRUE", 19},   {7, "FALSE", 19}, {2, "FALSE", 5},  {2, "TRUE", 46},
            {15, "FALSE", 26}, {15, "TRUE", 35}, {17, "TRUE", 25}, {19, "TRUE", 62},
            {20, "FALSE", 38}, {20, "TRUE", 43}, {0, "TRUE", 32},  {24, "-1", 21},
            {14, "true", 23},  {14, "$C$", 2},  // parameter 3 is not expanded
        };
    for (const Case& c : cases) {
        RunFixture f;
        f.system.csidl_folders = {{c.csidl, "C:\\folder\\csidl"}};
        ASSERT_TRUE(f.Run(std::string("Set Variable | C | TRUE\nGet Folder Location | RESULT | ") +
                          std::to_string(c.code) + " | " + c.common));
        EXPECT_EQ(f.Value("RESULT"), "C:\\folder\\csidl\\") << c.code << " " << c.common;
    }
    RunFixture missing;
    // No folder is set up for code 16, and the empty answer gets no trailing backslash.
    EXPECT_EQ(Folder(missing, 16), "") << "an empty result stays empty";
}

TEST(GetFolderLocation, ComputedFolders) {
    struct Case {
        const char* what;
        void (*set)(RunFixture&);
        int code;
        const char* folder;
    };
    const Case cases[] = {
        {"the boot folder",
         [](RunFixture& f) {
             // The boot folder "C:" gains a backslash, giving "C:\".
             f.registry.keys.insert("2|SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup");
             f.registry.values["2|SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup|BootDir"] = {
                 K::kText, "C:"};
         },
         9, "C:\\"},
        {"no boot folder", [](RunFixture&) {}, 9, ""},
        {"the first CD-ROM drive",
         [](RunFixture& f) {
             f.system.drive_types = {{"C:\\", 3}, {"E:\\", 5}, {"F:\\", 5}};
         },
         10, "E:\\"},
        {"no CD-ROM drive",
         [](RunFixture& f) {
             f.system.drive_types = {{"C:\\", 3}};
         },
         10, ""},
        {"the system folder", [](RunFixture&) {}, 23, "C:\\windows\\system32\\"},
        {"the 32-bit system folder under WOW64", [](RunFixture& f) { f.registry.wow64 = true; }, 23,
         "C:\\windows\\syswow64\\"},
        {"WOW64 without a 32-bit folder",
         [](RunFixture& f) {
             f.registry.wow64 = true;
             // With the 32-bit folder empty, WOW64 falls back to the native system32.
             f.system.wow64_system_folder.clear();
         },
         23, "C:\\windows\\system32\\"},
        {"the Windows folder", [](RunFixture&) {}, 25, "C:\\windows\\"},
        {"quick launch",
         [](RunFixture& f) {
             const std::string key =
                 "1|SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
             f.registry.keys.insert(key);
             f.registry.values[key + "|AppData"] = {K::kText, "C:\\users\\me\\AppData"};
         },
         26, "C:\\users\\me\\AppData\\Microsoft\\Internet Explorer\\Quick Launch\\"},
        {"no quick launch", [](RunFixture&) {}, 26, ""},
        {"the web root",
         [](RunFixture& f) {
             f.registry.keys.insert("2|SOFTWARE\\Microsoft\\InetStp");
             f.registry.values["2|SOFTWARE\\Microsoft\\InetStp|PathWWWRoot"] = {
                 K::kText, "C:\\inetpub\\wwwroot"};
         },
         27, "C:\\inetpub\\wwwroot\\"},
        {"the web root of the virtual roots",
         [](RunFixture& f) {
             const std::string key =
                 "2|SYSTEM\\CurrentControlSet\\Services\\W3SVC\\Parameters\\Virtual Roots";
             f.registry.keys.insert(key);
             // The web root is the text of the "/" virtual root up to its first comma:
             // "D:\www,,201" gives "D:\www".
             f.registry.values[key + "|/"] = {K::kText, "D:\\www,,201"};
         },
         27, "D:\\www\\"},
        {"the web root of \"/,\"",
         [](RunFixture& f) {
             const std::string key =
                 "2|SYSTEM\\CurrentControlSet\\Services\\W3SVC\\Parameters\\Virtual Roots";
             f.registry.keys.insert(key);
             f.registry.values[key + "|/"] = {K::kText, ",,201"};
             // When "/" has nothing before its comma, the "/," value is read instead, again cut at
             // the comma.
             f.registry.values[key + "|/,"] = {K::kText, "E:\\web,x"};
         },
         27, "E:\\web\\"},
        {"a code above the table", [](RunFixture&) {}, 28, ""},
        {"a negative code", [](RunFixture&) {}, -3, ""},
    };
    for (const Case& c : cases) {
        RunFixture f;
        c.set(f);
        EXPECT_EQ(Folder(f, c.code), c.folder) << c.what;
    }
}

TEST(GetFolderLocation, TheSystemFolderOfA64BitSetupUnderWow64IsTheNativeOne) {
    RunFixture f;
    f.registry.wow64 = true;
    // In 64-bit mode under WOW64, code 23 gives the native system32 again. An empty common
    // parameter is accepted without an error.
    ASSERT_TRUE(f.Run("Set 64 Bit Mode | FALSE | FALSE | TRUE\nGet Folder Location | R | 23 | "));
    EXPECT_EQ(f.Value("R"), "C:\\windows\\system32\\");
}

TEST(SystemQueries, DeclareTheResultUpperCasedAndAssignItAsWritten) {
    RunFixture f;
    // The same name, written in mixed case, is used by two statements.
    ASSERT_TRUE(
        f.Run("Get System Settings | myHost | 61\n"
              "Get OS or SP Level | myHost | FALSE"));
    const std::vector<VariableStore::Pair> entries = f.store.Entries();
    // The name is declared upper-cased only once. The lookup by "myHost" fails, so the store is
    // case-sensitive. The value "1" is the second statement's answer, which replaced the host
    // name.
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const auto& e) { return e.first == "MYHOST"; }),
              1);
    EXPECT_EQ(f.Value("myHost"), std::nullopt);
    EXPECT_EQ(f.Value("MYHOST"), "1") << "assigned through the name as written";
}

TEST(SystemQueries, EveryQueryHoldsBothGuards) {
    RunFixture f;
    ASSERT_TRUE(
        f.Run("Get System Settings | A | 35\n"
              "Get OS or SP Level | B | TRUE\n"
              "Get Folder Location | C | 9 | FALSE"));
    // Each of the three queries took one redirection guard and one view guard, and both counts are
    // back to zero afterwards.
    EXPECT_EQ(f.platform.guard_modes.size(), 3u);
    EXPECT_EQ(f.registry.view_modes.size(), 3u);
    EXPECT_EQ(f.registry.views_held_by_calls, (std::vector<int>{1, 1}));
    EXPECT_EQ(f.platform.guards_held, 0);
    EXPECT_EQ(f.registry.views_held, 0);
}

TEST(SystemQueries, ACodeThatIsNoIntegerIsAScriptErrorAfterTheGuards) {
    // Each code is no integer: "$CODE$" is not expanded although CODE holds 61, one is empty, and
    // "1.5" is a fraction.
    for (const char* statement :
         {"Get System Settings | RESULT | $CODE$", "Get Folder Location | RESULT | $CODE$ | TRUE",
          "Get System Settings | RESULT | ", "Get Folder Location | RESULT | 1.5 | FALSE"}) {
        RunFixture f;
        ASSERT_TRUE(f.Run(std::string("Set Variable | CODE | 61\n") + statement +
                          "\nSet Variable | AFTER | 1"))
            << statement;
        ASSERT_EQ(ScriptErrors(f).size(), 1u) << statement;
        EXPECT_NE(ScriptErrors(f)[0].find("is not a valid integer value"), std::string::npos)
            << ScriptErrors(f)[0];
        EXPECT_EQ(f.Value("AFTER"), std::nullopt) << statement;
        // RESULT is declared before the code is read, so it exists with an empty value even though
        // the statement failed. The single view mode shows the guards were taken before the
        // failure and then released.
        EXPECT_EQ(f.Value("RESULT"), "") << "declared before the code is read";
        EXPECT_EQ(f.registry.views_held, 0) << "the view guard is gone";
        EXPECT_EQ(f.platform.guards_held, 0) << "the redirection guard is gone";
        EXPECT_EQ(f.registry.view_modes.size(), 1u);
    }
}

TEST(SystemQueries, CodesInHexadecimalAndWithBlanks) {
    RunFixture f;
    // "$3D" is hexadecimal, 3 × 16 + 13 = 61, the host code. A leading blank and a plus sign are
    // accepted. "0x19" is 25, the Windows folder.
    ASSERT_TRUE(
        f.Run("Get System Settings | A | $3D\nGet System Settings | B |  +61\n"
              "Get Folder Location | C | 0x19 | FALSE"));
    EXPECT_EQ(f.Value("A"), "QORHOST");
    EXPECT_EQ(f.Value("B"), "QORHOST");
    EXPECT_EQ(f.Value("C"), "C:\\windows\\");
}

}  // namespace
