// Apply Changes, Apply Patch, Is MSI Setup Installed and Transform Instance through the real
// runner on compiled listings, over the installer system in memory (runner fixture): the
// session's requests, the results, and the package cache with its registration, including what
// the cache refuses to delete.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runner_fixture.h"

namespace {

using runnertest::FakeInstaller;
using runnertest::kSupport;
using runnertest::RunFixture;
using runnertest::ScriptErrors;

// The product code goes into the listing header and names the ident-cache key; the revision code
// names the cache folder, so every cache path below is derived from kRevision.
constexpr char kProduct[] = "{7D1E5A20-3B4C-4D5E-8F60-718293A4B5C6}";
constexpr char kRevision[] = "{C0DE5A20-3B4C-4D5E-8F60-718293A4B5C6}";
// The per-user cache is the revision code's folder under the user's local data. The trailing
// backslash lets tests append file names directly, and the unmovable-cache test strips it to get
// the bare folder path.
const std::string kUserCache = std::string("C:\\Users\\u\\AppData\\Local\\") + kRevision + "\\";
// The cache used when ALLUSERS is TRUE, under the common program data folder.
const std::string kCommonCache = std::string("C:\\ProgramData\\") + kRevision + "\\";
// The prefix of the uninstall entries; an entry's key is this prefix plus the title, e.g.
// kUninstall + "Demo".
const std::string kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// Its default value holds the cache folder of the product, in the current-user hive for a per-user
// run and in the machine hive for all users.
const std::string kIdentCache =
    std::string("SOFTWARE\\Halvorne\\Corvelle\\Ident.Cache\\") + kProduct;
// Compared with ScriptErrors so that any script error is printed in full by the failure message.
const std::vector<std::string> kNoErrors;

// The listing header. The defaults give the normal instance; the refusal test passes an empty
// revision code or title, or one containing a parent step.
std::string Header(const std::string& revision = kRevision, const std::string& title = "Demo") {
    return std::string("@product-code ") + kProduct + "\n@revision-code " + revision + "\n@title " +
           title + "\n";
}

// A fixture whose setup folder C:\setup\ holds the program, its package and resources.
struct ApplyFixture : RunFixture {
    // Each setup file holds its own name as its content, so a cached copy can be told from a
    // planted one. The data folder becomes the session's data folder.
    ApplyFixture() {
        for (const char* name : {"setup.exe", "setup.msi", "setup.res", "qor.dll"}) {
            installer.files[std::string("C:\\setup\\") + name] = name;
        }
        installer.CreateFolderTree("C:\\setup\\data\\");
    }
    // The error check is non-fatal, so the caller's ASSERT on the returned run result still
    // decides whether the test goes on.
    bool Apply(const std::string& header, const std::string& statements) {
        const bool ran = Run(header + statements);
        EXPECT_EQ(ScriptErrors(*this), kNoErrors);
        return ran;
    }
    // Tests treat an empty string as "no such value", e.g. after a removal.
    std::string Registry(RegistryHive hive, const std::string& key, const std::string& value) {
        return installer.ReadRegistryText(hive, key, value);
    }
};

// The last two Apply Changes arguments select the action: "TRUE | FALSE" installs, "FALSE | TRUE"
// removes, and "FALSE | FALSE" advertises, as the tests below use them.
TEST(ApplyChanges, AnInstallationIsCachedAndRegistered) {
    ApplyFixture f;
    ASSERT_TRUE(f.Apply(Header(),
                        "Set Variable | ALLUSERS | FALSE\n"
                        "Set Variable | TARGETDIR | C:\\Apps\\Demo\\\n"
                        "Apply Changes | Progress | RESULT | TRUE | FALSE\n"));
    EXPECT_EQ(f.Value("RESULT"), "COMPLETE");
    ASSERT_EQ(f.installer.sessions.size(), 1u);
    const SessionRequest& request = f.installer.sessions[0].request;
    EXPECT_FALSE(request.patch);
    EXPECT_EQ(request.package, runnertest::kPackage);
    EXPECT_TRUE(request.install);
    EXPECT_FALSE(request.advertise);
    EXPECT_EQ(request.data_folder, "C:\\setup\\data\\");
    EXPECT_EQ(request.working_folder, kSupport);
    // Only the presence of the MSINTEMP property is required; its value is not checked.
    const auto& table = f.installer.sessions[0].property_table;
    EXPECT_NE(std::find_if(table.begin(), table.end(),
                           [](const auto& pair) { return pair.first == "MSINTEMP"; }),
              table.end());

    // The four planted setup files are copied; setup.dat, setup.par and instance.dat are written
    // into the cache.
    for (const char* name : {"setup.exe", "setup.msi", "setup.res", "qor.dll", "setup.dat",
                             "setup.par", "instance.dat"}) {
        EXPECT_TRUE(f.installer.FileExists(kUserCache + name)) << name;
    }
    // A language file appears only when LANGUAGE is set (see the language test), and the
    // product-code marker only with media layout 2.
    EXPECT_FALSE(f.installer.FileExists(kUserCache + "setup.bmp")) << "no splash picture to copy";
    EXPECT_FALSE(f.installer.FileExists(kUserCache + "setup.lan"));
    EXPECT_FALSE(f.installer.FileExists(kUserCache + kProduct)) << "layout 2 only";
    // instance.dat holds three CRLF-ended lines: product code, revision code, title.
    EXPECT_EQ(f.installer.files[kUserCache + "instance.dat"],
              std::string(kProduct) + "\r\n" + kRevision + "\r\nDemo\r\n");
    EXPECT_NE(f.installer.files[kUserCache + "setup.dat"].find("\r\nSHORT~1\\\r\n"),
              std::string::npos)
        << "the data folder's short form";
    // The uninstall command quotes the cached program's path, because it may contain blanks.
    // InstallLocation is taken from TARGETDIR.
    EXPECT_EQ(f.Registry(RegistryHive::kCurrentUser, kUninstall + "Demo", "UninstallString"),
              "\"" + kUserCache + "setup.exe\" REMOVE=TRUE MODIFY=FALSE");
    EXPECT_EQ(f.Registry(RegistryHive::kCurrentUser, kUninstall + "Demo", "InstallLocation"),
              "C:\\Apps\\Demo\\");
    // The ident-cache entry goes to the current-user hive because ALLUSERS is FALSE.
    EXPECT_EQ(f.Registry(RegistryHive::kCurrentUser, kIdentCache, ""), kUserCache);
    EXPECT_TRUE(f.session.cached_in_run);
    EXPECT_FALSE(f.session.removed_in_run);
}

// With ALLUSERS TRUE the ident-cache entry is in the machine hive and the cache is in common data.
// Layout 2 also writes the product-code marker file and asks the steps to make media block 1
// present before the session.
TEST(ApplyChanges, ForAllUsersTheEntryGoesToTheMachineAndTheCacheToCommonData) {
    ApplyFixture f;
    ASSERT_TRUE(f.Apply(Header() + "@media-layout 2\n",
                        "Set Variable | ALLUSERS | TRUE\n"
                        "Apply Changes | Progress | RESULT | TRUE | FALSE\n"));
    EXPECT_EQ(f.Registry(RegistryHive::kLocalMachine, kIdentCache, ""), kCommonCache);
    EXPECT_TRUE(f.installer.FileExists(kCommonCache + kProduct)) << "the layout-2 marker";
    EXPECT_NE(std::find(f.steps.calls.begin(), f.steps.calls.end(), "EnsureMedia 1 OFFLINE\\"),
              f.steps.calls.end());
}

// Pointing program_path into the cache makes the run start from the cache itself. Every recorded
// copy must differ in source and target, and the cached setup.exe keeps its "cached " content.
TEST(ApplyChanges, ARunFromTheCacheCopiesNothingOntoItself) {
    ApplyFixture f;
    f.installer.program_path = kUserCache + "setup.exe";
    for (const char* name : {"setup.exe", "setup.msi", "setup.res", "qor.dll"}) {
        f.installer.files[kUserCache + name] = std::string("cached ") + name;
    }
    ASSERT_TRUE(f.Apply(Header(),
                        "Set Variable | ALLUSERS | FALSE\n"
                        "Apply Changes | Progress | RESULT | TRUE | FALSE\n"));
    EXPECT_EQ(f.Value("RESULT"), "COMPLETE");
    for (const auto& [source, target] : f.installer.copies) {
        EXPECT_NE(source, target) << "copied onto itself";
    }
    EXPECT_EQ(f.installer.files[kUserCache + "setup.exe"], "cached setup.exe");
}

// A cache folder with the files of an installation.
void PlantCache(FakeInstaller& installer, const std::string& cache) {
    installer.CreateFolderTree(cache + "sub\\");
    for (const char* name : {"setup.exe", "setup.msi", "qor.dll", "setup.dat", "sub\\x.txt"}) {
        installer.files[cache + name] = name;
    }
    installer.WriteRegistryText(RegistryHive::kCurrentUser, kUninstall + "Demo", "DisplayName",
                                "Demo");
    installer.WriteRegistryText(RegistryHive::kLocalMachine, kIdentCache, "", cache);
    installer.WriteRegistryText(RegistryHive::kCurrentUser, kUninstall + "Other", "DisplayName",
                                "Other");
}

// A per-user removal ("FALSE | TRUE") with the first argument left empty.
const char kRemove[] = "Set Variable | ALLUSERS | FALSE\nApply Changes | | RESULT | FALSE | TRUE\n";

TEST(ApplyChanges, ARemovalDeletesTheCacheAndTheKeysOfBothHives) {
    ApplyFixture f;
    PlantCache(f.installer, kUserCache);
    ASSERT_TRUE(f.Apply(Header(), kRemove));
    EXPECT_EQ(f.Value("RESULT"), "COMPLETE");
    EXPECT_FALSE(f.installer.sessions.at(0).request.install);
    EXPECT_FALSE(f.installer.AnythingBelow(kUserCache));
    EXPECT_FALSE(f.installer.FolderExists(kUserCache));
    // Nothing is busy, so every file goes at once and nothing waits for a restart.
    EXPECT_TRUE(f.installer.restart_deletions.empty());
    // Both hives are checked for both keys, although PlantCache put each key in one hive only.
    for (RegistryHive hive : {RegistryHive::kLocalMachine, RegistryHive::kCurrentUser}) {
        EXPECT_EQ(f.Registry(hive, kUninstall + "Demo", "DisplayName"), "");
        EXPECT_EQ(f.Registry(hive, kIdentCache, ""), "");
    }
    EXPECT_EQ(f.Registry(RegistryHive::kCurrentUser, kUninstall + "Other", "DisplayName"), "Other");
    EXPECT_TRUE(f.session.removed_in_run);
}

// setup.exe is busy, so the cache cannot be deleted. "~0" already exists, so the cache is renamed
// to "~1". The free setup.msi is deleted, while the busy setup.exe stays. The restart list names
// the files first and the folder last, so the folder is empty by the time it is removed.
TEST(ApplyChanges, ACacheHeldByTheRunningProgramMovesToTheNextFreeNumber) {
    ApplyFixture f;
    PlantCache(f.installer, kUserCache);
    f.installer.busy.insert(kUserCache + "setup.exe");
    f.installer.CreateFolderTree("C:\\Users\\u\\AppData\\Local\\~0\\");
    ASSERT_TRUE(f.Apply(Header(), kRemove));
    const std::string moved = "C:\\Users\\u\\AppData\\Local\\~1";
    EXPECT_FALSE(f.installer.FolderExists(kUserCache));
    EXPECT_TRUE(f.installer.FileExists(moved + "\\setup.exe"));
    EXPECT_FALSE(f.installer.FileExists(moved + "\\setup.msi"));
    EXPECT_EQ(f.installer.restart_deletions,
              (std::vector<std::string>{moved + "\\setup.exe", moved + "\\qor.dll", moved}));
}

// When the folder cannot be moved, the restart deletions stay at the original place. Only the busy
// setup.exe is listed, followed by the folder without its trailing backslash.
TEST(ApplyChanges, ACacheThatCannotMoveIsDeletedAtRestartWhereItIs) {
    ApplyFixture f;
    PlantCache(f.installer, kUserCache);
    f.installer.busy.insert(kUserCache + "setup.exe");
    f.installer.unmovable.insert(kUserCache);
    ASSERT_TRUE(f.Apply(Header(), kRemove));
    EXPECT_EQ(f.installer.restart_deletions,
              (std::vector<std::string>{kUserCache + "setup.exe",
                                        kUserCache.substr(0, kUserCache.size() - 1)}));
}

// An advertisement leaves the cache in place, marks it with an "__ad" folder and removes the
// uninstall entry. A later install run on a marked cache removes the marker again.
TEST(ApplyChanges, AnAdvertisementMarksTheCacheAndDropsTheEntry) {
    ApplyFixture f;
    PlantCache(f.installer, kUserCache);
    ASSERT_TRUE(f.Apply(Header(),
                        "Set Variable | ALLUSERS | FALSE\n"
                        "Apply Changes | | RESULT | FALSE | FALSE\n"));
    EXPECT_TRUE(f.installer.sessions.at(0).request.advertise);
    EXPECT_TRUE(f.installer.FolderExists(kUserCache + "__ad"));
    EXPECT_EQ(f.Registry(RegistryHive::kCurrentUser, kUninstall + "Demo", "DisplayName"), "");
    EXPECT_TRUE(f.installer.FileExists(kUserCache + "setup.exe")) << "the cache stays";

    ApplyFixture again;
    again.installer.CreateFolderTree(kUserCache + "__ad\\");
    ASSERT_TRUE(again.Apply(Header(),
                            "Set Variable | ALLUSERS | FALSE\n"
                            "Apply Changes | | RESULT | TRUE | FALSE\n"));
    EXPECT_FALSE(again.installer.FolderExists(kUserCache + "__ad"));
}

// Each bad header is run both as a removal and as an install. With an empty title, kUninstall +
// title equals kUninstall itself; with an empty revision code, the cache path would be the local
// data folder. Neither may lead to touching other.txt, the "Other" entry, or values on the
// Uninstall key. The run still succeeds and logs a line.
TEST(ApplyChanges, NamesThatWouldReachOutsideTheInstanceAreRefused) {
    const struct {
        const char* what;
        std::string revision;
        std::string title;
    } cases[] = {
        {"empty revision code", "", "Demo"},
        {"revision code with a parent step", "..\\x", "Demo"},
        {"empty title", kRevision, ""},
        {"title with a parent step", kRevision, "..\\x"},
    };
    for (const auto& c : cases) {
        for (const char* action : {"FALSE | TRUE", "TRUE | FALSE"}) {
            ApplyFixture f;
            PlantCache(f.installer, kUserCache);
            f.installer.files["C:\\Users\\u\\AppData\\Local\\other.txt"] = "keep";
            ASSERT_TRUE(
                f.Apply(Header(c.revision, c.title), std::string("Set Variable | ALLUSERS | FALSE\n"
                                                                 "Apply Changes | | RESULT | ") +
                                                         action + "\n"));
            EXPECT_TRUE(f.installer.FileExists("C:\\Users\\u\\AppData\\Local\\other.txt"))
                << c.what << ", " << action;
            EXPECT_EQ(f.Registry(RegistryHive::kCurrentUser, kUninstall + "Other", "DisplayName"),
                      "Other")
                << c.what << ", " << action;
            // A deleted key passes if it lies outside Uninstall or is exactly the Demo entry.
            for (const auto& [hive, key] : f.installer.deleted_keys) {
                EXPECT_TRUE(key.find(kUninstall) != 0 || key == kUninstall + "Demo")
                    << c.what << ": deleted " << key;
            }
            // The registry map is keyed by (hive, key path) pairs; no value may sit on the
            // Uninstall key itself.
            for (const auto& [key, values] : f.installer.registry) {
                EXPECT_NE(key.second, kUninstall) << c.what << ": written into the Uninstall key";
            }
            EXPECT_FALSE(f.installer.log.empty()) << c.what << ": a log line";
        }
    }
}

// Session answers map to results: -1 gives ERROR, with the session's message copied into
// LASTERROR; 0 gives CANCEL; 1 gives COMPLETE; 2 gives REBOOT and sets REBOOTCOMPUTER to TRUE.
// Only answers 1 and 2 leave a cache behind.
TEST(ApplyChanges, TheSessionsAnswersBecomeTheResultWords) {
    const struct {
        SessionOutcome outcome;
        const char* result;
        const char* last_error;
        const char* reboot;
        bool cached;
    } cases[] = {
        {{-1, "This installation package could not be opened", ""},
         "ERROR",
         "This installation package could not be opened",
         "FALSE",
         false},
        {{0, "", ""}, "CANCEL", "", "FALSE", false},
        {{1, "", ""}, "COMPLETE", "", "FALSE", true},
        {{2, "", ""}, "REBOOT", "", "TRUE", true},
    };
    for (const auto& c : cases) {
        ApplyFixture f;
        // The lambda captures c by reference; this holds because f is destroyed at the end of the
        // same iteration.
        f.installer.session_answer = [&](const SessionRequest&) { return c.outcome; };
        ASSERT_TRUE(f.Apply(Header(),
                            "Set Variable | ALLUSERS | FALSE\n"
                            "Apply Changes | | $OUT$ | TRUE | FALSE\n"));
        // The "<undefined>" fallback separates an unset variable from an empty one, so LASTERROR
        // and REBOOTCOMPUTER must be set even when they are empty or FALSE. The result argument
        // written as $OUT$ ends up in the variable OUT.
        EXPECT_EQ(f.Value("OUT").value_or("<undefined>"), c.result);
        EXPECT_EQ(f.Value("LASTERROR").value_or("<undefined>"), c.last_error) << c.result;
        EXPECT_EQ(f.Value("REBOOTCOMPUTER").value_or("<undefined>"), c.reboot) << c.result;
        EXPECT_EQ(f.installer.FileExists(kUserCache + "setup.exe"), c.cached) << c.result;
    }
}

// In maintenance, an install first looks for the original sources before any session starts.
const char kMaintenanceInstall[] =
    "Set Variable | MAINTENANCE | TRUE\nApply Changes | | RESULT | TRUE | FALSE\n";
const std::string kSourcesNotFound =
    "Original setup sources required to complete operation, sources not found";

// Silent mode cannot ask the user, so the statement ends with CANCEL and the sources message,
// without a prompt or a session.
TEST(ApplyChanges, MissingSourcesInASilentMaintenanceEndTheStatement) {
    ApplyFixture f;
    f.facts.silent = "TRUE";
    ASSERT_TRUE(f.Apply(Header(), kMaintenanceInstall));
    EXPECT_EQ(f.Value("RESULT"), "CANCEL");
    EXPECT_EQ(f.Value("LASTERROR"), kSourcesNotFound);
    EXPECT_TRUE(f.installer.sessions.empty());
    EXPECT_TRUE(f.platform.browse_prompts.empty());
}

TEST(ApplyChanges, TheUserPointsAtTheSourcesUntilTheMarkerIsThere) {
    ApplyFixture f;
    f.installer.files[std::string("D:\\media\\data\\") + kProduct] = "";
    f.platform.browse_answers = {std::string("D:\\elsewhere"), std::string("D:\\media")};
    ASSERT_TRUE(f.Apply(Header(), kMaintenanceInstall));
    EXPECT_EQ(f.platform.browse_prompts.size(), 2u);
    EXPECT_EQ(f.platform.browse_prompts.at(0),
              "Please locate your original setup sources to continue operation");
    ASSERT_EQ(f.installer.sessions.size(), 1u);
    EXPECT_EQ(f.installer.sessions[0].request.data_folder, "D:\\media\\data\\");
    EXPECT_EQ(f.Value("RESULT"), "COMPLETE");

    // With no browse answer left, the first prompt yields CANCEL.
    ApplyFixture cancelled;
    ASSERT_TRUE(cancelled.Apply(Header(), kMaintenanceInstall));
    EXPECT_EQ(cancelled.Value("RESULT"), "CANCEL");
    EXPECT_EQ(cancelled.platform.browse_prompts.size(), 1u);

    ApplyFixture first_installation;  // no search outside maintenance
    ASSERT_TRUE(first_installation.Apply(Header(), "Apply Changes | | RESULT | TRUE | FALSE\n"));
    EXPECT_TRUE(first_installation.platform.browse_prompts.empty());
    EXPECT_EQ(first_installation.Value("RESULT"), "COMPLETE");
}

// Run is called directly instead of Apply because a script error is expected here. A media failure
// stops the whole run: there is no session, the later Set Variable never runs, and the failure
// text is shown as the only message.
TEST(ApplyChanges, MediaThatCannotBeMadePresentEndsTheRun) {
    ApplyFixture f;
    f.steps.media_failure = "The media block OFFLINE cannot be found";
    ASSERT_TRUE(f.Run(Header() + "@media-layout 2\nApply Changes | | RESULT | TRUE | FALSE\n"
                                 "Set Variable | AFTER | ran\n"));
    EXPECT_TRUE(f.installer.sessions.empty());
    EXPECT_EQ(f.Value("AFTER"), std::nullopt);
    ASSERT_EQ(f.platform.messages.size(), 1u);
    EXPECT_EQ(f.platform.messages[0].text, "The media block OFFLINE cannot be found");
}

const std::string kMap = kSupport + "translations.Map";
const std::string kGerman = kSupport + "translations.German";

// The test runs once with LANGUAGE set and once without. The replaced Create Shortcut branch adds
// one shortcut translation row. With a language, ProductLanguage 1031 enters the property table,
// the package gets one update of two rows, and setup.lan holds the language name. Without one, the
// package and the cache stay untouched.
TEST(ApplyChanges, ALanguageSetsProductLanguageAndWritesTheTranslatedNames) {
    for (const bool language : {true, false}) {
        ApplyFixture f;
        f.translation_files.files = {
            {kMap, "dialog\n"}, {kGerman, "Hallo\n"}, {kSupport + "Demo.mtx", "{K}\n"}};
        f.branches.Set("Create Shortcut", [](RunContext& run, const Statement&) {
            run.session.installer_translations.shortcuts.push_back(
                {"P0000ABCD_1", "Deinst~1|Deinstallieren 'x'", "Entfernt"});
            return BranchOutcome::kContinue;
        });
        ASSERT_TRUE(
            f.Apply(Header(), std::string(language ? "Set Variable | LANGUAGE | German\n" : "") +
                                  "Create Shortcut\n"
                                  "Apply Changes | | RESULT | TRUE | FALSE\n"));
        ASSERT_EQ(f.installer.sessions.size(), 1u);
        const auto& table = f.installer.sessions[0].property_table;
        const bool has_language = std::find(table.begin(), table.end(),
                                            std::pair<std::string, std::string>(
                                                "ProductLanguage", "1031")) != table.end();
        EXPECT_EQ(has_language, language);
        if (!language) {
            EXPECT_TRUE(f.installer.row_updates.empty()) << "the package is not touched";
            EXPECT_FALSE(f.installer.FileExists(kUserCache + "setup.lan"));
            continue;
        }
        ASSERT_EQ(f.installer.row_updates.size(), 1u);
        EXPECT_EQ(f.installer.row_updates[0].first, runnertest::kPackage);
        ASSERT_EQ(f.installer.row_updates[0].second.size(), 2u);
        // The updated row puts the translated name first and the key second; the third field of
        // the added row, "Entfernt", is not among these values.
        EXPECT_EQ(f.installer.row_updates[0].second[0].values,
                  (std::vector<std::string>{"Deinst~1|Deinstallieren 'x'", "P0000ABCD_1"}));
        EXPECT_EQ(f.installer.files[kUserCache + "setup.lan"], "German\r\n");
    }
}

// The data folder holds the product-code marker, so the sources are found without a prompt. The
// patch package is setup.msp in the support folder, and a patch creates no cache.
TEST(ApplyPatch, ThePatchBesideThePackageWithTheDataFolderAsSource) {
    ApplyFixture f;
    f.installer.files[std::string("C:\\setup\\data\\") + kProduct] = "";
    ASSERT_TRUE(f.Apply(Header(), "Apply Patch | RESULT\n"));
    ASSERT_EQ(f.installer.sessions.size(), 1u);
    const SessionRequest& request = f.installer.sessions[0].request;
    EXPECT_TRUE(request.patch);
    EXPECT_EQ(request.package, "C:\\support\\setup.msp");
    EXPECT_EQ(request.data_folder, "C:\\setup\\data\\");
    EXPECT_EQ(f.Value("RESULT"), "COMPLETE");
    EXPECT_FALSE(f.installer.FileExists(kUserCache + "setup.exe")) << "a patch caches nothing";

    // Even outside maintenance, a silent patch without the marker ends with CANCEL and no session.
    ApplyFixture missing;  // a patch always looks for missing sources
    missing.facts.silent = "TRUE";
    ASSERT_TRUE(missing.Apply(Header(), "Apply Patch | RESULT\n"));
    EXPECT_EQ(missing.Value("RESULT"), "CANCEL");
    EXPECT_TRUE(missing.installer.sessions.empty());
}

// $P$ expands to the installed product code. Result names are stored in upper case ("yes" becomes
// YES), and $NO$ ends up in NO. A code that is not in installed_products gives FALSE.
TEST(IsMsiSetupInstalled, AnswersForTheNormalisedCode) {
    ApplyFixture f;
    f.installer.installed_products.insert(kProduct);
    ASSERT_TRUE(f.Apply(Header(), std::string("Set Variable | P | ") + kProduct +
                                      "\nIs MSI Setup Installed | $P$ | yes\n"
                                      "Is MSI Setup Installed | {00000000-0000-0000-0000-"
                                      "000000000000} | $NO$\n"));
    EXPECT_EQ(f.Value("YES"), "TRUE");
    EXPECT_EQ(f.Value("NO"), "FALSE");
}

// With NEWINSTANCE TRUE, Transform Instance replaces both codes with the fake's new codes and runs
// Bootstrap a second time. The session is marked as a new instance, and the cache is named by the
// new revision code.
TEST(TransformInstance, ANewInstanceGetsNewCodesAndBootstrapsAgain) {
    ApplyFixture f;
    ASSERT_TRUE(f.Apply(Header(),
                        "Set Variable | NEWINSTANCE | TRUE\nTransform Instance\n"
                        "Apply Changes | | RESULT | TRUE | FALSE\n"));
    EXPECT_EQ(f.script.ProductCode, "{11111111-1111-1111-1111-111111111111}");
    EXPECT_EQ(f.script.RevisionCode, "{22222222-2222-2222-2222-222222222222}");
    EXPECT_EQ(std::count(f.steps.calls.begin(), f.steps.calls.end(), "Bootstrap"), 2);
    ASSERT_EQ(f.installer.sessions.size(), 1u);
    EXPECT_TRUE(f.installer.sessions[0].new_instance);
    EXPECT_TRUE(f.installer.FileExists(
        "C:\\Users\\u\\AppData\\Local\\{22222222-2222-2222-2222-222222222222}\\setup.exe"));

    // The codes stay and Bootstrap runs once in two cases: when NEWINSTANCE is FALSE, and when
    // NEWINSTANCE is TRUE but a setup.msp lies in the support folder.
    for (const char* situation : {"not new", "patch beside"}) {
        ApplyFixture unchanged;
        const bool patch = std::string(situation) == "patch beside";
        if (patch) unchanged.installer.files["C:\\support\\setup.msp"] = "";
        ASSERT_TRUE(unchanged.Apply(Header(), std::string("Set Variable | NEWINSTANCE | ") +
                                                  (patch ? "TRUE" : "FALSE") +
                                                  "\nTransform Instance\n"));
        EXPECT_EQ(unchanged.script.ProductCode, kProduct) << situation;
        EXPECT_EQ(
            std::count(unchanged.steps.calls.begin(), unchanged.steps.calls.end(), "Bootstrap"), 1)
            << situation;
    }
}

}  // namespace
