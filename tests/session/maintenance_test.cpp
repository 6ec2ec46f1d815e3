// Maintenance detection and the instance data of real setup runs under Wine: a wixl package
// with a fixed package code is installed with MsiInstallProductA and removed at the end; setups
// whose script carries its product code and one revision code or another record what Bootstrap
// declared (record.dll). Instance data files are written into the prefix's application-data
// folder, as an installation leaves them, and removed again.
#include <windows.h>
// After <windows.h>, which they need.
#include <msi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "file_system.h"
#include "setup_fixture.h"

namespace {

using setuptest::FolderOf;
using setuptest::Listing;
using setuptest::MakeSetup;
using setuptest::NewFolder;
using setuptest::ReadRecord;
using setuptest::RecordStatement;
using setuptest::RunSetup;
using setuptest::WriteText;

// Product code that the package installed in SetUpTestSuite registers; the state queries and the
// "installed" cases use it.
constexpr char kProduct[] = "{7D1E5A20-3B4C-4D5E-8F60-718293A4B5C6}";
// Package code of that package. A script whose revision code equals it, ignoring case, counts as
// the installed build. The per-machine cache folder of the instance is also named after it.
constexpr char kPackageCode[] = "{C0DE5A20-3B4C-4D5E-8F60-718293A4B5C6}";
// The same code in lower case. The "case differs" case still expects a maintenance run, which
// shows that the comparison ignores case.
constexpr char kPackageCodeLower[] = "{c0de5a20-3b4c-4d5e-8f60-718293a4b5c6}";
// Differs from kPackageCode only in its first group, so the product counts as installed under
// another build and the run needs an upgrade.
constexpr char kOtherPackageCode[] = "{C0DE0000-3B4C-4D5E-8F60-718293A4B5C6}";

// Returns the all-users application-data folder with a trailing backslash, so a folder name can be
// appended directly, as in the cache path below.
std::string CommonAppData() {
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, path);
    return std::string(path) + "\\";
}

// A file that cannot be opened gives "(missing)" rather than an empty string, so a file that
// vanished never matches expected empty text. Binary mode keeps the CRLF line ends the instance
// data uses.
std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return "(missing)";
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A setup of the probe product with this revision code; the script records the store.
struct ProbeRun {
    // Path of the built setup program.
    std::string program;
    // File that record.dll writes its NAME=VALUE lines to; ReadRecord parses it.
    std::string record;
};

// The extra lines go before the record statement, so the record shows the variables after they
// have run. Example: extra "Set Variable | KEPT$ZOND$ZOND$TRUE | changed" is recorded as
// KEPT=changed.
ProbeRun MakeProbe(const std::string& name, const std::string& product,
                   const std::string& revision, const std::string& extra = "") {
    ProbeRun run;
    // The record lives in its own "-out" folder, created before MakeSetup. MakeSetup's
    // NewFolder(name) empties the setup folder but leaves this one alone.
    run.record = NewFolder(name + "-out") + "record.txt";
    run.program = MakeSetup(name, Listing("@product-code " + product + "\n@revision-code " +
                                          revision + "\n@title Instance Probe\n" + extra +
                                          RecordStatement(run.record)));
    return run;
}

// Runs the probe silently with TMP and TEMP under its own folder. EXPECT rather than ASSERT lets a
// failed run still return the record, which is empty when record.dll never wrote it, so the value
// checks then report what is missing.
std::map<std::string, std::string> RunProbe(const ProbeRun& probe) {
    EXPECT_EQ(RunSetup(probe.program, "/s", FolderOf(probe.program) + "temp\\"), 0);
    return ReadRecord(probe.record);
}

class InstalledProbe : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Turns the installer's own UI off before the install, so the install runs without any
        // window.
        MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
        // An empty command line installs the package with its defaults. The suite only goes on
        // once the product reports INSTALLSTATE_DEFAULT.
        ASSERT_EQ(MsiInstallProductA(QOR_INSTANCE_PROBE_MSI, ""), 0u);
        ASSERT_EQ(MsiQueryProductStateA(kProduct), INSTALLSTATE_DEFAULT);
    }
    static void TearDownTestSuite() { Remove(); }
    // Removes the product only while it is installed. The last test and TearDownTestSuite can both
    // call it, and the second call then does nothing.
    static void Remove() {
        if (MsiQueryProductStateA(kProduct) == INSTALLSTATE_DEFAULT) {
            MsiConfigureProductA(kProduct, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT);
        }
    }
};

// Maintenance needs the installed product and the same package code, ignoring case. Another
// package code of the same product gives NEEDSUPGRADE instead. NEWINSTANCE is TRUE for both. A
// product code that is not installed gives FALSE for all three. PRODUCTCODE and REVISIONCODE
// always echo the script's codes.
TEST_F(InstalledProbe, BootstrapTellsMaintenanceUpgradeAndNewInstance) {
    const struct {
        const char* name;
        std::string product;
        std::string revision;
        const char* maintenance;
        const char* needs_upgrade;
        const char* new_instance;
    } cases[] = {
        {"original", kProduct, kPackageCode, "TRUE", "FALSE", "TRUE"},
        {"case differs", kProduct, kPackageCodeLower, "TRUE", "FALSE", "TRUE"},
        {"other build", kProduct, kOtherPackageCode, "FALSE", "TRUE", "TRUE"},
        {"not installed", "{7D1E0000-3B4C-4D5E-8F60-718293A4B5C6}", kPackageCode, "FALSE",
         "FALSE", "FALSE"},
    };
    // Each case builds into its own folder, "bootstrap-0" to "bootstrap-3", because NewFolder
    // empties a folder whose name is used again.
    int index = 0;
    for (const auto& c : cases) {
        auto values = RunProbe(MakeProbe("bootstrap-" + std::to_string(index++), c.product, c.revision));
        EXPECT_EQ(values["MAINTENANCE"], c.maintenance) << c.name;
        EXPECT_EQ(values["NEEDSUPGRADE"], c.needs_upgrade) << c.name;
        EXPECT_EQ(values["NEWINSTANCE"], c.new_instance) << c.name;
        EXPECT_EQ(values["PRODUCTCODE"], c.product) << c.name;
        EXPECT_EQ(values["REVISIONCODE"], c.revision) << c.name;
    }
}

// The setup.dat below sits in the per-machine cache folder of kPackageCode. The run reads it
// because instance.dat, not the script, supplies the product and revision codes.
TEST_F(InstalledProbe, RunFromTheCacheRestoresTheInstanceDataAndUpdatesIt) {
    const std::string cache = CommonAppData() + kPackageCode + "\\";
    ASSERT_TRUE(CreateFolderTree(cache).ok);
    const std::string dat = cache + "setup.dat";
    // Layout: component names, then "$", their states, then "$", three more "$" lines, then
    // TARGETDIR, ALLUSERS, STARTMENU and the data folder, then variable name/value pairs, then the
    // platform marker and the platform.
    ASSERT_TRUE(WriteText(dat,
                          "ZOND-PREDEF-COMPONENT\r\nMain\r\n$\r\nTRUE\r\nFALSE\r\n$\r\n$\r\n$\r\n$\r\n"
                          "C:\\Installed\\Here\\\r\nFALSE\r\nProbe Menu\r\nC:\\DATA~1\\\r\n"
                          "KEPT\r\nfrom the dat\r\nZOND64WOW\r\nx64\r\n"));
    // A setup started from a cache folder carries the instance's identity in "instance.dat"; the
    // script's codes are another build's.
    ProbeRun probe = MakeProbe("from-cache", "{00000000-0000-0000-0000-000000000001}",
                               kOtherPackageCode, "Set Variable | KEPT$ZOND$ZOND$TRUE | changed\n");
    // instance.dat has three lines: product code, revision code and title. The expected TITLE
    // shows that its title replaces the script's "Instance Probe".
    ASSERT_TRUE(WriteText(FolderOf(probe.program) + "instance.dat",
                          std::string(kProduct) + "\r\n" + kPackageCode + "\r\nCached Title\r\n"));
    auto values = RunProbe(probe);
    EXPECT_EQ(values["MAINTENANCE"], "TRUE");
    EXPECT_EQ(values["NEWINSTANCE"], "FALSE");
    EXPECT_EQ(values["PRODUCTCODE"], kProduct);
    EXPECT_EQ(values["REVISIONCODE"], kPackageCode);
    EXPECT_EQ(values["TARGETDIR"], "C:\\Installed\\Here\\");
    EXPECT_EQ(values["ALLUSERS"], "FALSE");
    EXPECT_EQ(values["STARTMENU"], "Probe Menu");
    // KEPT was loaded from the file as "from the dat". The script's own statement then overrode
    // it, and that new value is what the file gets back.
    EXPECT_EQ(values["KEPT"], "changed");
    EXPECT_EQ(values["TITLE"], "Cached Title");

    // The update keeps the lists, the four lines after them and the platform line.
    EXPECT_EQ(ReadAll(dat),
              "ZOND-PREDEF-COMPONENT\r\nMain\r\n$\r\nTRUE\r\nFALSE\r\n$\r\n$\r\n$\r\n$\r\n"
              "C:\\Installed\\Here\\\r\nFALSE\r\nProbe Menu\r\nC:\\DATA~1\\\r\n"
              "KEPT\r\nchanged\r\nZOND64WOW\r\nx64\r\n");
    // Updates go through a temporary file named after the data file plus ".dat". It must not be
    // left behind.
    EXPECT_FALSE(setuptest::PathExists(dat + ".dat"));
    // Removes the cache folder, so the later runs of this suite find no instance data there.
    RemoveFolderTree(cache, 2);
}

TEST_F(InstalledProbe, ARunWithoutPersistentVariablesWritesNothing) {
    const std::string cache = CommonAppData() + kPackageCode + "\\";
    ASSERT_TRUE(CreateFolderTree(cache).ok);
    const std::string dat = cache + "setup.dat";
    // Five "$" lines mean empty name and state lists and no variable pairs. With no persistent
    // variable, nothing needs writing.
    const std::string text = "$\r\n$\r\n$\r\n$\r\n$\r\nC:\\T\\\r\nTRUE\r\nM\r\n\r\nZOND64WOW\r\nia64\r\n";
    ASSERT_TRUE(WriteText(dat, text));
    // The handle is opened only to backdate the write time. An unchanged time then proves the file
    // was not rewritten at all, which identical content alone cannot show.
    const HANDLE file = CreateFileA(dat.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SYSTEMTIME long_ago{};
    long_ago.wYear = 2010;
    long_ago.wMonth = 1;
    long_ago.wDay = 1;
    FILETIME old{};
    SystemTimeToFileTime(&long_ago, &old);
    // Only the last-write time is changed; null pointers leave the creation and access times as
    // they are.
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &old));
    CloseHandle(file);

    // The script sets no persistent variable, so the maintenance run has nothing to store.
    auto values = RunProbe(MakeProbe("no-persistent", kProduct, kPackageCode));
    EXPECT_EQ(values["MAINTENANCE"], "TRUE");
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExA(dat.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(CompareFileTime(&data.ftLastWriteTime, &old), 0) << "written";
    EXPECT_EQ(ReadAll(dat), text);
    RemoveFolderTree(cache, 2);
}

// Last: the product removed, the same setup is no maintenance run any more.
TEST_F(InstalledProbe, ZAfterRemovalThereIsNoMaintenance) {
    // Removes the product here, inside the test, so the same script and package code can be seen
    // to lose maintenance. TearDownTestSuite's Remove then does nothing.
    Remove();
    ASSERT_NE(MsiQueryProductStateA(kProduct), INSTALLSTATE_DEFAULT);
    auto values = RunProbe(MakeProbe("removed", kProduct, kPackageCode));
    EXPECT_EQ(values["MAINTENANCE"], "FALSE");
    EXPECT_EQ(values["NEEDSUPGRADE"], "FALSE");
    EXPECT_EQ(values["NEWINSTANCE"], "FALSE");
}

// The run must delete only the Run value named after the first group of its product code,
// 1A2B3C4D, in both hives. 1A2B3C4E differs by one character and must stay.
TEST(ResumeCleanup, TheRunValueOfTheProductGoesFromBothHives) {
    const char* run_key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    const char command[] = "C:\\setup.exe /resume";
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(root, run_key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        for (const char* name : {"1A2B3C4D", "1A2B3C4E"}) {
            // sizeof command counts the terminating null, which a REG_SZ value includes.
            RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(command),
                           sizeof command);
        }
        RegCloseKey(key);
    }
    // Only the registry is checked afterwards; the record this probe writes is not read.
    RunProbe(MakeProbe("resume", "{1A2B3C4D-5E6F-4071-8293-A4B5C6D7E8F9}", kPackageCode));
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(root, run_key, 0, KEY_READ | KEY_SET_VALUE, &key), ERROR_SUCCESS);
        EXPECT_NE(RegQueryValueExA(key, "1A2B3C4D", nullptr, nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegQueryValueExA(key, "1A2B3C4E", nullptr, nullptr, nullptr, nullptr),
                  ERROR_SUCCESS)
            << "another product's value stays";
        // Deletes the value that should have survived, so no Run entry is left in either hive.
        RegDeleteValueA(key, "1A2B3C4E");
        RegCloseKey(key);
    }
}

}  // namespace
