// Run Program As over the Windows platform with the probe program (probe_program.cpp): without
// a user name for real (CreateProcessA: the environment lines as the whole environment, the show
// commands, the working folder, a program that cannot start, one not waited for); with a user
// name over a double of the logon seam, which starts the program itself with CreateProcessA
// (a logon needs a second account, which the test prefix does not have).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "program_run_support.h"
#include "user_logon.h"

namespace {

using namespace programtest;

// The lines of a text, without their CR LF.
std::vector<std::string> Lines(const std::string& text) {
    // getline splits at LF and the trailing CR is dropped, so CR LF and a bare LF both end a line.
    // A last line without an LF is kept.
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// "name=value" lines as a map.
std::map<std::string, std::string> Values(const std::string& text) {
    std::map<std::string, std::string> values;
    for (const std::string& line : Lines(text)) {
        // The split is at the first '=', so a value may contain '='; for a repeated name, the
        // later line wins.
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

std::string CurrentFolder() {
    // The buffer is zeroed, so a failed call gives an empty string.
    char folder[MAX_PATH + 1] = {};
    GetCurrentDirectoryA(sizeof folder, folder);
    return folder;
}

// The logon seam's double: every call recorded; the logon gives this process's own token, the
// grants record their revocation, and a process is started with CreateProcessA (the desktop
// name recorded, then left out).
class LogonDouble : public UserLogon {
  public:
    // If nonzero, Logon reports this error and returns no token.
    DWORD logon_error = 0;
    // If nonzero, StartProcess returns this error without starting anything, but only after
    // logging the call.
    DWORD process_error = 0;
    // Object kinds for which GrantAccess returns no grant.
    std::set<UserObject> refused;
    // All calls and revocations, in order, for comparison with the expected lists.
    std::vector<std::string> calls;

    // Logged as user, domain, password, which gives "logon ann HOME secret" in the cases below.
    // The token is this process's own, opened with all access and owned by the returned
    // FileHandle.
    FileHandle Logon(const std::string& user, const std::string& domain,
                         const std::string& password, DWORD& error) override {
        calls.push_back("logon " + user + " " + domain + " " + password);
        error = logon_error;
        HANDLE token = nullptr;
        if (error != 0 || !OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &token)) {
            return nullptr;
        }
        return FileHandle(token);
    }

    std::unique_ptr<ObjectAccessGrant> GrantAccess(UserObject kind, const std::string& name,
                                                   HANDLE token) override {
        const std::string what = kind == UserObject::kWindowStation ? "station" : "desktop";
        // "without token" appears in no expected list, so the platform must pass the logon token
        // to both grants.
        calls.push_back("grant " + what + " " + name + (token ? "" : " without token"));
        if (refused.count(kind) != 0) return nullptr;
        // The grant keeps a reference to `calls`, so the double must outlive every grant it hands
        // out.
        return std::make_unique<Grant>(calls, what);
    }

    // The token is ignored. The desktop is logged and then cleared, so CreateProcessA starts the
    // program on this process's own desktop. The result is 0 or the error from GetLastError.
    DWORD StartProcess(HANDLE, std::string& command_line, DWORD flags, void* environment,
                              STARTUPINFOA& startup, PROCESS_INFORMATION& process) override {
        calls.push_back("create desktop=" + std::string(startup.lpDesktop ? startup.lpDesktop : "") +
                        " title=" + (startup.lpTitle ? startup.lpTitle : "") +
                        " flags=" + std::to_string(flags));
        if (process_error != 0) return process_error;
        startup.lpDesktop = nullptr;
        return CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, FALSE, flags,
                              environment, nullptr, &startup, &process)
                   ? 0
                   : GetLastError();
    }

  private:
    class Grant : public ObjectAccessGrant {
      public:
        Grant(std::vector<std::string>& calls, std::string what)
            : calls_(calls), what_(std::move(what)) {}
        // The expected lists show "revoke desktop" before "revoke station", the reverse of the
        // order of the grants.
        void Revoke() override { calls_.push_back("revoke " + what_); }

      private:
        std::vector<std::string>& calls_;
        std::string what_;
    };
};

class RunProgramAsWindows : public ::testing::Test {
  protected:
    // Runs the listing over the Windows platform with the logon double; the value of RES.
    std::optional<std::string> Run(const std::string& listing) {
        // The platform and the logon double must be attached before the listing runs.
        fixture_.runner_platform = &platform_;
        platform_.UseLogon(logon_);
        // PROBE is set first so the listing can use $PROBE$; RES is nullopt if no statement set
        // it.
        EXPECT_TRUE(fixture_.Run("Set Variable | PROBE | " + Probe() + "\n" + listing));
        EXPECT_EQ(platform_.errors, std::vector<std::string>{});
        return fixture_.Value("RES");
    }

    runnertest::RunFixture fixture_;
    // This is constructed from fixture_.progress, so fixture_ must stay declared before platform_
    // because members are initialized in declaration order.
    ProgramPlatform platform_{fixture_.progress};
    LogonDouble logon_;
};

// The platform directly: a listing cannot hold line breaks in a parameter.
TEST_F(RunProgramAsWindows, WithoutUserTheLinesAreTheWholeEnvironment) {
    const std::string record = WorkFolder() + "environment.txt";
    DeleteFileA(record.c_str());
    RunAsRequest request;
    request.program = Probe();
    // The probe writes its command line and then its environment, one variable per line, to the
    // record, and exits with 4, which is the value RunProgramAs returns when it waits.
    request.arguments = "record \"" + record + "\" exit 4";
    request.show_mode = 1;
    // The empty line between the two variables must be dropped from the block.
    request.environment = "A=1\r\n\r\nB=2\r\n";
    request.wait = true;
    const GuardMaker guard = [this] { return platform_.GuardRedirection("Win32"); };
    EXPECT_EQ(platform_.RunProgramAs(fixture_.progress, request, guard, [] {}), 4);
    const std::vector<std::string> lines = Lines(ReadText(record));
    ASSERT_FALSE(lines.empty());
    // The first line is the command line, with the program quoted as RunAsCommandLine does.
    EXPECT_EQ(lines[0], "\"" + Probe() + "\" record \"" + record + "\" exit 4");
    const std::set<std::string> environment(lines.begin() + 1, lines.end());
    EXPECT_TRUE(environment.count("A=1")) << ReadText(record);
    EXPECT_TRUE(environment.count("B=2")) << ReadText(record);
    // None of this process's own variables reached the program. Wine gives every process its
    // WINE... variables, SystemDrive and SystemRoot whatever its block holds (measured).
    char* block = GetEnvironmentStringsA();
    // The block is a sequence of NUL-ended entries closed by an empty one. Entries starting with
    // '=' are the hidden per-drive folder entries Windows keeps, so they are skipped.
    for (const char* entry = block; *entry; entry += std::strlen(entry) + 1) {
        const std::string_view name(entry);
        const bool wine_adds = name.starts_with("WINE") || name.starts_with("SystemDrive=") ||
                               name.starts_with("SystemRoot=");
        if (*entry != '=' && !wine_adds) {
            EXPECT_EQ(environment.count(entry), 0u) << entry;
        }
    }
    FreeEnvironmentStringsA(block);
    // Without a user name the logon seam is never touched.
    EXPECT_TRUE(logon_.calls.empty());
}

TEST_F(RunProgramAsWindows, ShowModesAndTheWorkingFolder) {
    const std::string folder = WorkFolder() + "working folder";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string before = CurrentFolder();
    // SW_SHOW 5, SW_SHOWMAXIMIZED 3, SW_SHOWMINNOACTIVE 7; 7 is no index: SW_HIDE 0.
    const std::pair<int, int> modes[] = {{0, 5}, {2, 3}, {4, 7}, {7, 0}};
    for (const auto& [index, show] : modes) {
        const std::string record = WorkFolder() + "startup.txt";
        DeleteFileA(record.c_str());
        // Each mode gets a fresh fixture and platform, so no RES value from an earlier pass can
        // leak into the next.
        runnertest::RunFixture fixture;
        ProgramPlatform platform(fixture.progress);
        fixture.runner_platform = &platform;
        // The columns are program, folder, arguments, show index, then empty user, password and
        // domain, then the result variable and wait TRUE.
        ASSERT_TRUE(fixture.Run("Run Program As | " + Probe() + " | " + folder + " | startup \"" +
                                record + "\" | " + std::to_string(index) +
                                " |  |  |  | RES | TRUE |"));
        EXPECT_EQ(fixture.Value("RES"), "0") << index;
        const std::map<std::string, std::string> values = Values(ReadText(record));
        EXPECT_EQ(values.count("show") ? values.at("show") : "none", std::to_string(show))
            << index;
        EXPECT_EQ(values.count("folder") ? values.at("folder") : "none", folder) << index;
        // The folder reaches the child through the start call; the current folder of this process
        // must not change.
        EXPECT_EQ(CurrentFolder(), before) << index;
    }
}

TEST_F(RunProgramAsWindows, MissingProgramAndAProgramNotWaitedFor) {
    // The missing program, started without a user, gives -11 in RES. The second statement does not
    // wait for a three-second sleep, so LATER is 259, STILL_ACTIVE, the code reported for a
    // process that is still running.
    EXPECT_EQ(Run("Run Program As | " + WorkFolder() +
                  "not there.exe |  |  | 0 |  |  |  | RES | TRUE |\n"
                  "Run Program As | $PROBE$ |  | sleep 3000 | 0 |  |  |  | LATER | FALSE |"),
              "-11");
    EXPECT_EQ(fixture_.Value("LATER"), "259");
}

TEST_F(RunProgramAsWindows, WithUserTheLogonSeamAndItsCodes) {
    struct Case {
        const char* name;
        DWORD logon_error;
        std::set<UserObject> refused;
        DWORD process_error;
        const char* wait;
        std::string result;
        std::vector<std::string> after_logon;  // the calls after the logon and the grants
    };
    // The title is expected as domain and user run together, HOME then ann.
    const std::string create = "create desktop=WinSta0\\Default title=HOMEann flags=" +
                               std::to_string(CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP);
    // Traced outcomes: a logon failure makes no grants. A refused station gives -6 and nothing to
    // revoke. A refused desktop gives -7 and revokes the station. A process error logs the create
    // call and then revokes both grants. A waited run gives the probe's exit code 6 and revokes
    // both grants. A run that is not waited for gives 259 and keeps both grants.
    const Case cases[] = {
        {"logon failure 1326", 1326, {}, 0, "TRUE", "-3", {}},
        {"privilege not held at logon", 1314, {}, 0, "TRUE", "-2", {}},
        {"access denied at logon", 5, {}, 0, "TRUE", "-4", {}},
        {"other logon error", 1327, {}, 0, "TRUE", "-5", {}},
        {"station refused", 0, {UserObject::kWindowStation}, 0, "TRUE", "-6", {}},
        {"desktop refused", 0, {UserObject::kDesktop}, 0, "TRUE", "-7", {"revoke station"}},
        {"process: file not found", 0, {}, 2, "TRUE", "-9",
         {create, "revoke desktop", "revoke station"}},
        {"process: privilege not held", 0, {}, 1314, "TRUE", "-8",
         {create, "revoke desktop", "revoke station"}},
        {"process: other error", 0, {}, 87, "TRUE", "-10",
         {create, "revoke desktop", "revoke station"}},
        {"waited for: access removed at the end", 0, {}, 0, "TRUE", "6",
         {create, "revoke desktop", "revoke station"}},
        {"not waited for: access kept", 0, {}, 0, "FALSE", "259", {create}},
    };
    for (const Case& c : cases) {
        runnertest::RunFixture fixture;
        ProgramPlatform platform(fixture.progress);
        LogonDouble logon;
        logon.logon_error = c.logon_error;
        logon.refused = c.refused;
        logon.process_error = c.process_error;
        platform.UseLogon(logon);
        fixture.runner_platform = &platform;
        // The columns are show index 1, user ann, password secret, domain HOME, the result
        // variable, and the wait flag of the case.
        ASSERT_TRUE(fixture.Run("Run Program As | " + Probe() +
                                " |  | sleep 200 exit 6 | 1 | ann | secret | HOME | RES | " +
                                c.wait + " |"))
            << c.name;
        EXPECT_EQ(fixture.Value("RES"), c.result) << c.name;
        // The logon is always first. The grants follow only when the logon succeeds, and the
        // desktop grant only when the station was not refused.
        std::vector<std::string> expected = {"logon ann HOME secret"};
        if (c.logon_error == 0) {
            expected.push_back("grant station WinSta0");
            if (!c.refused.count(UserObject::kWindowStation)) {
                expected.push_back("grant desktop Default");
            }
        }
        expected.insert(expected.end(), c.after_logon.begin(), c.after_logon.end());
        EXPECT_EQ(logon.calls, expected) << c.name;
    }
}

}  // namespace
