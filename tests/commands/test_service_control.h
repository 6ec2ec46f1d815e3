#pragma once

// What the Windows tests of the service commands share: the tests' service program
// (test_service.cpp, built beside the tests) installed as kService in the service manager of the
// test's Wine prefix, started, waited for and removed again.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace servicetest {

inline constexpr char kService[] = "QorTestService";
inline constexpr char kServiceProgram[] = "qor_test_service.exe";

struct CloseService {
    void operator()(SC_HANDLE handle) const { CloseServiceHandle(handle); }
};
using Service = std::unique_ptr<SC_HANDLE__, CloseService>;

inline Service Manager() {
    return Service(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
}

// The service's state (0 when it cannot be read).
inline DWORD StateOf(SC_HANDLE service) {
    SERVICE_STATUS status{};
    return QueryServiceStatus(service, &status) ? status.dwCurrentState : 0;
}

// Waits up to ten seconds for the service to reach the state.
inline bool WaitForState(SC_HANDLE service, DWORD state) {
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
inline bool Start(SC_HANDLE service) {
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
inline void RemoveService(SC_HANDLE manager, const char* name) {
    const Service service(OpenServiceA(manager, name, SERVICE_ALL_ACCESS));
    if (!service) return;
    SERVICE_STATUS status{};
    if (StateOf(service.get()) != SERVICE_STOPPED) {
        ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
        WaitForState(service.get(), SERVICE_STOPPED);
    }
    DeleteService(service.get());
}

// Installs the service program of `folder` (with a trailing backslash) as kService, to be
// started on demand.
inline Service Install(SC_HANDLE manager, const std::string& folder) {
    const std::string program = "\"" + folder + kServiceProgram + "\"";
    Service service(CreateServiceA(manager, kService, kService, SERVICE_ALL_ACCESS,
                                   SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                                   SERVICE_ERROR_IGNORE, program.c_str(), nullptr, nullptr,
                                   nullptr, nullptr, nullptr));
    EXPECT_TRUE(service) << "CreateServiceA " << GetLastError();
    return service;
}

// Holds the service manager for a test: a leftover kService of an earlier run is removed first
// (it would make the install fail with 1073), and the service is removed when the test ends,
// also after a failure.
class ServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        manager_ = Manager();
        ASSERT_TRUE(manager_) << GetLastError();
        RemoveService(manager_.get(), kService);
    }
    void TearDown() override {
        if (manager_) RemoveService(manager_.get(), kService);
    }

    Service manager_;
};

}  // namespace servicetest
