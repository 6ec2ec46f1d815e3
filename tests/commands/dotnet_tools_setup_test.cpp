// Setup programs run under Wine run the .NET tool commands against the tests' double of the
// tools (dotnet_tool_probe.cpp), put into the prefix's Windows folder for both frameworks: the
// six command lines arrive in order, each tool hidden and waited for; without the tools the
// commands are passed over and the setup goes on.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "setup_fixture.h"

namespace {

// These are the two version folders and the three tool names the probe is copied under; both lists
// drive installing and removing the tools.
constexpr const char* kVersions[] = {"v1.1.4322", "v2.0.50727"};
constexpr const char* kTools[] = {"ngen.exe", "installutil.exe", "regasm.exe"};

// The Microsoft.NET folder under the prefix's Windows directory, with a trailing backslash so that
// names can be appended.
std::string DotNetFolder() {
    char windows[MAX_PATH + 1] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    return std::string(windows) + "\\Microsoft.NET\\";
}

std::string FrameworkFolder() {
    return DotNetFolder() + "Framework\\";
}

// The record sits in the Framework folder, above the version folders, which is where the probe
// appends its lines.
std::string RecordFile() {
    return FrameworkFolder() + "qor-tool-record.txt";
}

// This is the test program's own folder, where dotnet_tool_probe.exe is looked for.
std::string BuildFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return setuptest::FolderOf(path);
}

// A missing record file yields an empty list, and the no-tools test relies on that.
std::vector<std::string> RecordedLines() {
    std::ifstream file(RecordFile(), std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line)) {
        // std::getline splits only at LF, so the CR the probe writes before each LF is removed
        // here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class DotNetToolsSetup : public testing::Test {
  protected:
    // Removing the tools both before and after each test keeps a tool or record left by a failed
    // run out of the next test.
    void SetUp() override { RemoveTools(); }
    void TearDown() override { RemoveTools(); }

    // An ASSERT that fails here returns only from this helper; the gtest failure is still recorded
    // against the test.
    static void InstallTools() {
        const std::string probe = BuildFolder() + "dotnet_tool_probe.exe";
        // The parent folders are created first; if a folder already exists, the call fails and
        // that result is ignored.
        CreateDirectoryA(DotNetFolder().c_str(), nullptr);
        CreateDirectoryA(FrameworkFolder().c_str(), nullptr);
        for (const char* version : kVersions) {
            const std::string folder = FrameworkFolder() + version + "\\";
            CreateDirectoryA(folder.c_str(), nullptr);
            for (const char* tool : kTools) {
                ASSERT_TRUE(CopyFileA(probe.c_str(), (folder + tool).c_str(), FALSE))
                    << folder << tool << " " << GetLastError();
            }
        }
    }

    // The tools, their record and the folders they made; a folder that holds anything else
    // stays.
    static void RemoveTools() {
        for (const char* version : kVersions) {
            const std::string folder = FrameworkFolder() + version + "\\";
            // Files are deleted first because RemoveDirectoryA only removes empty folders.
            for (const char* tool : kTools) DeleteFileA((folder + tool).c_str());
            RemoveDirectoryA(folder.c_str());
        }
        // The record must go before the Framework folder, which would otherwise not be empty.
        DeleteFileA(RecordFile().c_str());
        RemoveDirectoryA(FrameworkFolder().c_str());
        RemoveDirectoryA(DotNetFolder().c_str());
    }

    // Runs a silent setup of these statements; what it recorded afterwards.
    static std::map<std::string, std::string> RunSetup(const std::string& name,
                                                       const std::string& statements) {
        // AFTER is set just before the variables are recorded, so its value shows that the
        // statements after the tool commands ran.
        const std::string record = setuptest::NewFolder(name + "-out") + "record.txt";
        const std::string program = setuptest::MakeSetup(
            name, setuptest::Listing(statements + "Set Variable | AFTER | ran\n" +
                                     setuptest::RecordStatement(record)));
        // The setup runs silently with its own temp folder and must exit with 0.
        EXPECT_EQ(setuptest::RunSetup(program, "/s", setuptest::FolderOf(program) + "temp\\"),
                  0);
        return setuptest::ReadRecord(record);
    }
};

// LIB holds a path with a blank, so the recorded arguments show the quoting; the statements cover
// installing, uninstalling and registering.
constexpr char kStatements[] =
    "Set Variable | LIB | C:\\a b\\\n"
    "Generate Native Images | $LIB$x.dll\n"
    "Run .NET Installer Class | $LIB$x.dll | TRUE\n"
    "Run .NET Installer Class | A | FALSE\n"
    "Register Assembly | $LIB$x.dll\n";

// Eight lines must appear: each command runs its tool for v1.1 and then for v2.0, in statement
// order. The probe sleeps before writing, so a tool that was not waited for would leave lines
// missing or out of order. show=0 means each tool was started hidden.
TEST_F(DotNetToolsSetup, TheToolsOfBothFrameworksRunInOrderHiddenAndWaitedFor) {
    InstallTools();
    auto values = RunSetup("dotnet-tools", kStatements);
    EXPECT_EQ(values["AFTER"], "ran");
    // SW_HIDE is 0.
    EXPECT_EQ(RecordedLines(), (std::vector<std::string>{
                                   "v1.1.4322\\ngen.exe|\"C:\\a b\\x.dll\"|show=0",
                                   "v2.0.50727\\ngen.exe|install \"C:\\a b\\x.dll\"|show=0",
                                   "v1.1.4322\\installutil.exe| \"C:\\a b\\x.dll\"|show=0",
                                   "v2.0.50727\\installutil.exe| \"C:\\a b\\x.dll\"|show=0",
                                   "v1.1.4322\\installutil.exe|/u \"A\"|show=0",
                                   "v2.0.50727\\installutil.exe|/u \"A\"|show=0",
                                   "v1.1.4322\\regasm.exe|\"C:\\a b\\x.dll\" /silent|show=0",
                                   "v2.0.50727\\regasm.exe|\"C:\\a b\\x.dll\" /silent|show=0",
                               }));
}

// With no tools installed, the record file is never created, so RecordedLines is empty, and AFTER
// is still set.
TEST_F(DotNetToolsSetup, WithoutTheToolsTheSetupGoesOn) {
    auto values = RunSetup("dotnet-none", kStatements);
    EXPECT_EQ(values["AFTER"], "ran");
    EXPECT_EQ(RecordedLines(), std::vector<std::string>{});
}

}  // namespace
