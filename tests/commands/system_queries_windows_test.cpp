// The system queries with the real machine facts and registry of the Wine prefix, run by the real
// runner (its other operations stay the fixture's fakes, with the Windows redirection guard and
// file versions), on a private Xvfb screen of 1024 x 768 at 24 bits. Answers are compared with
// what other sources of the same fact say (the environment, the shell's own folder call, the
// registry read directly); what Wine gives for the facts nothing else checks is printed.
#include <windows.h>
// After <windows.h>, which it needs.
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "installer_translations.h"
#include "registry_access_windows.h"
#include "registry_view.h"
#include "runner_fixture.h"
#include "runner_platform_windows.h"
#include "system_facts_windows.h"
#include "wow64.h"

namespace {

using runnertest::RunFixture;
using runnertest::ScriptErrors;

// The fixture's fakes, with the redirection guard and file versions of Windows.
class QueryPlatform : public runnertest::FakePlatform {
  public:
    // Only the two overrides below reach the real Windows platform; every other platform call
    // falls through to the FakePlatform base. So a query's redirection guard and file versions are
    // real, and the rest of the runner still sees the fixture's fakes.
    explicit QueryPlatform(const ProgressState& flags) : windows_(flags) {}

    // The returned scope is what the runner holds while a query runs. Forwarding it makes the
    // WOW64 test's folder answers depend on real redirection under Wine.
    std::unique_ptr<FileSystemScope> GuardRedirection(std::string_view mode) override {
        return windows_.GuardRedirection(mode);
    }
    // Real version resources are read from disk here, so the browser and shell thresholds printed
    // in LanguageBrowserAndRegistration come from Wine's own files.
    FileVersion FileVersionOf(const std::string& path) override {
        return windows_.FileVersionOf(path);
    }

  private:
    // Built from the fixture's progress flags, which QueryRun passes in from its own fixture.
    WindowsRunnerPlatform windows_;
};

// Member order matters: fixture is declared first, so fixture.progress exists when platform is
// built from it. The constructor stores pointers to this object's own members in the fixture, so a
// copied or moved QueryRun would point back into the original.
struct QueryRun {
    RunFixture fixture;
    QueryPlatform platform{fixture.progress};
    WindowsRegistryAccess registry;
    WindowsSystemFacts system;

    // The real registry and machine facts replace the fixture's fakes. This must happen before
    // Run, because the runner reads these pointers during the run.
    QueryRun() {
        fixture.runner_platform = &platform;
        fixture.registry_access = &registry;
        fixture.system_facts = &system;
    }

    // Runs the listing; the values of the named variables afterwards.
    void Run(const std::string& listing) {
        // An ASSERT in this helper returns only from Run, not from the test, so after a failure
        // the test goes on and compares whatever values were set.
        ASSERT_TRUE(fixture.Run(listing));
        // The streamed message is built only on failure, so element 0 is read only when the error
        // list is non-empty.
        ASSERT_TRUE(ScriptErrors(fixture).empty()) << ScriptErrors(fixture)[0];
    }
    // A never-declared variable reads as "<undefined>", which keeps it apart from a declared
    // variable with an empty value.
    std::string Value(const char* name) const {
        return fixture.Value(name).value_or("<undefined>");
    }
};

// Injects "runs under WOW64" while it lives.
class InjectedWow64 {
  public:
    // Every WOW64 question asked while this object lives is answered true, whatever the process
    // really is.
    InjectedWow64() {
        InjectWow64Answer([] { return true; });
    }
    // Passing nullptr drops the injected answer. Because this is a destructor, that also happens
    // when an ASSERT leaves the test early.
    ~InjectedWow64() { InjectWow64Answer(nullptr); }
};

// An unset variable gives "", so a missing environment fact compares equal to an empty runner
// answer.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Only ASCII A to Z are lowered; every other byte is left unchanged.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The buffer has one byte more than the size passed in, so it stays zero-terminated. RRF_RT_REG_SZ
// accepts only plain string values, and any failure (absent value, another type, too long) gives
// "<missing>".
std::string RegistryText(HKEY root, const char* key, const char* name) {
    char value[MAX_PATH + 1] = {};
    DWORD size = MAX_PATH;
    if (RegGetValueA(root, key, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
        return "<missing>";
    }
    return value;
}

// With Wine's default 6.1.7601, every threshold code here answers TRUE while the version name is
// UNKNOWN. NAME asks with TRUE (the name) and LEVEL with FALSE (the service pack number, 1).
TEST(SystemQueriesOnWine, VersionAndFamily) {
    QueryRun run;
    run.Run(
        "Get OS or SP Level | NAME | TRUE\nGet OS or SP Level | LEVEL | FALSE\n"
        "Get System Settings | NT | 18\nGet System Settings | NINE | 17\n"
        "Get System Settings | A | 19\nGet System Settings | B | 23\n"
        "Get System Settings | W2000 | 24\nGet System Settings | VISTA | 69\n"
        "Get System Settings | SP1 | 27\nGet System Settings | SERVER | 68");
    EXPECT_EQ(run.Value("NAME"), "UNKNOWN") << "Wine reports 6.1 by default";
    EXPECT_EQ(run.Value("LEVEL"), "1") << "6.1.7601 Service Pack 1";
    EXPECT_EQ(run.Value("NT"), "TRUE");
    EXPECT_EQ(run.Value("NINE"), "FALSE");
    EXPECT_EQ(run.Value("A"), "TRUE");
    EXPECT_EQ(run.Value("B"), "TRUE");
    EXPECT_EQ(run.Value("W2000"), "TRUE");
    EXPECT_EQ(run.Value("VISTA"), "TRUE");
    EXPECT_EQ(run.Value("SP1"), "TRUE");
    EXPECT_EQ(run.Value("SERVER"), "FALSE") << "Wine's Windows 7 is a workstation";
}

// The user name is compared without case and the host name exactly. The domain is only required to
// be non-empty; the token groups and the domain are printed for inspection.
TEST(SystemQueriesOnWine, UserComputerAndGroups) {
    QueryRun run;
    run.Run(
        "Get System Settings | USER | 60\nGet System Settings | HOST | 61\n"
        "Get System Settings | DOMAIN | 62\nGet System Settings | ADMIN | 0\n"
        "Get System Settings | GROUP | 63");
    EXPECT_EQ(Lower(run.Value("USER")), Lower(Environment("USERNAME")));
    EXPECT_EQ(run.Value("HOST"), Environment("COMPUTERNAME"));
    EXPECT_FALSE(run.Value("DOMAIN").empty());
    EXPECT_EQ(run.Value("ADMIN"), "TRUE") << "Wine's user is an elevated administrator";
    EXPECT_EQ(run.Value("GROUP"), "ADMIN");
    // Read straight from the real facts object rather than through a listing, so each group's raw
    // attribute bits can be shown.
    const auto groups = run.system.TokenGroups();
    ASSERT_TRUE(groups.has_value());
    for (const TokenGroupFacts& group : *groups) {
        std::printf("token group %s attributes 0x%lx\n", group.sid.c_str(),
                    static_cast<unsigned long>(group.attributes));
    }
    std::printf("domain %s\n", run.Value("DOMAIN").c_str());
}

// The display is 1024 x 768, so the 800 and 1024 thresholds hold and 1280 does not. At 24 bits,
// both the 8-bit and 24-bit colour codes answer TRUE.
TEST(SystemQueriesOnWine, ScreenAndColoursOfTheXvfbDisplay) {
    QueryRun run;
    run.Run(
        "Get System Settings | S800 | 8\nGet System Settings | S1024 | 9\n"
        "Get System Settings | S1280 | 10\nGet System Settings | C8 | 13\n"
        "Get System Settings | C24 | 15\nGet System Settings | DPI | 64\n"
        "Get System Settings | TABLET | 66\nGet System Settings | MEDIA | 67");
    EXPECT_EQ(run.Value("S800"), "TRUE");
    EXPECT_EQ(run.Value("S1024"), "TRUE");
    EXPECT_EQ(run.Value("S1280"), "FALSE");
    EXPECT_EQ(run.Value("C8"), "TRUE");
    EXPECT_EQ(run.Value("C24"), "TRUE") << "the display has 24 bits";
    EXPECT_EQ(run.Value("DPI"), "96");
    EXPECT_EQ(run.Value("TABLET"), "FALSE");
    EXPECT_EQ(run.Value("MEDIA"), "FALSE");
    // -1 marks a bit depth the facts could not read.
    std::printf("bits per pixel %d\n", run.system.DisplayBitsPerPixel().value_or(-1));
}

// VMWARE is asked twice to show that a second probe still answers. AFTER being set proves the
// process and the run survived both probes.
TEST(SystemQueriesOnWine, VirtualMachineProbesAnswerNoAndTheProcessLives) {
    QueryRun run;
    run.Run(
        "Get System Settings | VMWARE | 70\nGet System Settings | VPC | 71\n"
        "Get System Settings | NONE | 74\nGet System Settings | VMWARE2 | 70\n"
        "Set Variable | AFTER | alive");
    EXPECT_EQ(run.Value("VMWARE"), "FALSE");
    EXPECT_EQ(run.Value("VPC"), "FALSE");
    EXPECT_EQ(run.Value("NONE"), "TRUE");
    EXPECT_EQ(run.Value("VMWARE2"), "FALSE") << "the handler is registered anew each time";
    EXPECT_EQ(run.Value("AFTER"), "alive");
}

// The count is global because a vectored handler is a plain function with no context pointer.
LONG test_exceptions_seen = 0;

// Only the test's own exception code is counted; any other code goes on to later handlers.
// RaiseException with no flags is continuable, so CONTINUE_EXECUTION resumes right after the call.
LONG CALLBACK CountTestException(EXCEPTION_POINTERS* exception) {
    if (exception->ExceptionRecord->ExceptionCode != 0xE0000001) return EXCEPTION_CONTINUE_SEARCH;
    ++test_exceptions_seen;
    return EXCEPTION_CONTINUE_EXECUTION;
}

// An exception elsewhere after a probe still reaches its own handler: the probes' handler is
// gone, and it never took exceptions of other addresses.
TEST(SystemQueriesOnWine, OtherExceptionsStillReachTheirHandlers) {
    QueryRun run;
    run.Run("Get System Settings | VMWARE | 70");
    // The first argument 1 puts this handler at the head of the vectored list. A count of 1
    // therefore shows that nothing left behind by the probe swallowed the exception before it
    // arrived.
    void* handler = AddVectoredExceptionHandler(1, CountTestException);
    RaiseException(0xE0000001, 0, 0, nullptr);
    RemoveVectoredExceptionHandler(handler);
    EXPECT_EQ(test_exceptions_seen, 1);
}

// The first block runs on the real process state. The second runs with WOW64 injected and compares
// the 32-bit and native system folders.
TEST(SystemQueriesOnWine, ProcessorAndWow64) {
    {
        QueryRun run;
        run.Run(
            "Get System Settings | ARCH | 75\nGet System Settings | WOW | 65\n"
            "Get Folder Location | SYSTEM | 23 | FALSE");
        EXPECT_EQ(run.Value("ARCH"), "AMD64");
        // A 64-bit test binary is not under WOW64; a 32-bit one on this AMD64 prefix is.
        EXPECT_EQ(run.Value("WOW"), sizeof(void*) == 8 ? "FALSE" : "TRUE");
        char system[MAX_PATH] = {};
        GetSystemDirectoryA(system, MAX_PATH);
        // For a 32-bit binary, GetSystemDirectoryA itself is redirected, so the comparison is made
        // only for a 64-bit build.
        if (sizeof(void*) == 8) {
            EXPECT_EQ(Lower(run.Value("SYSTEM")), Lower(system) + "\\");
        }
    }
    // Declared before run, so it is destroyed after run and the injected answer holds for the
    // whole run.
    const InjectedWow64 wow64;
    QueryRun run;
    // Before Set 64 Bit Mode, code 23 gives the 32-bit folder; after it, the same code gives the
    // native system32.
    run.Run(
        "Get System Settings | WOW | 65\nGet Folder Location | SYSTEM | 23 | FALSE\n"
        "Set 64 Bit Mode | FALSE | FALSE | TRUE\nGet Folder Location | NATIVE | 23 | FALSE");
    EXPECT_EQ(run.Value("WOW"), "TRUE");
    EXPECT_EQ(Lower(run.Value("SYSTEM")), "c:\\windows\\syswow64\\");
    EXPECT_EQ(Lower(run.Value("NATIVE")), "c:\\windows\\system32\\");
}

// Each folder answer ends in a backslash and is checked against another source: the environment,
// the registry, or SHGetFolderPathA. Code 7 maps to the same folder with either common flag, so
// NET and NET2 must agree.
TEST(SystemQueriesOnWine, ShellFoldersAndFoldersOfTheSystem) {
    QueryRun run;
    run.Run(
        "Get Folder Location | APPDATA | 15 | FALSE\n"
        "Get Folder Location | COMMONDATA | 15 | TRUE\n"
        "Get Folder Location | NET | 7 | TRUE\nGet Folder Location | NET2 | 7 | FALSE\n"
        "Get Folder Location | COMMONFILES | 20 | TRUE\n"
        "Get Folder Location | PROGRAMS | 20 | FALSE\n"
        "Get Folder Location | WINDOWS | 25 | FALSE\n"
        "Get Folder Location | DESKTOP | 17 | FALSE\n"
        "Get Folder Location | CD | 10 | FALSE\n"
        "Get Folder Location | WEB | 27 | FALSE");
    // Here the case of the environment value must match exactly, unlike the Windows folder below,
    // which is compared lowered.
    EXPECT_EQ(run.Value("APPDATA"), Environment("APPDATA") + "\\");
    EXPECT_EQ(run.Value("COMMONDATA"), Environment("ALLUSERSPROFILE") + "\\");
    EXPECT_EQ(run.Value("NET"), run.Value("NET2"));
    const char* version_key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    EXPECT_EQ(run.Value("COMMONFILES"),
              RegistryText(HKEY_LOCAL_MACHINE, version_key, "CommonFilesDir") + "\\");
    EXPECT_EQ(run.Value("PROGRAMS"),
              RegistryText(HKEY_LOCAL_MACHINE, version_key, "ProgramFilesDir") + "\\");
    EXPECT_EQ(Lower(run.Value("WINDOWS")), Lower(Environment("windir")) + "\\");
    char desktop[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop), S_OK);
    EXPECT_EQ(run.Value("DESKTOP"), std::string(desktop) + "\\");
    // With no web server configured in the prefix, the web-root code yields an empty answer rather
    // than a bare backslash.
    EXPECT_EQ(run.Value("WEB"), "") << "no web server";
    std::printf("first CD-ROM drive \"%s\"\n", run.Value("CD").c_str());
}

// Only the registered owner and the two fixed answers are checked. The language, browser and shell
// answers depend on the prefix, so they are printed next to the registry's browser version.
TEST(SystemQueriesOnWine, LanguageBrowserAndRegistration) {
    QueryRun run;
    run.Run(
        "Get System Settings | UILANGUAGE | 33\nGet System Settings | UILANGUAGENAME | 34\n"
        "Get System Settings | OWNER | 35\nGet System Settings | BROWSER | 72\n"
        "Get System Settings | SHELL | 37\nGet System Settings | WEB | 53\n"
        "Get System Settings | MEMORY | 1");
    EXPECT_EQ(run.Value("OWNER"),
              RegistryText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                           "RegisteredOwner"));
    EXPECT_EQ(run.Value("WEB"), "FALSE");
    EXPECT_EQ(run.Value("MEMORY"), "TRUE");
    std::printf(
        "language %s \"%s\", browser 7.0.5730.11 or later %s (Version \"%s\"), "
        "shdocvw 6.0.2800.1106 or later %s\n",
        run.Value("UILANGUAGE").c_str(), run.Value("UILANGUAGENAME").c_str(),
        run.Value("BROWSER").c_str(),
        RegistryText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Internet Explorer", "Version")
            .c_str(),
        run.Value("SHELL").c_str());
}

// The injection is set by hand and cleared right after the view flag is read, before the ASSERTs
// below can leave the loop.
TEST(SystemQueriesOnWine, AScriptErrorLeavesTheViewFlagAtRest) {
    for (const bool wow64 : {true, false}) {
        if (wow64) InjectWow64Answer([] { return true; });
        QueryRun run;
        // $X$ is not expanded and is no integer, so the query ends the run with a script error;
        // AFTER staying unset shows the statement after it never ran.
        ASSERT_TRUE(
            run.fixture.Run("Set 64 Bit Mode | FALSE | FALSE | TRUE\n"
                            "Get System Settings | RESULT | $X$\n"
                            "Set Variable | AFTER | 1"));
        const REGSAM flag = RegistryViewFlag();
        InjectWow64Answer(nullptr);
        ASSERT_EQ(ScriptErrors(run.fixture).size(), 1u);
        EXPECT_EQ(run.fixture.Value("AFTER"), std::nullopt);
        // After the failed query, the view flag equals what Set 64 Bit Mode left under each WOW64
        // answer: KEY_WOW64_32KEY with WOW64, 0 without. So the query's own view guard left
        // nothing behind.
        EXPECT_EQ(flag, wow64 ? static_cast<REGSAM>(KEY_WOW64_32KEY) : 0) << wow64;
    }
}

// The lead bytes of a double-byte code page as Windows gives them, and a shortcut's short name
// cut with them: under code page 932 a double-byte character at bytes 6 and 7 is left out.
TEST(SystemQueriesOnWine, LeadBytesOfTheCodePagesCutShortcutNames) {
    // Under code page 932, the lead bytes are 0x81 to 0x9F and 0xE0 to 0xFC; code page 1252 has
    // none. Code page 0 gives the same set as the ANSI code page.
    WindowsSystemFacts facts;
    const std::bitset<256> shift_jis = facts.LeadBytes(932);
    for (unsigned byte = 0; byte < 256; ++byte) {
        const bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        EXPECT_EQ(shift_jis[byte], lead) << byte;
    }
    EXPECT_EQ(facts.LeadBytes(1252).count(), 0u);
    EXPECT_EQ(facts.LeadBytes(0), facts.LeadBytes(GetACP()));
    // The short name keeps at most six bytes unless the sixth byte starts a double-byte character.
    // Under 932, 0x82 at byte 6 is a lead byte, so the pair is dropped and "ABCDE" gets "~1".
    // Under 1252, 0x82 is a single character and stays, giving "ABCDE\x82~1". The full name
    // follows the bar.
    EXPECT_EQ(ShortcutDisplayName("ABCDE\x82\xA0Z", shift_jis), "ABCDE~1|ABCDE\x82\xA0Z");
    EXPECT_EQ(ShortcutDisplayName("ABCDE\x82\xA0Z", facts.LeadBytes(1252)),
              "ABCDE\x82~1|ABCDE\x82\xA0Z");
}

}  // namespace
