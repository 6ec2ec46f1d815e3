// The component commands in real setup programs under Wine: one setup saves its selection and a
// second loads it; the free space of a real drive; a selection file that cannot be written.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "component_space.h"
#include "progress.h"
#include "runner_platform_windows.h"
#include "setup_fixture.h"
#include "variable_store.h"

namespace {

using setuptest::Listing;
using setuptest::MakeSetup;
using setuptest::NewFolder;
using setuptest::ReadRecord;
using setuptest::RecordStatement;
using setuptest::RunSetup;

TEST(ComponentSetup, OneSetupSavesItsSelectionAndASecondLoadsIt) {
    const std::string selection = NewFolder("selection") + "choice.sel";
    const std::string saving = MakeSetup("saving", Listing(R"(
@title Saving
@component CORE | 123456789
@component DOCS | 5000000000
Define Component | Core | TRUE | The core
Define Component | Docs | FALSE | The documents
Define Component | Docs\Api | TRUE |
Define Component | Extra | TRUE |
Delete Component | Extra
Set Component Visibility | Docs\Api | FALSE
Set Component Choice | Core | FALSE
Set Variable | TARGETDIR | C:\Program Files\Saved\
Set Variable | NOTE$ZOND$ZOND$TRUE | first line$NEWLINE$second line
Save Feature Selections | )" + selection + "\n"));
    ASSERT_EQ(RunSetup(saving, "/s", setuptest::FolderOf(saving) + "temp\\"), 0);
    ASSERT_TRUE(setuptest::PathExists(selection));

    const std::string record = NewFolder("loading-out") + "record.txt";
    const std::string loading = MakeSetup("loading", Listing(R"(
@title Loading
@component CORE | 123456789
@component DOCS | 5000000000
Define Component | Core | FALSE |
Define Component | Docs | TRUE |
Define Component | Docs\Api | FALSE |
Define Component | Extra | TRUE |
Get Component State | Docs | DOCS_BEFORE
Set Variable | NOTE | replaced by the loaded value
Load Feature Selections | )" + selection + R"(
Load Feature Selections | )" + selection + R"(.missing
Get Component State | Core | CORE
Get Component State | Docs | DOCS
Get Component State | Docs\Api | API
Get Component State | Extra | EXTRA
Get Component Space | Core | CORE_SIZE
Get Component Space | | REQUIRED
Replace String | NOTE | $NEWLINE$ | + | FALSE | TRUE
)" + RecordStatement(record)));
    ASSERT_EQ(RunSetup(loading, "/s", setuptest::FolderOf(loading) + "temp\\"), 0);

    auto values = ReadRecord(record);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values["DOCS_BEFORE"], "TRUE");
    EXPECT_EQ(values["CORE"], "TRUE");
    EXPECT_EQ(values["DOCS"], "FALSE");
    EXPECT_EQ(values["API"], "TRUE");
    EXPECT_EQ(values["EXTRA"], "FALSE");  // deleted in the saved selection
    EXPECT_EQ(values["CORE_SIZE"], "123456789");
    EXPECT_EQ(values["REQUIRED"], "123456789");
    EXPECT_EQ(values["TARGETDIR"], "C:\\Program Files\\Saved\\");
    EXPECT_EQ(values["NOTE"], "first line+second line");
}

// A script error ends the run with the exit code it has (0 here), so the record is not made.
TEST(ComponentSetup, ASelectionFileThatCannotBeWrittenEndsTheRun) {
    const std::string record = NewFolder("unwritable-out") + "record.txt";
    const std::string program = MakeSetup(
        "unwritable", Listing("Save Feature Selections | C:\\no such folder\\x\\choice.sel\n" +
                              RecordStatement(record)));
    EXPECT_EQ(RunSetup(program, "/s", setuptest::FolderOf(program) + "temp\\"), 0);
    EXPECT_FALSE(setuptest::PathExists(record));
}

TEST(ComponentSetup, SpaceAvailableIsTheFreeSpaceOfTheTargetDrive) {
    ProgressState flags;
    WindowsRunnerPlatform platform(flags);
    VariableStore store(flags);
    EXPECT_EQ(SpaceAvailable(store, platform), -1);  // no TARGETDIR
    store.Declare("TARGETDIR", "", "test");
    EXPECT_EQ(SpaceAvailable(store, platform), -1);

    ULARGE_INTEGER free{};
    ASSERT_TRUE(GetDiskFreeSpaceExA("C:\\", &free, nullptr, nullptr));
    store.Assign("TARGETDIR", "C:\\Program Files\\Not Yet There\\", "test");
    const std::int64_t available = SpaceAvailable(store, platform);
    EXPECT_GT(available, 0);
    // Other processes write meanwhile: the two figures are close, not equal.
    EXPECT_LT(std::llabs(available - static_cast<std::int64_t>(free.QuadPart)),
              std::int64_t{1} << 30);

    // A letter that no drive of the prefix has now (other tests add drives of their own).
    const DWORD drives = GetLogicalDrives();
    char missing = 0;
    for (char letter = 'Y'; letter >= 'D' && missing == 0; --letter) {
        if (!(drives & (DWORD{1} << (letter - 'A')))) missing = letter;
    }
    ASSERT_NE(missing, 0);
    store.Assign("TARGETDIR", std::string(1, missing) + ":\\Nowhere\\", "test");
    EXPECT_EQ(SpaceAvailable(store, platform), -1);
}

}  // namespace
