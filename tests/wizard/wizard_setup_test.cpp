// Setup programs with wizard pages, run silently: every page answers Next at once and nothing
// is shown; a damaged dialog file or a missing rules file ends start-up with code 11 and the
// support folder removed.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "setup_fixture.h"
#include "wizard_listing.h"

namespace {

using setuptest::FolderOf;
using setuptest::Listing;
using setuptest::MakeSetup;
using setuptest::NewFolder;
using setuptest::RunSetup;
using setuptest::SetupRecipe;
using setuptest::SupportFolders;

TEST(WizardSetup, SilentRunGoesForwardThroughEveryPage) {
    const std::string record = NewFolder("silent-out") + "record.txt";
    SetupRecipe recipe = Listing(WizardListing(record));
    recipe.resources = WizardFixture("wizard.7z");
    const std::string program = MakeSetup("silent", recipe);
    const std::string temp = FolderOf(program) + "temp\\";
    ASSERT_EQ(RunSetup(program, "/s", temp), 0);
    const std::map<std::string, std::string> values = setuptest::ReadRecord(record);
    EXPECT_EQ(values.at("WIZARD"), "NEXT");
    EXPECT_EQ(values.at("FOLDER_RESULT"), "NEXT");
    EXPECT_EQ(values.at("TARGETDIR"), "C:\\Program Files\\Maker\\App");
    // Silent: a non-modal page shows no window, so none is published.
    EXPECT_EQ(values.at("SHOWN"), "NOTMODAL");
    EXPECT_EQ(values.at("SHOWN_WINDOW"), "0");
    EXPECT_EQ(values.at("WINDOWHANDLE"), "0");
    EXPECT_TRUE(SupportFolders(temp).empty());
}

TEST(WizardSetup, DamagedDialogOrMissingRulesEndStartUp) {
    for (const char* archive : {"damaged-dialog.7z", "missing-rules.7z"}) {
        const std::string record = NewFolder("bad-out") + "record.txt";
        SetupRecipe recipe = Listing(WizardListing(record));
        recipe.resources = WizardFixture(archive);
        const std::string program = MakeSetup(std::string("bad-") + archive, recipe);
        const std::string temp = FolderOf(program) + "temp\\";
        EXPECT_EQ(RunSetup(program, "/s", temp), 11) << archive;
        EXPECT_TRUE(SupportFolders(temp).empty()) << archive;
        EXPECT_FALSE(setuptest::PathExists(record)) << archive;
    }
}

}  // namespace
