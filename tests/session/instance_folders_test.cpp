// The identity of a setup instance ("instance.dat", the codes it accepts, the resume value
// name) and the folders derived from it, over a system in memory.
#include <gtest/gtest.h>

#include <string>

#include "fake_instance_system.h"
#include "instance_folders.h"
#include "instance_identity.h"

namespace {

using instancetest::FakeInstanceSystem;

// A braced GUID used as the revision code, which also names the cache folder.
constexpr char kRevision[] = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";

// Only the exact braced form counts: hex letters in either case, dashes in place, nothing before
// or after.
TEST(InstanceIdentity, OnlyBracedGuidsAreCodes) {
    const struct {
        const char* text;
        bool guid;
    } cases[] = {
        {"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", true},
        {"{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}", true},
        {"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", false},     // no braces
        {"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F}", false},    // one digit short
        {"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}x", false},  // trailing text
        {"{0A1B2C3D_4E5F-6071-8293-A4B5C6D7E8F9}", false},   // not a dash
        {"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8G9}", false},   // not hexadecimal
        {"{..\\..\\x-4E5F-6071-8293-A4B5C6D7E8F9}", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsBracedGuid(c.text), c.guid) << c.text;
}

// The first three lines give product code, revision code and title, with CR LF or LF endings, and
// both codes must be braced GUIDs; two lines ending in a break are not enough, an empty third line
// with its own break is an empty title, and lines after the third are ignored.
TEST(InstanceIdentity, InstanceFileNeedsThreeLinesAndTwoGuids) {
    const std::string product = "{1A2B3C4D-0000-1111-2222-333344445555}";
    const struct {
        const char* name;
        std::string text;
        bool accepted;
        const char* title;
    } cases[] = {
        {"CR LF", product + "\r\n" + kRevision + "\r\nMy Title\r\n", true, "My Title"},
        {"LF, no last line end", product + "\n" + kRevision + "\nMy Title", true, "My Title"},
        {"empty title", product + "\r\n" + kRevision + "\r\n\r\n", true, ""},
        {"extra lines", product + "\r\n" + kRevision + "\r\nT\r\nmore\r\n", true, "T"},
        {"one line", product + "\r\n", false, ""},
        {"two lines", product + "\r\n" + kRevision + "\r\n", false, ""},
        {"relative revision", product + "\r\n..\\x\r\nT\r\n", false, ""},
        {"empty product", "\r\n" + std::string(kRevision) + "\r\nT\r\n", false, ""},
        {"empty file", "", false, ""},
    };
    for (const auto& c : cases) {
        const auto identity = ParseInstanceFile(c.text);
        ASSERT_EQ(identity.has_value(), c.accepted) << c.name;
        if (!identity) continue;
        EXPECT_EQ(identity->product_code, product) << c.name;
        EXPECT_EQ(identity->revision_code, kRevision) << c.name;
        EXPECT_EQ(identity->title, c.title) << c.name;
    }
}

TEST(InstanceIdentity, ResumeValueIsTheFirstEightDigitsOfAGuid) {
    // The eight hex digits after the opening brace; text without the brace gives no name.
    EXPECT_EQ(ResumeValueName("{1A2B3C4D-0000-1111-2222-333344445555}"), "1A2B3C4D");
    EXPECT_EQ(ResumeValueName("1A2B3C4D-0000"), std::nullopt);
    EXPECT_EQ(ResumeValueName(""), std::nullopt);
}

// On the NT family the root is the common folder for all users and otherwise the local per-user
// folder, then the roaming one, then Application Data beside the desktop folder; a missing common
// folder takes that last fallback. On the 9x family Common Files is used either way, and with no
// folder at all the root is empty.
TEST(InstanceFolders, ApplicationDataRootFollowsFamilyFlagAndMissingFolders) {
    const struct {
        const char* name;
        bool nt;
        bool all_users;
        std::vector<int> missing;
        const char* root;
    } cases[] = {
        {"all users", true, true, {}, "C:\\ProgramData\\"},
        {"per user", true, false, {}, "C:\\Users\\ann\\AppData\\Local\\"},
        {"no local folder", true, false, {kCsidlLocalAppData}, "C:\\Users\\ann\\AppData\\Roaming\\"},
        {"neither per-user folder",
         true,
         false,
         {kCsidlLocalAppData, kCsidlAppData},
         "C:\\Users\\ann\\Application Data\\"},
        {"no common folder", true, true, {kCsidlCommonAppData}, "C:\\Users\\ann\\Application Data\\"},
        {"9x, all users", false, true, {}, "C:\\Program Files\\Common Files\\"},
        {"9x, per user", false, false, {}, "C:\\Program Files\\Common Files\\"},
        {"nothing at all",
         true,
         false,
         {kCsidlLocalAppData, kCsidlAppData, kCsidlDesktop},
         ""},
    };
    for (const auto& c : cases) {
        FakeInstanceSystem system;
        system.nt_family = c.nt;
        for (int csidl : c.missing) system.folders.erase(csidl);
        EXPECT_EQ(ApplicationDataRoot(system, c.all_users), c.root) << c.name;
    }
}

// An administrator gets all users and a folder under Program Files; otherwise the target sits
// beside the Documents folder.
TEST(InstanceFolders, DefaultsFollowTheAdministratorAnswer) {
    FakeInstanceSystem system;
    EXPECT_TRUE(DefaultAllUsers(system));
    EXPECT_EQ(DefaultTargetFolder(system, "Demo"), "C:\\Program Files\\Demo\\");
    system.administrator = false;
    EXPECT_FALSE(DefaultAllUsers(system));
    EXPECT_EQ(DefaultTargetFolder(system, "Demo"), "C:\\Users\\ann\\Demo\\");
    system.nt_family = false;  // the 9x family: never all users, always program files
    EXPECT_FALSE(DefaultAllUsers(system));
    EXPECT_EQ(DefaultTargetFolder(system, "Demo"), "C:\\Program Files\\Demo\\");
}

// A code that is not a braced GUID, path-like text included, gives no cache folder and no instance
// data location.
TEST(InstanceFolders, CacheFolderOnlyForABracedGuid) {
    FakeInstanceSystem system;
    EXPECT_EQ(CacheFolder(system, true, kRevision), std::string("C:\\ProgramData\\") + kRevision + "\\");
    EXPECT_EQ(CacheFolder(system, false, kRevision),
              std::string("C:\\Users\\ann\\AppData\\Local\\") + kRevision + "\\");
    for (const char* code : {"", "..", "..\\x", "{}", "C:\\Windows"}) {
        EXPECT_EQ(CacheFolder(system, true, code), "") << code;
        EXPECT_TRUE(FindInstanceData(system, code, "setup").empty()) << code;
    }
}

// With no file present the common location is returned; once setup.dat exists in the per-user
// folder that folder wins, and the .dat, .par and .lan files share the base name.
TEST(InstanceFolders, InstanceDataPrefersThePerUserFile) {
    FakeInstanceSystem system;
    const std::string per_user = std::string("C:\\Users\\ann\\AppData\\Local\\") + kRevision + "\\";
    const std::string common = std::string("C:\\ProgramData\\") + kRevision + "\\";
    EXPECT_EQ(FindInstanceData(system, kRevision, "setup").DataFile(), common + "setup.dat");
    system.files[per_user + "setup.dat"] = "";
    const InstanceDataLocation location = FindInstanceData(system, kRevision, "setup");
    EXPECT_EQ(location.DataFile(), per_user + "setup.dat");
    EXPECT_EQ(location.PropertyFile(), per_user + "setup.par");
    EXPECT_EQ(location.LanguageFile(), per_user + "setup.lan");
}

}  // namespace
