// Setup programs run under Wine register the tests' self-registering library and type library
// (register_probe_library.cpp, register_probe.idl) from a folder with blanks, and then
// unregister them; the Wine prefix's registry shows the entries after the first setup and not
// after the second. Other setups check the tests' service (test_service.cpp) as the test
// starts and stops it.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "register_probe_support.h"
#include "setup_fixture.h"
#include "test_service_control.h"

namespace {

using registerprobe::KeyExists;
using registerprobe::kMarkerKey;
using registerprobe::kTypeLibraryKey;

// The folder of this test program, where the build puts the probe files.
std::string BuildFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return setuptest::FolderOf(path);
}

// Runs a setup that registers (or unregisters) both files; what Register Library answered.
std::map<std::string, std::string> RunRegistration(const std::string& folder, bool install) {
    const std::string flag = install ? "TRUE" : "FALSE";
    const std::string record = setuptest::NewFolder("library-out") + "record.txt";
    const std::string program = setuptest::MakeSetup(
        "library", setuptest::Listing("Set Variable | DIR | " + folder + "\n" +
                                      "Register Library | $DIR$probe.dll | " + flag + " | DLL\n" +
                                      "Register Library | $DIR$probe.tlb | " + flag + " | TLB\n" +
                                      setuptest::RecordStatement(record)));
    const std::string temp = setuptest::FolderOf(program) + "temp\\";
    EXPECT_EQ(setuptest::RunSetup(program, "/s", temp), 0);
    return setuptest::ReadRecord(record);
}

TEST(LibrarySetup, RegistersAndUnregistersALibraryAndATypeLibrary) {
    registerprobe::RemoveEntries();
    const std::string folder = setuptest::NewFolder("library files");
    ASSERT_TRUE(CopyFileA((BuildFolder() + "register_probe.dll").c_str(),
                          (folder + "probe.dll").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA((BuildFolder() + "register_probe.tlb").c_str(),
                          (folder + "probe.tlb").c_str(), FALSE));

    std::map<std::string, std::string> registered = RunRegistration(folder, true);
    const bool marked =
        registerprobe::StringValue(HKEY_CURRENT_USER, kMarkerKey, "probe.dll").has_value();
    const bool type_library = KeyExists(HKEY_CLASSES_ROOT, std::string(kTypeLibraryKey) + "\\1.2");
    std::map<std::string, std::string> unregistered = RunRegistration(folder, false);
    const bool marked_after =
        registerprobe::StringValue(HKEY_CURRENT_USER, kMarkerKey, "probe.dll").has_value();
    const bool type_library_after =
        KeyExists(HKEY_CLASSES_ROOT, std::string(kTypeLibraryKey) + "\\1.2");
    registerprobe::RemoveEntries();

    EXPECT_EQ(registered["DLL"], "TRUE");
    EXPECT_EQ(registered["TLB"], "TRUE");
    EXPECT_TRUE(marked);
    EXPECT_TRUE(type_library);
    EXPECT_EQ(unregistered["DLL"], "TRUE");
    EXPECT_EQ(unregistered["TLB"], "TRUE");
    EXPECT_FALSE(marked_after);
    EXPECT_FALSE(type_library_after);
}

// Runs a setup that checks the service and its process; what it recorded.
std::map<std::string, std::string> CheckInSetup() {
    const std::string record = setuptest::NewFolder("service-out") + "record.txt";
    const std::string program = setuptest::MakeSetup(
        "service", setuptest::Listing(std::string("Check Service | ") + servicetest::kService +
                                      " |  | STATE\n"
                                      "Check Process | QOR_TEST_SERVICE.EXE | PROCESS\n" +
                                      setuptest::RecordStatement(record)));
    const std::string temp = setuptest::FolderOf(program) + "temp\\";
    EXPECT_EQ(setuptest::RunSetup(program, "/s", temp), 0);
    return setuptest::ReadRecord(record);
}

class ServiceSetup : public servicetest::ServiceTest {};

TEST_F(ServiceSetup, ChecksTheServiceAsTheTestStartsAndStopsIt) {
    const servicetest::Service service = servicetest::Install(manager_.get(), BuildFolder());
    ASSERT_TRUE(service);
    ASSERT_TRUE(servicetest::Start(service.get()));
    ASSERT_TRUE(servicetest::WaitForState(service.get(), SERVICE_RUNNING));
    std::map<std::string, std::string> running = CheckInSetup();
    EXPECT_EQ(running["STATE"], "RUNNING");
    EXPECT_EQ(running["PROCESS"], "TRUE");

    SERVICE_STATUS status{};
    ASSERT_TRUE(ControlService(service.get(), SERVICE_CONTROL_STOP, &status)) << GetLastError();
    ASSERT_TRUE(servicetest::WaitForState(service.get(), SERVICE_STOPPED));
    std::map<std::string, std::string> stopped = CheckInSetup();
    EXPECT_EQ(stopped["STATE"], "STOPPED");
}

}  // namespace
