// The translated shortcut names written into a package: over Wine's msi.dll on a copy of a
// wixl package with a Shortcut row (a quote in a name reaches the row unchanged), and over a
// fake function table (the texts travel in a record, never in the query; nothing to write
// opens nothing).
#include <windows.h>
// After <windows.h>, which they need.
#include <msi.h>
#include <msiquery.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake_msi.h"
#include "installer_database.h"
#include "installer_services_windows.h"
#include "installer_translations.h"
#include "instance_system_windows.h"
#include "package_rows.h"

namespace {

const std::string kPackage = std::string(QOR_SESSION_PACKAGES) + "cache_probe.msi";

// Copies the package into the temp folder and clears its attributes, so the copy can be written
// even when the source file is read-only.
std::string CopyOfPackage(const char* name) {
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string copy = std::string(temp) + name;
    EXPECT_TRUE(CopyFileA(kPackage.c_str(), copy.c_str(), FALSE)) << GetLastError();
    SetFileAttributesA(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
    return copy;
}

TEST(TranslatedNames, ReachTheShortcutRowWithTheirQuotes) {
    const std::string package = CopyOfPackage("qor-translated-names.msi");
    InstallerTranslations tables;
    // The second entry names no existing row. It does not make the update fail, and the first row
    // still receives both texts with their quotes unchanged.
    tables.shortcuts.push_back(
        {"PA1B2C3D4_1", "Deinst~1|Deinstallieren 'Probe'", "Entfernt die \"Probe\"'s Dateien"});
    tables.shortcuts.push_back({"PNOSUCH_1", "Other~1|Other", "none"});
    MsiBinding msi;
    ASSERT_TRUE(UpdateDatabaseRows(msi, package, TranslationUpdates(tables)));
    EXPECT_EQ(qortest::ShortcutRow(package, "PA1B2C3D4_1"),
              (std::vector<std::string>{"Deinst~1|Deinstallieren 'Probe'",
                                        "Entfernt die \"Probe\"'s Dateien"}));
    DeleteFileA(package.c_str());
}

TEST(TranslatedNames, TravelInARecordAndNothingToWriteOpensNothing) {
    {
        // Empty translations make no binding call at all, not even opening the database.
        FakeMsi untouched;
        MsiBinding msi(untouched);
        WindowsInstanceSystem instance(msi);
        WindowsInstallerServices services(instance, msi);
        services.UpdateRows("C:\\package.msi", TranslationUpdates(InstallerTranslations{}));
        EXPECT_TRUE(untouched.Calls().empty());
    }
    FakeMsi fake;
    std::vector<std::string> queries;
    std::vector<std::pair<UINT, std::string>> texts;
    // The fixed handles 10, 20 and 30 stand for the database, the views and the records.
    fake.open_database = [](LPCSTR, LPCSTR, MSIHANDLE* handle) {
        *handle = 10;
        return static_cast<UINT>(ERROR_SUCCESS);
    };
    fake.database_open_view = [&](MSIHANDLE, LPCSTR query, MSIHANDLE* handle) {
        queries.emplace_back(query);
        *handle = 20;
        return static_cast<UINT>(ERROR_SUCCESS);
    };
    fake.create_record = [](UINT) { return static_cast<MSIHANDLE>(30); };
    fake.record_set_string = [&](MSIHANDLE, UINT field, LPCSTR text) {
        texts.emplace_back(field, text);
        return static_cast<UINT>(ERROR_SUCCESS);
    };
    MsiBinding msi(fake);
    InstallerTranslations tables;
    tables.prog_ids.push_back({"Probe.File", "Sonde.Datei", "Sonde's Datei"});
    ASSERT_TRUE(UpdateDatabaseRows(msi, "C:\\package.msi", TranslationUpdates(tables)));
    // Both queries use placeholders. The new text goes in record field 1 and the old key in field
    // 2, which is why the texts below alternate. Description is updated before ProgId because the
    // second update changes the key the first matches on.
    EXPECT_EQ(queries,
              (std::vector<std::string>{"UPDATE `ProgId` SET `Description`=? WHERE `ProgId`=?",
                                        "UPDATE `ProgId` SET `ProgId`=? WHERE `ProgId`=?"}));
    EXPECT_EQ(texts,
              (std::vector<std::pair<UINT, std::string>>{
                  {1, "Sonde's Datei"}, {2, "Probe.File"}, {1, "Sonde.Datei"}, {2, "Probe.File"}}));
    const std::vector<std::string> calls = fake.Calls();
    // Both updates are committed together, with exactly one commit.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "MsiDatabaseCommit"), 1);
}

}  // namespace
