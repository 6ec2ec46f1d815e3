// The setup instance's steps in real runs of the runner over a system in memory: Bootstrap's
// variables, folders and instance data, Patch mode, Resume cleanup, the UNINSTALLLINK refresh,
// WriteInstanceData and Set 64 Bit Mode.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "fake_instance_system.h"
#include "runner_fixture.h"
#include "setup_instance.h"

namespace {

using instancetest::FakeInstanceSystem;
using runnertest::RunFixture;

// Product code of every listing from Head. Its first group, 1A2B3C4D, names the Run value that
// Resume cleanup deletes.
constexpr char kProduct[] = "{1A2B3C4D-0000-4111-8222-333344445555}";
constexpr char kRevision[] = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
// Differs from kRevision only in its first group. It names the cache folder of an older
// installation.
constexpr char kOldRevision[] = "{0A1B0000-4E5F-6071-8293-A4B5C6D7E8F9}";
// Per-machine cache folder of kRevision in the fake system. kLocal below is the per-user one.
const std::string kCommon = std::string("C:\\ProgramData\\") + kRevision + "\\";
const std::string kLocal = std::string("C:\\Users\\ann\\AppData\\Local\\") + kRevision + "\\";
// Folder of the setup program given to SetupInstance. Its "data\" subfolder is the default
// DATADIR, and the run looks for instance.dat here.
const std::string kSetupFolder = "C:\\setup\\";

// The head of every listing: the identity, component sizes, a record of the store.
std::string Head(const std::string& revision = kRevision, const std::string& extra = "") {
    // Declares the identity and three components, sized 1000, 200 and 30. extra goes after the
    // declarations, so media-layout lines and statements can follow.
    return "@product-code " + std::string(kProduct) + "\n@revision-code " + revision +
           "\n@title Demo\n@component ZOND-PREDEF-COMPONENT | 1000\n@component MAIN | 200\n"
           "@component TOOLS | 30\n" +
           extra;
}

// An instance data file: the predefined component and MAIN selected, TOOLS not.
std::string DatText(const std::string& tail = "KEPT\r\nold value\r\nZOND64WOW\r\nx64\r\n") {
    // Names (the predefined component, Main, Tools), "$", states TRUE TRUE FALSE, "$", three "$"
    // lines, then TARGETDIR, ALLUSERS, STARTMENU and the data folder. The tail holds the variable
    // pairs and the platform line.
    return "ZOND-PREDEF-COMPONENT\r\nMain\r\nTools\r\n$\r\nTRUE\r\nTRUE\r\nFALSE\r\n$\r\n$\r\n$\r\n"
           "$\r\nD:\\Installed\\\r\nFALSE\r\nDemo Menu\r\nC:\\DATA~1\\\r\n" +
           tail;
}

// A run whose session steps are a setup instance over a system in memory.
struct InstanceRun {
    // The runner calls the instance's session steps. system is declared before instance because
    // instance is constructed with a reference to it.
    InstanceRun() { run.session_steps = &instance; }

    FakeInstanceSystem system;
    SetupInstance instance{system, SetupProgramName{kSetupFolder, "setup.exe", "setup"}};
    RunFixture run;
};

class SetupInstanceRun : public testing::Test {
  protected:
    // Unset variables read "(undefined)", so an empty value can be told from a missing one.
    std::string Value(const char* name) { return run.Value(name).value_or("(undefined)"); }

    // The references below point into own, so tests can change the fake system and inspect the run
    // by short names.
    InstanceRun own;
    FakeInstanceSystem& system = own.system;
    SetupInstance& instance = own.instance;
    RunFixture& run = own.run;
};

TEST_F(SetupInstanceRun, NewInstallationDeclaresTheDefaults) {
    ASSERT_TRUE(run.Run(Head()));
    EXPECT_EQ(Value("PRODUCTCODE"), kProduct);
    EXPECT_EQ(Value("REVISIONCODE"), kRevision);
    EXPECT_EQ(Value("UNINSTALLLINK"), kCommon + "setup.exe");
    EXPECT_EQ(Value("DATADIR"), "C:\\setup\\data\\");
    EXPECT_EQ(Value("MAINTENANCE"), "FALSE");
    EXPECT_EQ(Value("NEEDSUPGRADE"), "FALSE");
    EXPECT_EQ(Value("NEWINSTANCE"), "FALSE");
    EXPECT_EQ(Value("TARGETDIR"), "C:\\Program Files\\Demo\\");
    EXPECT_EQ(Value("STARTMENU"), "Demo");
    EXPECT_EQ(Value("ALLUSERS"), "TRUE");
    EXPECT_EQ(run.session.instance_language_file, kCommon + "setup.lan");
    EXPECT_EQ(system.queried, std::vector<std::string>{std::string("installed ") + kProduct})
        << "the package is compared only for an installed product";
}

// Maintenance needs an installed product and the same package; an installed product with another
// package needs an upgrade. NEWINSTANCE is TRUE in exactly those two cases. Any failed query, or
// no installed product, gives FALSE for all three. Each case gets a fresh InstanceRun.
TEST_F(SetupInstanceRun, AnswersOfTheProductQueriesDecideTheRun) {
    const struct {
        const char* name;
        InstalledAnswer installed;
        PackageAnswer package;
        const char* maintenance;
        const char* needs_upgrade;
        const char* new_instance;
    } cases[] = {
        {"same package", InstalledAnswer::kInstalled, PackageAnswer::kSame, "TRUE", "FALSE",
         "TRUE"},
        {"other package", InstalledAnswer::kInstalled, PackageAnswer::kDifferent, "FALSE", "TRUE",
         "TRUE"},
        {"package query fails", InstalledAnswer::kInstalled, PackageAnswer::kQueryFailed, "FALSE",
         "FALSE", "FALSE"},
        {"no installer", InstalledAnswer::kQueryFailed, PackageAnswer::kSame, "FALSE", "FALSE",
         "FALSE"},
        {"not installed", InstalledAnswer::kNotInstalled, PackageAnswer::kSame, "FALSE", "FALSE",
         "FALSE"},
    };
    for (const auto& c : cases) {
        InstanceRun own;
        FakeInstanceSystem& answers = own.system;
        RunFixture& fixture = own.run;
        answers.installed = c.installed;
        answers.package = c.package;
        ASSERT_TRUE(fixture.Run(Head()));
        EXPECT_EQ(fixture.Value("MAINTENANCE"), c.maintenance) << c.name;
        EXPECT_EQ(fixture.Value("NEEDSUPGRADE"), c.needs_upgrade) << c.name;
        EXPECT_EQ(fixture.Value("NEWINSTANCE"), c.new_instance) << c.name;
    }
}

// The instance data lies in the per-user cache folder. Finding it there also puts the language
// file in that folder. Components, TARGETDIR, ALLUSERS, STARTMENU, the KEPT pair and the platform
// line all come from it.
TEST_F(SetupInstanceRun, MaintenanceLoadsTheInstanceDataAndTheProperties) {
    system.installed = InstalledAnswer::kInstalled;
    system.package = PackageAnswer::kSame;
    system.files[kLocal + "setup.dat"] = DatText();
    system.files[kLocal + "setup.par"] = "AHEADER1\r\nTRUE\r\nPHEADER1_1\r\nvalue\r\nODD\r\n";
    ASSERT_TRUE(run.Run(Head()));
    EXPECT_EQ(Value("MAINTENANCE"), "TRUE");
    EXPECT_EQ(Value("TARGETDIR"), "D:\\Installed\\");
    EXPECT_EQ(Value("ALLUSERS"), "FALSE");
    EXPECT_EQ(Value("STARTMENU"), "Demo Menu");
    EXPECT_EQ(Value("KEPT"), "old value");
    EXPECT_EQ(run.session.platform_mode, "x64");
    EXPECT_EQ(run.session.instance_language_file, kLocal + "setup.lan");
    // The predefined component and Main were selected: 1000 + 200 bytes.
    EXPECT_EQ(run.components.InstalledBaseline(), 1200);
    // The states follow the file's order: the predefined component, Main, Tools.
    EXPECT_EQ(run.components.States(), (std::vector<std::string>{"TRUE", "TRUE", "FALSE"}));
}

// A damaged file yields whatever it does hold. Names missing their state get "", and later fields
// are still read after a short state list. Each case reuses this test's instance and fake system
// with a fresh RunFixture.
TEST_F(SetupInstanceRun, ADamagedInstanceDataFileGivesWhatItHolds) {
    system.installed = InstalledAnswer::kInstalled;
    system.package = PackageAnswer::kSame;
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> names;
        std::vector<std::string> states;
        const char* targetdir;
    } cases[] = {
        {"cut in the states", "Main\r\nTools\r\n$\r\nTRUE\r\n", {"Main", "Tools"}, {"TRUE", ""},
         ""},
        {"short states", "Main\r\nTools\r\n$\r\nTRUE\r\n$\r\n$\r\n$\r\n$\r\nD:\\T\\\r\n",
         {"Main", "Tools"}, {"TRUE", ""}, "D:\\T\\"},
        {"one line", "Main", {"Main"}, {""}, ""},
        {"empty", "", {}, {}, ""},
    };
    for (const auto& c : cases) {
        system.files[kLocal + "setup.dat"] = c.text;
        RunFixture fixture;
        fixture.session_steps = &instance;
        ASSERT_TRUE(fixture.Run(Head())) << c.name;
        EXPECT_EQ(fixture.Value("TARGETDIR"), c.targetdir) << c.name;
        std::vector<std::string> names = fixture.components.Names();
        std::vector<std::string> states = fixture.components.States();
        // The prologue defines the predefined component after Bootstrap.
        if (!names.empty() && names.back() == "ZOND-PREDEF-COMPONENT") {
            names.pop_back();
            states.pop_back();
        }
        EXPECT_EQ(names, c.names) << c.name;
        EXPECT_EQ(states, c.states) << c.name;
    }
}

// instance.dat replaces the product code and title only when it holds three lines with a GUID
// revision. Otherwise the problem is logged and the script's identity stays.
TEST_F(SetupInstanceRun, InstanceFileReplacesTheIdentityOnlyWhenValid) {
    const struct {
        const char* name;
        std::string text;
        const char* product;
        const char* title;
        bool logged;
    } cases[] = {
        {"valid", std::string("{9A2B3C4D-0000-4111-8222-333344445555}\r\n") + kOldRevision +
                      "\r\nCached\r\n",
         "{9A2B3C4D-0000-4111-8222-333344445555}", "Cached", false},
        {"one line", "{9A2B3C4D-0000-4111-8222-333344445555}\r\n", kProduct, "Demo", true},
        {"relative revision", "{9A2B3C4D-0000-4111-8222-333344445555}\r\n..\\x\r\nT\r\n",
         kProduct, "Demo", true},
    };
    for (const auto& c : cases) {
        InstanceRun own;
        FakeInstanceSystem& answers = own.system;
        RunFixture& fixture = own.run;
        answers.installed = InstalledAnswer::kInstalled;
        answers.package = PackageAnswer::kSame;
        answers.files[kSetupFolder + "instance.dat"] = c.text;
        ASSERT_TRUE(fixture.Run(Head()));
        EXPECT_EQ(fixture.Value("PRODUCTCODE"), c.product) << c.name;
        EXPECT_EQ(fixture.Value("TITLE"), c.title) << c.name;
        // From a cache folder (a valid file) a maintenance run is no new instance.
        EXPECT_EQ(fixture.Value("NEWINSTANCE"), c.logged ? "TRUE" : "FALSE") << c.name;
        // Only the invalid files are logged.
        EXPECT_EQ(answers.log.empty(), !c.logged) << c.name;
    }
}

// A non-administrator gets ALLUSERS FALSE, the per-user cache folder for UNINSTALLLINK and a
// TARGETDIR below the user profile.
TEST_F(SetupInstanceRun, ANonAdministratorGetsThePerUserFolders) {
    system.administrator = false;
    ASSERT_TRUE(run.Run(Head()));
    EXPECT_EQ(Value("ALLUSERS"), "FALSE");
    EXPECT_EQ(Value("UNINSTALLLINK"), kLocal + "setup.exe");
    EXPECT_EQ(Value("TARGETDIR"), "C:\\Users\\ann\\Demo\\");
}

TEST_F(SetupInstanceRun, ARevisionCodeThatIsNoGuidGivesNoCacheFolder) {
    // A path, empty braces and a short code are all rejected as revision codes. Even with media
    // layout 2 and a persistent variable set, no cache folder is used, made or written, the data
    // folder stays beside the program, and the rejection is logged.
    for (const char* revision : {"..\\..\\Windows", "{}", "C0DE"}) {
        InstanceRun own;
        FakeInstanceSystem& answers = own.system;
        RunFixture& fixture = own.run;
        answers.installed = InstalledAnswer::kInstalled;
        answers.package = PackageAnswer::kSame;
        ASSERT_TRUE(fixture.Run(Head(revision, "@media-layout 2\nSet Variable | P$ZOND$ZOND$TRUE | 1\n")));
        EXPECT_EQ(fixture.Value("UNINSTALLLINK"), "") << revision;
        EXPECT_EQ(fixture.Value("DATADIR"), "C:\\setup\\data\\") << revision;
        EXPECT_EQ(fixture.session.instance_language_file, "") << revision;
        EXPECT_FALSE(answers.log.empty()) << revision;
        EXPECT_TRUE(answers.folders_made.empty()) << revision;
        // Nothing is preset in the fake's files, so any entry was written by the run.
        for (const auto& [path, text] : answers.files) ADD_FAILURE() << "written: " << path;
    }
}

// Layout 2 moves the data folder into the cache folder and keeps the former one as
// previous_data_folder.
TEST_F(SetupInstanceRun, MediaLayoutTwoMakesTheCacheFolderTheDataFolder) {
    ASSERT_TRUE(run.Run(Head(kRevision, "@media-layout 2\n")));
    EXPECT_EQ(Value("DATADIR"), kCommon);
    EXPECT_EQ(run.session.data_folder, kCommon);
    EXPECT_EQ(run.session.bootstrap_data_folder, kCommon);
    EXPECT_EQ(run.session.previous_data_folder, "C:\\setup\\data\\");
}

TEST_F(SetupInstanceRun, UninstallLinkFollowsAllUsersAndLayoutThree) {
    // Setting ALLUSERS to FALSE after Bootstrap makes UNINSTALLLINK point to the per-user cache
    // folder.
    ASSERT_TRUE(run.Run(Head() + "Set Variable | ALLUSERS | FALSE\nSet Variable | LINK1 | $UNINSTALLLINK$\n"));
    EXPECT_EQ(Value("LINK1"), kLocal + "setup.exe");

    InstanceRun own;

    FakeInstanceSystem& answers = own.system;

    RunFixture& fixture = own.run;
    // With layout 3 the link comes from the UninstallString under Uninstall\<TITLE> in the hive
    // that ALLUSERS selects. The quoted program path is kept and its arguments dropped.
    answers.registry[{RegistryHive::kCurrentUser,
                      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other",
                      "UninstallString"}] = "\"D:\\Cache\\setup.exe\" REMOVE=TRUE MODIFY=FALSE";
    ASSERT_TRUE(fixture.Run(Head(kRevision, "@media-layout 3\n") +
                            "Set Variable | ALLUSERS | FALSE\nSet Variable | TITLE | Other\n"
                            "Set Variable | LINK1 | $UNINSTALLLINK$\n"
                            "Set Variable | ALLUSERS | TRUE\n"
                            "Set Variable | LINK2 | $UNINSTALLLINK$\n"));
    EXPECT_EQ(fixture.Value("LINK1"), "D:\\Cache\\setup.exe");
    EXPECT_EQ(fixture.Value("LINK2"), "") << "no entry under HKEY_LOCAL_MACHINE";
}

TEST_F(SetupInstanceRun, PatchModeLoadsTheInstalledInstance) {
    const std::string old_folder = std::string("C:\\ProgramData\\") + kOldRevision + "\\";
    system.files[old_folder + "setup.dat"] = DatText();
    system.files[old_folder + "setup.par"] = "AOLD\r\nTRUE\r\n";
    system.registry[{RegistryHive::kLocalMachine,
                     "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo",
                     "UninstallString"}] = "\"" + old_folder + "setup.exe\" REMOVE=TRUE";
    run.platform.files.insert("C:\\support\\setup.msp");
    ASSERT_TRUE(run.Run(Head()));
    EXPECT_EQ(Value("TARGETDIR"), "D:\\Installed\\");
    EXPECT_EQ(Value("REVISIONCODE"), kRevision);
    EXPECT_EQ(run.script.RevisionCode, kRevision);
    EXPECT_EQ(run.components.InstalledBaseline(), 1200);
    EXPECT_EQ(run.session.instance_language_file, old_folder + "setup.lan");
}

TEST_F(SetupInstanceRun, PatchModeWithoutAQuotedProgramOrGuidFolderIsSkipped) {
    // An unquoted path, an unclosed quote and a quoted path whose folder is not a GUID are each
    // skipped. The defaults stay and the skip is logged.
    for (const char* command : {"C:\\ProgramData\\x\\setup.exe", "\"C:\\setup.exe",
                                "\"C:\\ProgramData\\..\\setup.exe\""}) {
        InstanceRun own;
        FakeInstanceSystem& answers = own.system;
        RunFixture& fixture = own.run;
        answers.registry[{RegistryHive::kCurrentUser,
                          "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo",
                          "UninstallString"}] = command;
        fixture.platform.files.insert("C:\\support\\setup.msp");
        ASSERT_TRUE(fixture.Run(Head()));
        EXPECT_EQ(fixture.Value("TARGETDIR"), "C:\\Program Files\\Demo\\") << command;
        EXPECT_FALSE(answers.log.empty()) << command;
    }
}

TEST_F(SetupInstanceRun, ResumeCleanupDeletesTheValueInBothHives) {
    ASSERT_TRUE(run.Run(Head()));
    const std::string run_key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\";
    // The deleted value is named after the first group of the product code, in both hives.
    EXPECT_EQ(system.deleted_values,
              (std::vector<FakeInstanceSystem::RegistryPlace>{
                  {RegistryHive::kCurrentUser, run_key, "1A2B3C4D"},
                  {RegistryHive::kLocalMachine, run_key, "1A2B3C4D"}}));

    InstanceRun own;

    FakeInstanceSystem& answers = own.system;

    RunFixture& fixture = own.run;
    // A product code that is no GUID deletes nothing.
    ASSERT_TRUE(fixture.Run("@product-code ..\\1A2B3C4D\n@title Demo\n"));
    EXPECT_TRUE(answers.deleted_values.empty());
}

// ---- WriteInstanceData ----

class InstanceWrite : public SetupInstanceRun {
  protected:
    // Starts each test as a maintenance run. The "Transform Instance" statement only marks the run
    // as cached.
    InstanceWrite() {
        system.installed = InstalledAnswer::kInstalled;
        system.package = PackageAnswer::kSame;
        // "Transform Instance" stands for the caching of an installation (Apply Changes).
        run.branches.Set("Transform Instance", [](RunContext& context, const Statement&) {
            context.session.cached_in_run = true;
            return BranchOutcome::kContinue;
        });
    }
};

// KEPT was loaded from the file and is rewritten in place. The new persistent NEW is appended
// before the platform line with its value as set, "$NEWLINE$" included. The file's x64 line is
// kept because the script sets no mode.
TEST_F(InstanceWrite, AnUpdateKeepsTheListsAndThePlatformLine) {
    system.files[kLocal + "setup.dat"] = DatText();
    ASSERT_TRUE(run.Run(Head() + "Set Variable | KEPT | new value\nSet Variable | NEW$ZOND$ZOND$TRUE | a$NEWLINE$b\n"));
    EXPECT_EQ(run.session.platform_mode, "x64");
    EXPECT_EQ(system.files[kLocal + "setup.dat"],
              DatText("KEPT\r\nnew value\r\nNEW\r\na$NEWLINE$b\r\nZOND64WOW\r\nx64\r\n"));
    EXPECT_EQ(system.files.count(kLocal + "setup.dat.dat"), 0u);
}

TEST_F(InstanceWrite, NothingIsWrittenWithoutPersistentVariablesOrAfterRemoval) {
    // This file has no variable pairs and KEPT carries no persistent suffix, so there is nothing
    // to store and the file stays as it was.
    system.files[kLocal + "setup.dat"] = DatText("ZOND64WOW\r\nia64\r\n");
    ASSERT_TRUE(run.Run(Head() + "Set Variable | KEPT | x\n"));
    EXPECT_EQ(system.files[kLocal + "setup.dat"], DatText("ZOND64WOW\r\nia64\r\n"));

    system.files[kLocal + "setup.dat"] = DatText();
    run.branches.Set("Transform Instance", [](RunContext& context, const Statement&) {
        context.session.removed_in_run = true;
        return BranchOutcome::kContinue;
    });
    // A run that removed the product leaves the file alone even though the loaded KEPT changed.
    ASSERT_TRUE(run.Run(Head() + "Set Variable | KEPT | x\nTransform Instance\n"));
    EXPECT_EQ(system.files[kLocal + "setup.dat"], DatText());
}

TEST_F(InstanceWrite, NoFileAndNoCachingWritesNothing) {
    // With no product installed, no instance file and no caching, even a persistent variable
    // writes nothing and makes no folder.
    system.installed = InstalledAnswer::kNotInstalled;
    ASSERT_TRUE(run.Run(Head() + "Set Variable | P$ZOND$ZOND$TRUE | 1\n"));
    EXPECT_TRUE(system.files.empty());
    EXPECT_TRUE(system.folders_made.empty());
}

// A cached installation makes the per-machine cache folder and writes the whole file. The data
// folder goes in its short form from the fake's short_paths, and the platform is ia64 from the
// earlier Set 64 Bit Mode.
TEST_F(InstanceWrite, ACachedInstallationIsWrittenWholeWithTheShortDataFolder) {
    system.installed = InstalledAnswer::kNotInstalled;
    system.short_paths["C:\\setup\\data\\"] = "C:\\setup\\DATA~1\\";
    ASSERT_TRUE(run.Run(Head() +
                        "Define Component | Main | TRUE\nSet 64 Bit Mode | FALSE | TRUE | FALSE\n"
                        "Set Variable | P$ZOND$ZOND$TRUE | one\nTransform Instance\n"));
    EXPECT_EQ(system.folders_made.count(kCommon), 1u);
    EXPECT_EQ(system.files[kCommon + "setup.dat"],
              "ZOND-PREDEF-COMPONENT\r\nMain\r\n$\r\nTRUE\r\nTRUE\r\n$\r\n$\r\n$\r\n$\r\n"
              "C:\\Program Files\\Demo\\\r\nTRUE\r\nDemo\r\nC:\\setup\\DATA~1\\\r\n"
              "P\r\none\r\nZOND64WOW\r\nia64\r\n");
}

TEST_F(InstanceWrite, ADamagedFileIsWrittenWholeAndAFailedMoveKeepsTheOldOne) {
    const struct {
        const char* name;
        std::string old_text;
    } damaged[] = {
        {"four dollar lines", "Main\r\n$\r\nTRUE\r\n$\r\n$\r\n$\r\nD:\\\r\nFALSE\r\nM\r\n\r\n"},
        {"three value lines", "$\r\n$\r\n$\r\n$\r\n$\r\nD:\\\r\nFALSE\r\nM\r\n"},
        {"nothing", ""},
    };
    // Every damaged file is replaced by a whole new one. It ends with the long data folder, the P
    // pair and Win32, since neither the file nor the script sets a platform.
    for (const auto& c : damaged) {
        system.files[kLocal + "setup.dat"] = c.old_text;
        RunFixture fixture;
        fixture.session_steps = &instance;
        ASSERT_TRUE(fixture.Run(Head() + "Set Variable | P$ZOND$ZOND$TRUE | one\n"));
        const std::string written = system.files[kLocal + "setup.dat"];
        EXPECT_NE(written.find("\r\nC:\\setup\\data\\\r\nP\r\none\r\nZOND64WOW\r\nWin32\r\n"),
                  std::string::npos)
            << c.name << ": " << written;
    }

    system.files[kLocal + "setup.dat"] = DatText();
    // When the temporary file cannot replace the data file, the old file stays as it was, the
    // temporary one is removed and the failure is logged.
    system.moves_fail = true;
    ASSERT_TRUE(run.Run(Head() + "Set Variable | KEPT | changed\n"));
    EXPECT_EQ(system.files[kLocal + "setup.dat"], DatText());
    EXPECT_EQ(system.files.count(kLocal + "setup.dat.dat"), 0u) << "the temporary file goes";
    EXPECT_FALSE(system.log.empty());
}

// Each case first sets ia64 with "FALSE | TRUE | FALSE". Of the three flags, the last that is
// exactly "TRUE" picks Win32, ia64 or x64 in that order, and no TRUE flag leaves the mode
// unchanged. "$T$" is not expanded, though T is TRUE.
TEST(SetSixtyFourBitMode, TheLastTrueFlagWins) {
    const struct {
        const char* parameters;
        const char* mode;
    } cases[] = {
        {"TRUE | FALSE | TRUE", "x64"},
        {"TRUE | TRUE | FALSE", "ia64"},
        {"TRUE | FALSE | FALSE", "Win32"},
        {"FALSE | FALSE | FALSE", "ia64"},  // unchanged
        {"true | True | -1", "ia64"},       // each flag exactly "TRUE"
        {"$T$ | | ", "ia64"},               // not expanded
    };
    for (const auto& c : cases) {
        RunFixture fixture;
        ASSERT_TRUE(fixture.Run(std::string("Set Variable | T | TRUE\n"
                                            "Set 64 Bit Mode | FALSE | TRUE | FALSE\n") +
                                "Set 64 Bit Mode | " + c.parameters + "\n"));
        EXPECT_EQ(fixture.session.platform_mode, c.mode) << c.parameters;
    }
}

}  // namespace
