// The setup instance's Windows operations under Wine: shell folders by CSIDL number, the seams
// of the administrator and family answers, the product queries over a failing msi.dll, registry
// values and the replacement of a file.
#include <windows.h>
// After <windows.h>, which it needs.
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fake_msi.h"
#include "instance_folders.h"
#include "instance_system_windows.h"
#include "shell_folders.h"

namespace {

// Comparisons below ignore letter case by lower-casing both sides.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Reference value taken straight from the shell, with the trailing backslash that FolderOfCsidl is
// expected to add; empty when the call fails.
std::string ShellFolder(int csidl) {
    char path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, 0, path))) return {};
    return std::string(path) + "\\";
}

// The answers Wine cannot give: a user without administrator rights.
class NonAdministrator : public WindowsInstanceSystem {
  public:
    using WindowsInstanceSystem::WindowsInstanceSystem;
    // Always answers no, so the per-user branches can be reached.
    bool IsAdministrator() override { return false; }
};

// Each folder must match the shell's answer ignoring case and end in a backslash; an unknown CSIDL
// gives an empty string.
TEST(ShellFolders, CsidlFoldersEndWithABackslash) {
    for (const int csidl : {kCsidlCommonAppData, kCsidlLocalAppData, kCsidlAppData,
                            kCsidlPersonal, kCsidlProgramFiles, kCsidlProgramFilesCommon}) {
        const std::string folder = FolderOfCsidl(csidl);
        EXPECT_EQ(Lower(folder), Lower(ShellFolder(csidl))) << csidl;
        EXPECT_EQ(folder.back(), '\\') << csidl;
    }
    EXPECT_EQ(FolderOfCsidl(0xff), "");  // no such folder
}

// Under Wine the administrator answer is yes, so the common application data folder is the root;
// the subclass then reaches the per-user cache folder and the target folder beside Documents.
TEST(WindowsInstanceSystem, SeamsReachThePerUserBranches) {
    WindowsInstanceSystem wine;
    EXPECT_TRUE(wine.IsNtFamily());
    EXPECT_TRUE(DefaultAllUsers(wine));  // IsUserAnAdmin always answers yes under Wine
    EXPECT_EQ(Lower(ApplicationDataRoot(wine, true)), Lower(ShellFolder(kCsidlCommonAppData)));

    NonAdministrator user;
    EXPECT_FALSE(DefaultAllUsers(user));
    const std::string revision = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
    EXPECT_EQ(Lower(CacheFolder(user, DefaultAllUsers(user), revision)),
              Lower(ShellFolder(kCsidlLocalAppData) + revision + "\\"));
    EXPECT_EQ(Lower(DefaultTargetFolder(user, "Demo")),
              Lower(ParentFolder(ShellFolder(kCsidlPersonal)) + "Demo\\"));
}

// With FakeMsi reporting the installer library missing, both product queries answer kQueryFailed.
TEST(WindowsInstanceSystem, AMissingInstallerIsAFailedQuery) {
    FakeMsi fake;
    fake.library_missing = true;
    MsiBinding msi(fake);
    WindowsInstanceSystem system(msi);
    EXPECT_EQ(system.QueryInstalled("{00000000-1111-2222-3333-444444444444}"),
              InstalledAnswer::kQueryFailed);
    EXPECT_EQ(system.ComparePackage("{00000000-1111-2222-3333-444444444444}", "x"),
              PackageAnswer::kQueryFailed);
}

// Only string values are returned as text: a DWORD value, a missing value and a missing key all
// give an empty string.
TEST(WindowsInstanceSystem, RegistryValuesAreReadAndDeleted) {
    const std::string key = "Software\\QorInstanceSystemTest";
    HKEY created = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &created, nullptr),
              ERROR_SUCCESS);
    const char text[] = "\"C:\\Cache\\setup.exe\" REMOVE=TRUE";
    // sizeof text counts the terminating zero along with the characters.
    RegSetValueExA(created, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    const DWORD number = 7;
    RegSetValueExA(created, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                   sizeof number);
    RegCloseKey(created);

    WindowsInstanceSystem system;
    EXPECT_EQ(system.ReadRegistryText(RegistryHive::kCurrentUser, key, "Text"), text);
    EXPECT_EQ(system.ReadRegistryText(RegistryHive::kCurrentUser, key, "Number"), "");
    EXPECT_EQ(system.ReadRegistryText(RegistryHive::kCurrentUser, key, "Missing"), "");
    EXPECT_EQ(system.ReadRegistryText(RegistryHive::kCurrentUser, key + "\\Missing", "Text"), "");
    // Deleting a value that is already gone, or one under a missing key, raises no error.
    system.DeleteRegistryValue(RegistryHive::kCurrentUser, key, "Text");
    system.DeleteRegistryValue(RegistryHive::kCurrentUser, key, "Text");  // ignored
    system.DeleteRegistryValue(RegistryHive::kCurrentUser, key + "\\Missing", "Text");
    EXPECT_EQ(system.ReadRegistryText(RegistryHive::kCurrentUser, key, "Text"), "");
    // Removes the test key so later runs start without it.
    RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
}

// A move onto an existing file replaces it and removes the source; a move from a missing file
// fails and leaves the target as it was.
TEST(WindowsInstanceSystem, MovingOverAFileReplacesItOrLeavesIt) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "qor-instance-system-test\\";
    WindowsInstanceSystem system;
    ASSERT_TRUE(system.CreateFolderTree(folder));
    const std::string target = folder + "setup.dat";
    ASSERT_TRUE(system.WriteNewFile(target, "old"));
    ASSERT_TRUE(system.WriteNewFile(target + ".dat", "new"));
    EXPECT_TRUE(system.MoveFileOver(target + ".dat", target));
    EXPECT_EQ(system.ReadFile(target), "new");
    EXPECT_FALSE(system.FileExists(target + ".dat"));

    EXPECT_FALSE(system.MoveFileOver(folder + "missing.dat", target));
    EXPECT_EQ(system.ReadFile(target), "new");
    // ShortPath gives nothing for a file that does not exist and a value for one that does.
    EXPECT_EQ(system.ShortPath(folder + "missing.dat"), std::nullopt);
    EXPECT_TRUE(system.ShortPath(target).has_value());
    system.RemoveFile(target);
    EXPECT_FALSE(system.FileExists(target));
    // Removes the test folder, which is empty once the file is gone.
    RemoveDirectoryA(folder.c_str());
}

}  // namespace
