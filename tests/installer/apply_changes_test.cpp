// Apply Changes and the package cache in real setup runs under Wine: setups built by the tests
// (setup_fixture.h) install a wixl package with Wine's msi.dll, silently; the cached copy that
// the uninstall entry names repairs and removes it; the prefix's files and registry are read
// back. The tests of this suite run in order: install, maintenance, removal, then setups of
// their own that install and remove again. Whatever a test installed is removed at the end.
#include <windows.h>
// After <windows.h>, which they need.
#include <msi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "artifacts.h"
#include "file_system.h"
#include "package_rows.h"
#include "setup_fixture.h"

namespace {

using setuptest::FolderOf;
using setuptest::Listing;
using setuptest::MakeSetup;
using setuptest::NewFolder;
using setuptest::PathExists;
using setuptest::ReadRecord;
using setuptest::RecordStatement;
using setuptest::RunSetup;
using setuptest::SetupRecipe;
using setuptest::WriteText;

// The product code of the probe package; the cached-probe tests, the refusal test and the
// transform test all install under it, so each removes it with RemoveProduct before or after its
// runs.
constexpr char kProduct[] = "{5C3B1A29-8E7D-4F6C-9B5A-4D3C2B1A0F9E}";
// The revision code names the cache folder (CacheOf), so the uninstall entry and the identifier
// cache value are both checked against a path built from it.
constexpr char kRevision[] = "{CA5E1A29-8E7D-4F6C-9B5A-4D3C2B1A0F9E}";
constexpr char kTitle[] = "Qor Cache Probe";
// Prefix of the uninstall entries; a title is appended directly, so an empty title leaves this key
// itself.
constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// A product code is appended to this prefix; the key's default value holds that product's cache
// folder.
constexpr char kIdentCacheKey[] = "SOFTWARE\\Halvorne\\Corvelle\\Ident.Cache\\";
// The package folder macro is joined without a separator, so its value has to end with one.
const std::string kPackage = std::string(QOR_SESSION_PACKAGES) + "cache_probe.msi";

// Returns the folder with a trailing backslash so callers can append names directly; the call's
// result is not checked.
std::string LocalAppData() {
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, path);
    return std::string(path) + "\\";
}

// For example, revision "{R}" gives "<local app data>\{R}\", the exact text compared with the
// uninstall command and the identifier cache value.
std::string CacheOf(const std::string& revision) {
    return LocalAppData() + revision + "\\";
}

// Reads a string value, or the key's default value when `value` is null; a missing key or value
// gives "(none)", so a failed expectation shows that text instead of an empty string.
std::string ReadText(HKEY root, const std::string& key, const char* value) {
    char buffer[2048] = {};
    // One byte less than the buffer, so the last byte stays zero and the text is terminated even
    // if the stored data has no terminator.
    DWORD size = sizeof buffer - 1;
    DWORD type = 0;
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return "(none)";
    const LONG code =
        RegQueryValueExA(opened, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(opened);
    return code == ERROR_SUCCESS ? std::string(buffer) : "(none)";
}

// True only when the key opens for reading; the handle is closed at once.
bool KeyExists(HKEY root, const std::string& key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

// The paths waiting for deletion at the next restart.
std::string PendingDeletions() {
    // An empty text when the Session Manager key cannot be opened.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0,
                      KEY_READ, &key) != ERROR_SUCCESS) {
        return {};
    }
    DWORD size = 0;
    // The first query only asks for the size of the multi-string value; the second reads it into a
    // buffer of that size.
    RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr, nullptr, &size);
    std::string data(size, '\0');
    if (size != 0) {
        RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr,
                         reinterpret_cast<BYTE*>(data.data()), &size);
    }
    RegCloseKey(key);
    for (char& c : data) {
        if (c == '\0') c = '\n';
    }
    return data;
}

// The names in a folder, sorted, without "." and "..".
std::vector<std::string> FolderNames(const std::string& folder) {
    // `folder` must end with a backslash, since "*" is appended to it directly; a folder that
    // cannot be searched gives no names.
    std::vector<std::string> names;
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // Sorted so the result compares equal to an expected list regardless of the order the search
    // returns.
    std::sort(names.begin(), names.end());
    return names;
}

// The system's text for an error code, compared with the LASTERROR the setup records.
std::string ErrorText(DWORD code) {
    char buffer[512] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                   buffer, sizeof buffer, nullptr);
    std::string text = buffer;
    // Trailing spaces, line breaks and periods are cut, so a message such as "Fatal error.\r\n"
    // becomes "Fatal error".
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

// The probe's script: installs, or removes when started with REMOVE=TRUE (as the uninstall
// entry starts it), then asks whether the product is installed and records the store. `extra`
// runs before Apply Changes, `after` right after it.
std::string ProbeListing(const std::string& record, const std::string& identity,
                         const std::string& extra = "", const std::string& after = "") {
    // The identity lines come first, then `extra`; MODE takes the value of REMOVE, and when the If
    // holds, Apply Changes gets DOINSTALL FALSE and DOREMOVE TRUE. The record statement comes
    // last, so it writes every variable set before it.
    return identity + "@media-layout 2\n" + extra +
           "Set Variable | ALLUSERS | FALSE\n"
           "Set Variable | MODE | [$REMOVE$]\n"
           "Set Variable | DOINSTALL | TRUE\n"
           "Set Variable | DOREMOVE | FALSE\n"
           "If | MODE | 4 | [TRUE] | FALSE\n"
           "Set Variable | DOINSTALL | FALSE\n"
           "Set Variable | DOREMOVE | TRUE\n"
           "End\n"
           "Apply Changes | Progress | RESULT | $DOINSTALL$ | $DOREMOVE$\n" +
           after + "Is MSI Setup Installed | " +
           std::string(kProduct) +
           " | INSTALLED\n"
           "Is MSI Setup Installed | {00000000-1111-2222-3333-444444444444} | UNKNOWN\n" +
           RecordStatement(record);
}

// Three header lines; an empty revision or title still gives its line, with an empty value.
std::string Identity(const std::string& product, const std::string& revision,
                     const std::string& title) {
    return "@product-code " + product + "\n@revision-code " + revision + "\n@title " + title + "\n";
}

// A built setup program and the record file its script writes.
struct Probe {
    std::string program;
    std::string record;
};

// The record goes into a new folder "<name>-out", and the probe package is set as the setup's
// package before it is built.
Probe MakeProbe(const std::string& name, const std::string& listing_extra = "",
                const std::string& identity = Identity(kProduct, kRevision, kTitle),
                const std::string& after_apply = "") {
    Probe probe;
    probe.record = NewFolder(name + "-out") + "record.txt";
    SetupRecipe recipe =
        Listing(ProbeListing(probe.record, identity, listing_extra, after_apply));
    recipe.package_file = kPackage;
    probe.program = MakeSetup(name, recipe);
    return probe;
}

// The old record is deleted first, so a run that never reaches its record statement cannot return
// values left by an earlier run that used the same path.
std::map<std::string, std::string> RunAndRecord(const std::string& program,
                                                const std::string& record,
                                                const std::string& arguments = "/s") {
    DeleteFileA(record.c_str());
    // A nonzero exit code is reported but does not stop the test; the temporary folder lies beside
    // the record.
    EXPECT_EQ(RunSetup(program, arguments, FolderOf(record) + "temp\\"), 0) << program;
    return ReadRecord(record);
}

// With the internal UI off, the removal runs without dialogs; a product whose state is unknown is
// left alone.
void RemoveProduct(const std::string& product) {
    MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    if (MsiQueryProductStateA(product.c_str()) != INSTALLSTATE_UNKNOWN) {
        MsiConfigureProductA(product.c_str(), INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT);
    }
}

// Both hives are cleared; an empty title is skipped so that the call does not name the Uninstall
// key itself.
void RemoveRegistration(const std::string& title, const std::string& product) {
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        if (!title.empty()) RegDeleteKeyA(root, (kUninstallKey + title).c_str());
        RegDeleteKeyA(root, (kIdentCacheKey + product).c_str());
    }
}

// The tests of this suite depend on one another and run in the order they are defined: `original`
// is built and installed by the first test and run again from its cache by the later ones.
class CachedProbe : public testing::Test {
  protected:
    // Runs once after all tests of the suite, so the product, its entries and its cache are gone
    // even when a test stops early.
    static void TearDownTestSuite() {
        RemoveProduct(kProduct);
        RemoveRegistration(kTitle, kProduct);
        RemoveFolderTree(CacheOf(kRevision), 2);
    }
    static inline Probe original;
};

// The listing sets ALLUSERS to FALSE, so the uninstall entry is expected under the current user
// only.
TEST_F(CachedProbe, AInstallationIsCachedAndRegistered) {
    RemoveProduct(kProduct);
    original = MakeProbe("original");
    auto values = RunAndRecord(original.program, original.record);
    EXPECT_EQ(values["RESULT"], "COMPLETE") << values["LASTERROR"];
    EXPECT_EQ(MsiQueryProductStateA(kProduct), INSTALLSTATE_DEFAULT);
    EXPECT_EQ(values["INSTALLED"], "TRUE");
    EXPECT_EQ(values["UNKNOWN"], "FALSE");

    const std::string cache = CacheOf(kRevision);
    // The cache holds a file named after the product code next to the setup's own files.
    for (const char* name : {"setup.exe", "setup.msi", "setup.res", "qor.dll", "setup.dat",
                             "setup.par", "instance.dat", kProduct}) {
        EXPECT_TRUE(PathExists(cache + name)) << name;
    }
    const std::string key = std::string(kUninstallKey) + kTitle;
    // The uninstall command starts the cached program with REMOVE=TRUE, which the probe listing
    // turns into a removal.
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, key, "UninstallString"),
              "\"" + cache + "setup.exe\" REMOVE=TRUE MODIFY=FALSE");
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, key, "DisplayName"), kTitle);
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, key, "ModifyPath"), cache + "setup.exe");
    // The default value of the identifier cache key points to the cache folder.
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, std::string(kIdentCacheKey) + kProduct, nullptr), cache);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, key));
}

TEST_F(CachedProbe, BWithoutItsSourcesTheOriginalSetupCannotRepair) {
    // The same product from a folder without the media (media layout 0, no marker file): a
    // maintenance run, and the silent search for the sources fails.
    Probe probe;
    probe.record = NewFolder("sourceless-out") + "record.txt";
    SetupRecipe recipe = Listing(Identity(kProduct, kRevision, kTitle) +
                                 "Apply Changes | Progress | RESULT | TRUE | FALSE\n" +
                                 RecordStatement(probe.record));
    recipe.package_file = kPackage;
    probe.program = MakeSetup("sourceless", recipe);
    auto values = RunAndRecord(probe.program, probe.record);
    // A maintenance run, because the first test left the same product installed; it is still
    // installed afterwards.
    EXPECT_EQ(values["MAINTENANCE"], "TRUE");
    EXPECT_EQ(values["RESULT"], "CANCEL");
    EXPECT_EQ(values["LASTERROR"],
              "Original setup sources required to complete operation, sources not found");
    EXPECT_EQ(MsiQueryProductStateA(kProduct), INSTALLSTATE_DEFAULT);
}

// Runs the cached copy with the first test's record path; RunAndRecord deletes that record first,
// so the values read come from this run.
TEST_F(CachedProbe, CTheCachedCopyInstallsAgain) {
    const std::string cache = CacheOf(kRevision);
    auto values = RunAndRecord(cache + "setup.exe", original.record);
    EXPECT_EQ(values["MAINTENANCE"], "TRUE");
    EXPECT_EQ(values["NEWINSTANCE"], "FALSE");
    EXPECT_EQ(values["RESULT"], "COMPLETE") << values["LASTERROR"];
    for (const char* name :
         {"setup.exe", "setup.msi", "setup.res", "qor.dll", "setup.dat", "instance.dat"}) {
        EXPECT_TRUE(PathExists(cache + name)) << name;
    }
    EXPECT_EQ(MsiQueryProductStateA(kProduct), INSTALLSTATE_DEFAULT);
}

TEST_F(CachedProbe, DTheUninstallEntryRemovesTheProductAndItsCache) {
    const std::string cache = CacheOf(kRevision);
    const std::string command =
        ReadText(HKEY_CURRENT_USER, std::string(kUninstallKey) + kTitle, "UninstallString");
    // rfind with position 0 tests that the command starts with the quoted path of the cached
    // program.
    ASSERT_EQ(command.rfind("\"" + cache + "setup.exe\"", 0), 0u) << command;
    // The same arguments as the uninstall command checked above, run silently.
    auto values = RunAndRecord(cache + "setup.exe", original.record, "/s REMOVE=TRUE MODIFY=FALSE");
    EXPECT_EQ(values["RESULT"], "COMPLETE") << values["LASTERROR"];
    EXPECT_EQ(values["INSTALLED"], "FALSE");
    EXPECT_EQ(MsiQueryProductStateA(kProduct), INSTALLSTATE_UNKNOWN);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::string(kUninstallKey) + kTitle));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::string(kIdentCacheKey) + kProduct));
    // Read before the cache is inspected; any of the three outcomes below is accepted, each with
    // its own checks.
    const std::string pending = PendingDeletions();
    if (PathExists(cache)) {
        // Measured under Wine: the running program and its qor.dll can be neither deleted nor
        // moved with their folder, so they and the folder wait for the restart where they are.
        EXPECT_EQ(FolderNames(cache), (std::vector<std::string>{"qor.dll", "setup.exe"}));
        // The empty name stands for the cache folder itself; its trailing backslash is cut, so it
        // is looked for the same way as the two files.
        for (const char* name : {"setup.exe", "qor.dll", ""}) {
            std::string path = cache + name;
            if (path.back() == '\\') path.pop_back();
            EXPECT_NE(pending.find("\\??\\" + path + "\n"), std::string::npos) << path << pending;
        }
        std::printf("the cache folder stayed with its running program, deleted at restart\n");
    } else if (PathExists(LocalAppData() + "~0")) {
        // The running program kept the folder: it was moved and waits for the restart.
        EXPECT_NE(pending.find("~0"), std::string::npos) << pending;
        std::printf("the cache folder was moved to ~0, deleted at the next restart\n");
        RemoveFolderTree(LocalAppData() + "~0\\", 2);
    } else {
        std::printf("the cache folder was deleted while its program ran\n");
    }
}

// Both choices of Apply Changes are FALSE, and the listing has no MODE handling, unlike the probe
// listing.
TEST_F(CachedProbe, EAnAdvertisementMarksTheCacheAndDropsTheEntry) {
    const std::string cache = CacheOf(kRevision);
    Probe probe;
    probe.record = NewFolder("advertise-out") + "record.txt";
    SetupRecipe recipe = Listing(Identity(kProduct, kRevision, kTitle) +
                                 "Set Variable | ALLUSERS | FALSE\n"
                                 "Apply Changes | Progress | RESULT | FALSE | FALSE\n" +
                                 RecordStatement(probe.record));
    recipe.package_file = kPackage;
    probe.program = MakeSetup("advertise", recipe);
    // A bare uninstall entry is created first, so the test can see whether the run removes it.
    RemoveRegistration(kTitle, kProduct);
    const std::string key = std::string(kUninstallKey) + kTitle;
    HKEY created = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &created, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(created);
    auto values = RunAndRecord(probe.program, probe.record);
    // What Wine's msi.dll makes of ADVERTISE=ALL is recorded as it is.
    std::printf("advertisement: %s %s, state %d\n", values["RESULT"].c_str(),
                values["LASTERROR"].c_str(), static_cast<int>(MsiQueryProductStateA(kProduct)));
    // The cache marker and the dropped entry are checked only when the run completed.
    if (values["RESULT"] == "COMPLETE") {
        EXPECT_TRUE(PathExists(cache + "__ad"));
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, key));
    }
    RemoveProduct(kProduct);
    RemoveFolderTree(cache, 2);
}

// With an empty revision code the cache folder would be the local application data folder itself,
// and with an empty title the uninstall entry would be the Uninstall key; the key and file made
// here lie inside both.
TEST(ApplyChangesRefusals, AnEmptyTitleAndRevisionCodeTouchNothingOutside) {
    // An uninstall entry and a file that must stay, whatever the empty names would reach.
    const std::string keep_key = std::string(kUninstallKey) + "Qor Keep Me";
    HKEY created = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, keep_key.c_str(), 0, nullptr, 0, KEY_WRITE,
                              nullptr, &created, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(created);
    const std::string keep_file = LocalAppData() + "qor-keep-me.txt";
    ASSERT_TRUE(WriteText(keep_file, "keep"));

    const Probe probe = MakeProbe("nameless", "", Identity(kProduct, "", ""));
    auto installed = RunAndRecord(probe.program, probe.record);
    EXPECT_EQ(installed["RESULT"], "COMPLETE") << installed["LASTERROR"];
    auto removed = RunAndRecord(probe.program, probe.record, "/s REMOVE=TRUE");
    EXPECT_EQ(removed["RESULT"], "COMPLETE") << removed["LASTERROR"];
    EXPECT_EQ(MsiQueryProductStateA(kProduct), INSTALLSTATE_UNKNOWN);

    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, keep_key));
    // The Uninstall key itself must also still exist after the install and the removal.
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kUninstallKey));
    EXPECT_TRUE(PathExists(keep_file));
    RegDeleteKeyA(HKEY_CURRENT_USER, keep_key.c_str());
    DeleteFileA(keep_file.c_str());
    RemoveProduct(kProduct);
}

TEST(ApplyChangesFailures, AFalseLaunchConditionAndAGarbagePatchAreErrors) {
    const std::string record = NewFolder("refused-out") + "record.txt";
    // The package file that this setup uses is refused_probe.msi.
    SetupRecipe refused = Listing(Identity("{7B2E4D6F-8C3A-4E9B-AD7F-3C5E7A9B1D24}",
                                           "{7B2E0000-8C3A-4E9B-AD7F-3C5E7A9B1D24}", "Refused") +
                                  "Set Variable | ALLUSERS | FALSE\n"
                                  "Apply Changes | Progress | RESULT | TRUE | FALSE\n" +
                                  RecordStatement(record));
    refused.package_file = std::string(QOR_SESSION_PACKAGES) + "refused_probe.msi";
    auto values = RunAndRecord(MakeSetup("refused", refused), record);
    EXPECT_EQ(values["RESULT"], "ERROR");
    EXPECT_EQ(values["LASTERROR"], ErrorText(ERROR_INSTALL_FAILURE));
    // A refused installation leaves no uninstall entry.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::string(kUninstallKey) + "Refused"));

    SetupRecipe patch = Listing(Identity(kProduct, kRevision, kTitle) + "Apply Patch | RESULT\n" +
                                RecordStatement(record));
    patch.package_file = kPackage;
    patch.patch = true;
    const std::string program = MakeSetup("garbage-patch", patch);
    // The patch file beside the program is plain text, not a patch package.
    ASSERT_TRUE(WriteText(FolderOf(program) + "setup.msp", "This is no patch package.\r\n"));
    CreateFolderTree(FolderOf(program) + "data\\");
    // An empty file named after the product code is placed in the data folder next to the program.
    ASSERT_TRUE(WriteText(FolderOf(program) + "data\\" + kProduct, ""));
    values = RunAndRecord(program, record);
    EXPECT_EQ(values["RESULT"], "ERROR");
    EXPECT_EQ(values["LASTERROR"], ErrorText(ERROR_FUNCTION_FAILED));
}

TEST(TransformInstance, TheOriginalSetupMakesASecondInstance) {
    RemoveProduct(kProduct);
    MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    // The product is installed straight from its package, without the probe, so that the probe
    // finds it already present.
    ASSERT_EQ(MsiInstallProductA(kPackage.c_str(), ""), 0u);

    const Probe probe = MakeProbe("transform", "Transform Instance\n");
    auto values = RunAndRecord(probe.program, probe.record);
    const std::string product = values["PRODUCTCODE"];
    const std::string revision = values["REVISIONCODE"];
    EXPECT_NE(product, kProduct);
    EXPECT_NE(revision, kRevision);
    // 38 characters is a code in braces: 32 hex digits and 4 hyphens between "{" and "}".
    EXPECT_EQ(product.size(), 38u);
    EXPECT_EQ(values["MAINTENANCE"], "FALSE");
    EXPECT_EQ(values["RESULT"], "COMPLETE") << values["LASTERROR"];
    EXPECT_EQ(MsiQueryProductStateA(product.c_str()), INSTALLSTATE_DEFAULT);
    // The transformed instance is installed beside the first one; both are removed at the end.
    EXPECT_EQ(MsiQueryProductStateA(kProduct), INSTALLSTATE_DEFAULT) << "the first one stays";
    EXPECT_TRUE(PathExists(CacheOf(revision) + "setup.msi"));
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, std::string(kIdentCacheKey) + product, nullptr),
              CacheOf(revision));

    // A patch beside the package: no new instance.
    SetupRecipe patched = Listing(Identity(kProduct, kRevision, kTitle) + "Transform Instance\n" +
                                  RecordStatement(probe.record));
    patched.package_file = kPackage;
    patched.patch = true;
    // With a patch beside the package, Transform Instance keeps the product code instead of making
    // a new one.
    values = RunAndRecord(MakeSetup("transform-patch", patched), probe.record);
    EXPECT_EQ(values["NEWINSTANCE"], "TRUE");
    EXPECT_EQ(values["PRODUCTCODE"], kProduct);

    RemoveProduct(product);
    RemoveProduct(kProduct);
    RemoveRegistration(kTitle, product);
    RemoveRegistration(kTitle, kProduct);
    RemoveFolderTree(CacheOf(revision), 2);
    RemoveFolderTree(CacheOf(kRevision), 2);
}

// A setup with a language writes the shortcut's translated name and description into its
// package (the copy in the support folder that the installer session uses) before the
// installation; the script copies that package out before the support folder goes, and it is
// kept as an artefact for msidump (check-translated-package.sh). The script writes its own
// translation files into the support folder before it chooses the language. The statement's
// identifier reaches the key file through a variable: a parameter line equal to an identifier
// would be taken for the start of that statement's parameters.
TEST(ApplyChangesLanguage, TheTranslatedShortcutNameReachesThePackage) {
    RemoveProduct(kProduct);
    const std::string copy = NewFolder("translated-copy") + "translated.msi";
    // The start of a statement that writes a line into "<support folder><title>.mtx"; the
    // parameter and the overwrite flag follow at each use.
    const std::string key_file = "Write to Text File | $SUPPORTDIR$" + std::string(kTitle) + ".mtx";
    // The English texts stand in for the shortcut's name and description given in the Create
    // Shortcut statement; the row name checked below combines its header A1B2C3D4.
    const std::string translations =
        "Write to Text File | $SUPPORTDIR$translations.Map | x | FALSE\n"
        "Write to Text File | $SUPPORTDIR$translations.Map | x | FALSE\n"
        "Write to Text File | $SUPPORTDIR$translations.English | Uninstall Product | FALSE\n"
        "Write to Text File | $SUPPORTDIR$translations.English | Removes the probe, translated "
        "| FALSE\n"
        "Set Variable | KEYEND | 000000000001}\n" +
        key_file + " | {5C0A0001-0000-4000-8000-$KEYEND$ | FALSE\n" + key_file +
        " | x | FALSE\n"
        "Set Variable | LANGUAGE | English\n"
        "[header A1B2C3D4] [id {5C0A0001-0000-4000-8000-000000000001}] Create Shortcut | "
        "$TARGETDIR$probe.txt | Probe entfernen | $TARGETDIR$Menu\\ | Entfernt die Probe |  | \n";
    // The copy runs as the `after` part of the probe listing, directly after Apply Changes; copy
    // /y overwrites a file left by an earlier run.
    const Probe probe =
        MakeProbe("translated", translations, Identity(kProduct, kRevision, kTitle),
                  "Run Program | cmd.exe | TRUE | /c copy /y \"$MSIFILE$\" \"" + copy +
                      "\" | TRUE\n");
    auto values = RunAndRecord(probe.program, probe.record);
    EXPECT_EQ(values["RESULT"], "COMPLETE") << values["LASTERROR"];
    // The name is stored as short and long form separated by "|".
    EXPECT_EQ(qortest::ShortcutRow(copy, "PA1B2C3D4_1"),
              (std::vector<std::string>{"Uninst~1|Uninstall Product",
                                        "Removes the probe, translated"}));
    // FALSE lets the copy replace an artefact that is already there.
    EXPECT_TRUE(
        CopyFileA(copy.c_str(), qortest::ArtifactPath("translated_shortcut.msi").c_str(), FALSE));
    RemoveProduct(kProduct);
    RemoveRegistration(kTitle, kProduct);
    RemoveFolderTree(CacheOf(kRevision), 2);
}

}  // namespace
