/*
 * Reads one Shortcut row back from a package with msi.dll. It opens the database read-only,
 * selects Name and Description where Directory_ equals the folder, and copies the first fetched
 * row.
 */
#include "package_rows.h"

#include <windows.h>
// After <windows.h>, which they need.
#include <msi.h>
#include <msiquery.h>

namespace qortest {

std::vector<std::string> ShortcutRow(const std::string& package, const std::string& folder) {
    MSIHANDLE database = 0;
    if (MsiOpenDatabaseA(package.c_str(), MSIDBOPEN_READONLY, &database) != ERROR_SUCCESS) {
        return {"(no database)"};
    }
    const std::string query =
        "SELECT `Name`, `Description` FROM `Shortcut` WHERE `Directory_`='" + folder + "'";
    MSIHANDLE view = 0;
    MSIHANDLE record = 0;
    std::vector<std::string> row;
    if (MsiDatabaseOpenViewA(database, query.c_str(), &view) == ERROR_SUCCESS &&
        MsiViewExecute(view, 0) == ERROR_SUCCESS && MsiViewFetch(view, &record) == ERROR_SUCCESS) {
        // Field numbers follow the SELECT order: 1 is Name, 2 is Description.
        for (UINT field = 1; field <= 2; ++field) {
            char text[256] = {};
            DWORD size = sizeof text;
            MsiRecordGetStringA(record, field, text, &size);
            row.emplace_back(text);
        }
        // The record exists only when the fetch succeeded, so it is closed inside this branch.
        MsiCloseHandle(record);
    }
    // The view handle stays 0 when opening the view failed, so it is closed only if it was set.
    if (view) MsiCloseHandle(view);
    MsiCloseHandle(database);
    return row;
}

}  // namespace qortest
