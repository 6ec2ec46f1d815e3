// Check Process and Check Service with the Windows ProgramAccess, run by the real runner (the
// fixture's other operations stay fakes). The service is the project's test service
// (test_service.cpp, beside this test), installed, started, paused, continued, stopped and
// deleted through the service manager of the test's Wine prefix; Check Service and Check
// Process look at it at each step. The service is deleted when each test ends, also after a
// failure, and a leftover of an earlier run is deleted first (it would make the install fail
// with 1073).
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "program_access_windows.h"
#include "program_run_support.h"
#include "runner_fixture.h"

namespace {

using runnertest::RunFixture;
using runnertest::ScriptErrors;

const std::vector<std::string> kNoErrors;
constexpr char kService[] = "QorTestService";
constexpr char kServiceProgram[] = "qor_test_service.exe";

struct CloseService {
    void operator()(SC_HANDLE handle) const { CloseServiceHandle(handle); }
};
using Service = std::unique_ptr<SC_HANDLE__, CloseService>;

Service Manager() {
    return Service(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
}

// The service's state (0 when it cannot be read).
DWORD StateOf(SC_HANDLE service) {
    SERVICE_STATUS status{};
    return QueryServiceStatus(service, &status) ? status.dwCurrentState : 0;
}

// Waits up to ten seconds for the service to reach the state.
bool WaitForState(SC_HANDLE service, DWORD state) {
    for (int tries = 0; tries < 200; ++tries) {
        if (StateOf(service) == state) return true;
        Sleep(50);
    }
    return false;
}

// Starts the service. Wine's service manager gives a new service process a few seconds to
// connect. In a new prefix, while the machine is loaded, starts keep failing (measured: 1055,
// then 1053 after ten seconds, for about a minute) until the prefix has settled; the build
// prefix, once warm, starts the service at once. So a start that timed out is tried again, for
// at most two minutes.
bool Start(SC_HANDLE service) {
    const ULONGLONG give_up = GetTickCount64() + 120000;
    while (GetTickCount64() < give_up) {
        if (StartServiceA(service, 0, nullptr)) return true;
        const DWORD error = GetLastError();
        if (error == ERROR_SERVICE_ALREADY_RUNNING) return true;
        if (error != ERROR_SERVICE_REQUEST_TIMEOUT && error != ERROR_SERVICE_DATABASE_LOCKED) {
            ADD_FAILURE() << "StartServiceA " << error;
            return false;
        }
        Sleep(1000);
    }
    ADD_FAILURE() << "StartServiceA timed out for two minutes";
    return false;
}

// Stops the named service when it runs and deletes it.
void RemoveService(SC_HANDLE manager, const char* name) {
    const Service service(OpenServiceA(manager, name, SERVICE_ALL_ACCESS));
    if (!service) return;
    SERVICE_STATUS status{};
    if (StateOf(service.get()) != SERVICE_STOPPED) {
        ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
        WaitForState(service.get(), SERVICE_STOPPED);
    }
    DeleteService(service.get());
}

class ServiceCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        manager_ = Manager();
        ASSERT_TRUE(manager_) << GetLastError();
        RemoveService(manager_.get(), kService);
    }
    void TearDown() override {
        if (manager_) RemoveService(manager_.get(), kService);
    }

    Service Install() {
        const std::string program = "\"" + programtest::ThisFolder() + kServiceProgram + "\"";
        Service service(CreateServiceA(manager_.get(), kService, kService, SERVICE_ALL_ACCESS,
                                       SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                                       SERVICE_ERROR_IGNORE, program.c_str(), nullptr, nullptr,
                                       nullptr, nullptr, nullptr));
        EXPECT_TRUE(service) << "CreateServiceA " << GetLastError();
        return service;
    }

    // What Check Service and Check Process answer in one run.
    struct Answers {
        std::string service;
        std::string process;
    };
    Answers Check() {
        RunFixture fixture;
        WindowsProgramAccess programs;
        fixture.program_access = &programs;
        const bool ran = fixture.Run(std::string("Check Service | ") + kService + " |  | STATE\n" +
                                     "Check Process | QOR_TEST_SERVICE.EXE | PROCESS");
        EXPECT_TRUE(ran);
        EXPECT_EQ(ScriptErrors(fixture), kNoErrors);
        return {fixture.Value("STATE").value_or("<none>"),
                fixture.Value("PROCESS").value_or("<none>")};
    }

    Service manager_;
};

TEST_F(ServiceCommands, FollowTheServiceThroughItsStates) {
    EXPECT_EQ(Check().service, "NOTINSTALLED");
    const Service service = Install();
    ASSERT_TRUE(service);
    EXPECT_EQ(Check().service, "STOPPED");

    ASSERT_TRUE(Start(service.get()));
    ASSERT_TRUE(WaitForState(service.get(), SERVICE_RUNNING));
    const Answers running = Check();
    EXPECT_EQ(running.service, "RUNNING");
    EXPECT_EQ(running.process, "TRUE");

    SERVICE_STATUS status{};
    ASSERT_TRUE(ControlService(service.get(), SERVICE_CONTROL_PAUSE, &status)) << GetLastError();
    ASSERT_TRUE(WaitForState(service.get(), SERVICE_PAUSED));
    EXPECT_EQ(Check().service, "PAUSED");

    ASSERT_TRUE(ControlService(service.get(), SERVICE_CONTROL_CONTINUE, &status))
        << GetLastError();
    ASSERT_TRUE(WaitForState(service.get(), SERVICE_RUNNING));
    EXPECT_EQ(Check().service, "RUNNING");

    ASSERT_TRUE(ControlService(service.get(), SERVICE_CONTROL_STOP, &status)) << GetLastError();
    ASSERT_TRUE(WaitForState(service.get(), SERVICE_STOPPED));
    EXPECT_EQ(Check().service, "STOPPED");

    ASSERT_TRUE(DeleteService(service.get())) << GetLastError();
}

TEST(CheckService, UnreachableServicesAreNotInstalled) {
    const std::string long_name(300, 'Q');
    const struct {
        const char* what;
        std::string statement;
    } cases[] = {
        {"missing", "Check Service | QorNoSuchService |  | STATE"},
        {"a name of 300 characters", "Check Service | " + long_name + " |  | STATE"},
        {"an unknown computer", "Check Service | QorNoSuchService | \\\\qor-no-such-host | STATE"},
    };
    for (const auto& c : cases) {
        RunFixture fixture;
        WindowsProgramAccess programs;
        fixture.program_access = &programs;
        ASSERT_TRUE(fixture.Run(c.statement)) << c.what;
        EXPECT_EQ(ScriptErrors(fixture), kNoErrors) << c.what;
        EXPECT_EQ(fixture.Value("STATE"), "NOTINSTALLED") << c.what;
    }
}

TEST(CheckProcess, FindsThisTestByItsNameButNotByItsPath) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string full = path;
    std::string upper = full.substr(full.find_last_of('\\') + 1);
    CharUpperA(upper.data());
    RunFixture fixture;
    WindowsProgramAccess programs;
    fixture.program_access = &programs;
    ASSERT_TRUE(fixture.Run("Check Process | " + upper + " | NAME\nCheck Process | " + full +
                            " | PATH"));
    EXPECT_EQ(fixture.Value("NAME"), "TRUE") << upper;
    EXPECT_EQ(fixture.Value("PATH"), "FALSE") << full;
}

}  // namespace
