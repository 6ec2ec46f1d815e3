// Setup programs run under Wine ask the system queries and record the answers: the version name
// of Wine's default Windows 7, the application-data folder, the computer name and the processor.
// A second setup program, under another name, is given Windows Vista through Wine's
// per-program settings (HKEY_CURRENT_USER\Software\Wine\AppDefaults\<name>.exe, value
// "Version"), so that the prefix shared with the other tests keeps its own version.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "setup_fixture.h"

namespace {

const std::string kQueries =
    "Get OS or SP Level | OSNAME | TRUE\n"
    "Get OS or SP Level | SPLEVEL | FALSE\n"
    "Get Folder Location | APPDATA | 15 | FALSE\n"
    "Get System Settings | COMPUTER | 61\n"
    "Get System Settings | PROCESSOR | 75\n"
    "Get System Settings | NOVM | 74\n";

std::map<std::string, std::string> RunQueries(const std::string& name) {
    const std::string record = setuptest::NewFolder(name + "-out") + "record.txt";
    setuptest::SetupRecipe recipe =
        setuptest::Listing(kQueries + setuptest::RecordStatement(record));
    recipe.name = name;
    const std::string program = setuptest::MakeSetup(name, recipe);
    const std::optional<int> exit_code =
        setuptest::RunSetup(program, "/s", setuptest::FolderOf(program) + "temp\\");
    EXPECT_EQ(exit_code, 0) << name;
    return setuptest::ReadRecord(record);
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

TEST(SystemQuerySetup, RecordsTheVersionFolderComputerAndProcessor) {
    std::map<std::string, std::string> values = RunQueries("qorquery");
    EXPECT_EQ(values["OSNAME"], "UNKNOWN");
    EXPECT_EQ(values["SPLEVEL"], "1");
    EXPECT_EQ(values["APPDATA"], Environment("APPDATA") + "\\");
    EXPECT_EQ(values["COMPUTER"], Environment("COMPUTERNAME"));
    EXPECT_EQ(values["PROCESSOR"], "AMD64");
    EXPECT_EQ(values["NOVM"], "TRUE");
}

TEST(SystemQuerySetup, AProgramGivenVistaByWineNamesIt) {
    const std::string name = "qorvistaquery";
    const std::string key = "Software\\Wine\\AppDefaults\\" + name + ".exe";
    ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, key.c_str(), "Version", REG_SZ, "vista", 6),
              ERROR_SUCCESS);
    std::map<std::string, std::string> values = RunQueries(name);
    RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
    EXPECT_EQ(values["OSNAME"], "VISTA");
    EXPECT_EQ(values["SPLEVEL"], "2") << "Wine's Vista reports Service Pack 2";
}

}  // namespace
