// Check Process and Check Service with the Windows ProgramAccess, run by the real runner (the
// fixture's other operations stay fakes). The service is the project's test service
// (test_service.cpp, beside this test), installed, started, paused, continued, stopped and
// deleted through the service manager of the test's Wine prefix; Check Service and Check
// Process look at it at each step. The service is deleted when each test ends, also after a
// failure, and a leftover of an earlier run is deleted first (it would make the install fail
// with 1073).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_access_windows.h"
#include "program_run_support.h"
#include "runner_fixture.h"
#include "test_service_control.h"

namespace {

using runnertest::RunFixture;
using runnertest::ScriptErrors;

const std::vector<std::string> kNoErrors;
using servicetest::kService;
using servicetest::Service;
using servicetest::WaitForState;

class ServiceCommands : public servicetest::ServiceTest {
  protected:
    Service Install() { return servicetest::Install(manager_.get(), programtest::ThisFolder()); }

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
};

TEST_F(ServiceCommands, FollowTheServiceThroughItsStates) {
    EXPECT_EQ(Check().service, "NOTINSTALLED");
    const Service service = Install();
    ASSERT_TRUE(service);
    EXPECT_EQ(Check().service, "STOPPED");

    ASSERT_TRUE(servicetest::Start(service.get()));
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
