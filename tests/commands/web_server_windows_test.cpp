// The web-server commands under Wine. With the Windows layer of the web server's
// administration objects (which Wine does not have), every command and code 59 of Get System
// Settings must give its failure result and let the run go on. With the fixture's web server in
// memory and the Windows program start, Create Virtual Folder runs the test double of the
// ASP.NET tool (aspnet_regiis_double.cpp), put into the prefix's Windows folder, and the double
// records the arguments it got.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run_support.h"
#include "runner_fixture.h"
#include "system_facts_windows.h"
#include "web_administration_windows.h"

namespace {

using programtest::Exists;
using programtest::ProgramPlatform;
using programtest::ReadText;
using programtest::ThisFolder;
using runnertest::RunFixture;
using runnertest::ScriptErrors;

const std::vector<std::string> kNoErrors;

TEST(WebServerUnderWine, EveryCommandGivesItsFailureResultAndTheRunGoesOn) {
    WindowsWebAdministration web;
    EXPECT_EQ(web.OpenWebService(), nullptr) << "Wine has a web server now";

    RunFixture fixture;
    fixture.web_administration = &web;
    ASSERT_TRUE(fixture.Run(R"(
Set Variable | LIST | old
Get IIS Site List | $LIST$
Get IIS Site Index | Default Web Site | INDEX
Get IIS Property | TRUE | | 1 | | ServerComment | PROPERTY
Set IIS Property | FALSE | | 1 | | Path | C:\web
Create IIS Site | Shop | x | 10.0.0.1 | h | 80 | 443 | 120 | TRUE | TRUE | TRUE | TRUE | FALSE | | 50 | 1
Create Virtual Folder | app | C:\web\app | FALSE | TRUE | FALSE | TRUE | TRUE | FALSE | 1^|P | 1^|2 | TRUE | default.htm | | TRUE | FALSE | TRUE | .a=x/y | 1
Delete Virtual Folder | 1 | app
Delete IIS Site | 1
Control IIS Site | 1 | 2
IIS Anonymous User | USER
Get System Settings | CODE | 59
Set Variable | AFTER | done
)"));
    EXPECT_EQ(ScriptErrors(fixture), kNoErrors);
    EXPECT_EQ(fixture.Value("LIST"), "");
    EXPECT_EQ(fixture.Value("INDEX"), "");
    EXPECT_EQ(fixture.Value("PROPERTY"), "!ERROR!");
    EXPECT_EQ(fixture.Value("USER"), "");
    EXPECT_EQ(fixture.Value("CODE"), "");
    EXPECT_EQ(fixture.Value("AFTER"), "done");
    EXPECT_TRUE(fixture.platform.program_starts.empty());
}

// The double of the ASP.NET tool in the prefix's "Microsoft.NET\Framework\v2.0.50727\" folder for
// the test's time; the folders it made are removed again when they are empty.
class AspNetTool : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string windows = WindowsSystemFacts().WindowsFolder();
        ASSERT_FALSE(windows.empty());
        for (const char* part : {"Microsoft.NET\\", "Framework\\", "v2.0.50727\\"}) {
            folders_.push_back((folders_.empty() ? windows : folders_.back()) + part);
            if (CreateDirectoryA(folders_.back().c_str(), nullptr))
                made_.push_back(folders_.back());
        }
        tool_ = folders_.back() + "aspnet_regiis.exe";
        log_ = folders_.back() + "aspnet_regiis.log";
        DeleteFileA(log_.c_str());
        ASSERT_TRUE(CopyFileA((ThisFolder() + "aspnet_regiis.exe").c_str(), tool_.c_str(), FALSE))
            << GetLastError();
        fixture_.runner_platform = &platform_;
        fixture_.system_facts = &system_;
        fixture_.web.AddSite(1, "One");
    }

    void TearDown() override {
        DeleteFileA(tool_.c_str());
        DeleteFileA(log_.c_str());
        for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder) {
            RemoveDirectoryA(folder->c_str());
        }
    }

    // Runs a Create Virtual Folder statement of folder "app" on site 1 with the execute level
    // and ASP.NET choice given.
    void CreateFolder(const std::string& level) {
        ASSERT_TRUE(fixture_.Run(
            "Create Virtual Folder | app | C:\\web\\app | FALSE | TRUE | FALSE | FALSE | TRUE | "
            "FALSE | 0 | " +
            level +
            " | TRUE | default.htm | | TRUE | FALSE | FALSE | | 1\nSet Variable | AFTER | done\n"));
        EXPECT_EQ(platform_.errors, kNoErrors);
        EXPECT_EQ(fixture_.Value("AFTER"), "done");
    }

    std::vector<std::string> folders_;
    std::vector<std::string> made_;
    std::string tool_;
    std::string log_;
    RunFixture fixture_;
    ProgramPlatform platform_{fixture_.progress};
    WindowsSystemFacts system_;
};

TEST_F(AspNetTool, RecordsTheRegistrationOfTheFolder) {
    CreateFolder("1^|2");
    // The tool was waited for: its record is there when the statement has ended.
    EXPECT_EQ(ReadText(log_), "-s \"w3svc/1/Root/app\"\r\n");
}

TEST_F(AspNetTool, RunsNothingForAChoiceThatIsNoFolderName) {
    for (const char* level : {"1^|..\\v2.0.50727", "1^|0", "1"}) {
        CreateFolder(level);
        EXPECT_FALSE(Exists(log_)) << level;
    }
}

}  // namespace
