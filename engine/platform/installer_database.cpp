/*
 * Edits a Windows Installer package in place through the functions of an MsiBinding. Each public
 * function opens the package in direct mode, changes it through views, records and the summary
 * information stream, and commits. WriteInstallerProperties writes Property rows and, given a new
 * identity, gives components new GUIDs and sets the revision and product code.
 * AdaptPackagePlatform rewrites the template for a platform, rewrites component attributes when
 * the platform changed, and updates the word count. UpdateDatabaseRows runs queries with
 * parameters. A failed single query or property is skipped, so only a package that cannot be
 * opened makes a function return false.
 */
#include "installer_database.h"

#include <objbase.h>

#include <cstdio>
#include <limits>

#include "database_edits.h"

namespace {

// MSIDBOPEN_DIRECT as the persist argument of MsiOpenDatabaseA.
LPCSTR DirectMode() {
    return reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(2));
}

std::optional<MsiHandle> OpenDirect(MsiBinding& msi, const std::string& package) {
    MsiHandle database(msi);
    // A package that cannot be opened gives nullopt, which each public function turns into false.
    if (msi.MsiOpenDatabaseA(package.c_str(), DirectMode(), database.out()) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return database;
}

// Runs one query that returns no rows; a query that fails is skipped.
void Execute(MsiBinding& msi, MSIHANDLE database, const std::string& query) {
    MsiHandle view(msi);
    // The execute's result is not checked, so a query that fails to run, such as an INSERT of a
    // row that exists, is skipped like one whose view cannot be opened.
    if (msi.MsiDatabaseOpenViewA(database, query.c_str(), view.out()) != ERROR_SUCCESS) return;
    msi.MsiViewExecute(view.get(), 0);
    msi.MsiViewClose(view.get());
}

// For every row of a one-column query: `change` gets the fetched record and answers whether to
// write it back (MSIMODIFY_UPDATE).
template <typename Change>
void UpdateRows(MsiBinding& msi, MSIHANDLE database, std::string_view query, Change change) {
    MsiHandle view(msi);
    // The view needs a terminated text, which a string_view need not have.
    const std::string text(query);
    if (msi.MsiDatabaseOpenViewA(database, text.c_str(), view.out()) != ERROR_SUCCESS) return;
    if (msi.MsiViewExecute(view.get(), 0) != ERROR_SUCCESS) return;
    for (;;) {
        MsiHandle record(msi);
        // The loop ends at the first fetch that does not succeed, which includes the end of the
        // rows; each record is freed before the next fetch.
        if (msi.MsiViewFetch(view.get(), record.out()) != ERROR_SUCCESS) break;
        if (change(record.get())) msi.MsiViewModify(view.get(), MSIMODIFY_UPDATE, record.get());
    }
    msi.MsiViewClose(view.get());
}

// The summary information of an open database, for `updates` changed properties.
std::optional<MsiHandle> Summary(MsiBinding& msi, MSIHANDLE database, UINT updates) {
    MsiHandle summary(msi);
    // `updates` caps how many properties this handle may change; a handle for 0 changes would be
    // read-only.
    if (msi.MsiGetSummaryInformationA(database, nullptr, updates, summary.out()) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return summary;
}

std::optional<std::string> ReadSummaryText(MsiBinding& msi, MSIHANDLE summary, UINT property) {
    UINT type = 0;
    INT integer = 0;
    FILETIME time{};
    char empty[1] = {};
    DWORD size = 0;
    UINT code =
        msi.MsiSummaryInfoGetPropertyA(summary, property, &type, &integer, &time, empty, &size);
    if (code != ERROR_MORE_DATA && code != ERROR_SUCCESS) return std::nullopt;
    if (type != kSummaryText) return std::string();
    // The buffer is one longer for the terminator: a length of 5 gives 6 in, and 5 comes back. A
    // returned length above the first means the text grew between the calls, and is rejected. The
    // resize drops the terminator.
    std::string text(std::size_t{size} + 1, '\0');
    DWORD capacity = size + 1;
    code = msi.MsiSummaryInfoGetPropertyA(summary, property, &type, &integer, &time, text.data(),
                                          &capacity);
    if (code != ERROR_SUCCESS || capacity > size) return std::nullopt;
    text.resize(capacity);
    return text;
}

std::int32_t ReadSummaryInteger(MsiBinding& msi, MSIHANDLE summary, UINT property) {
    UINT type = 0;
    INT integer = 0;
    FILETIME time{};
    DWORD size = 0;
    // An integer needs no text buffer. A failure or another type gives 0, which then reaches
    // WordCountWithCompressedFiles as the stored count.
    if (msi.MsiSummaryInfoGetPropertyA(summary, property, &type, &integer, &time, nullptr, &size) !=
            ERROR_SUCCESS ||
        type != kSummaryInteger) {
        return 0;
    }
    return integer;
}

void GiveComponentsNewIdentities(MsiBinding& msi, MSIHANDLE database) {
    UpdateRows(msi, database, kComponentIdQuery, [&](MSIHANDLE record) {
        // Each row's first column gets a fresh GUID text, and the row is written back only when
        // setting it succeeded.
        return msi.MsiRecordSetStringA(record, 1, NewGuidText().c_str()) == ERROR_SUCCESS;
    });
    msi.MsiDatabaseCommit(database);
}

void SetRevision(MsiBinding& msi, MSIHANDLE database, const std::string& revision_code) {
    std::optional<MsiHandle> summary = Summary(msi, database, 1);
    if (!summary) return;
    if (msi.MsiSummaryInfoSetPropertyA(summary->get(), kSummaryRevision, kSummaryText, 0, nullptr,
                                       revision_code.c_str()) == ERROR_SUCCESS) {
        msi.MsiSummaryInfoPersist(summary->get());
    }
}

void SetComponentBits(MsiBinding& msi, MSIHANDLE database, const std::string& setup_platform) {
    UpdateRows(msi, database, kComponentAttributesQuery, [&](MSIHANDLE record) {
        const int attributes = msi.MsiRecordGetInteger(record, 1);
        // A null column is not written back.
        if (attributes == std::numeric_limits<int>::min()) return false;  // MSI_NULL_INTEGER
        return msi.MsiRecordSetInteger(
                   record, 1, ComponentAttributesFor(attributes, setup_platform)) == ERROR_SUCCESS;
    });
    msi.MsiDatabaseCommit(database);
}

}  // namespace

bool WriteInstallerProperties(MsiBinding& msi, const std::string& package,
                              const std::vector<std::pair<std::string, std::string>>& pairs,
                              const std::optional<NewIdentity>& identity) {
    std::optional<MsiHandle> database = OpenDirect(msi, package);
    if (!database) return false;
    // Components get their new identities before the properties are written; this step commits on
    // its own.
    if (identity) GiveComponentsNewIdentities(msi, database->get());
    for (const auto& [name, recorded] : pairs) {
        // Each pair is inserted and then updated, so one of the two applies. With no row for "A",
        // the INSERT adds it. With a row holding another value, the INSERT fails and is skipped,
        // and the UPDATE sets the value.
        const std::string value = PropertyTableValue(recorded);
        Execute(msi, database->get(), PropertyInsertQuery(name, value));
        Execute(msi, database->get(), PropertyUpdateQuery(name, value));
    }
    if (identity) {
        SetRevision(msi, database->get(), identity->revision_code);
        // This comes after the pairs, so the identity's product code wins over a pair named
        // ProductCode.
        Execute(msi, database->get(), PropertyUpdateQuery("ProductCode", identity->product_code));
    }
    msi.MsiDatabaseCommit(database->get());
    return true;
}

bool AdaptPackagePlatform(MsiBinding& msi, const std::string& package,
                          const std::string& setup_platform) {
    std::optional<MsiHandle> database = OpenDirect(msi, package);
    if (!database) return false;
    bool platform_changed = false;
    // This summary handle lives only inside the if, so it is closed before the commit below. An
    // unreadable template is left untouched and leaves the platform unchanged.
    if (std::optional<MsiHandle> summary = Summary(msi, database->get(), 1)) {
        if (const std::optional<std::string> text =
                ReadSummaryText(msi, summary->get(), kSummaryTemplate)) {
            const TemplateRewrite rewrite = RewriteTemplate(*text, setup_platform);
            platform_changed = rewrite.platform_changed;
            if (msi.MsiSummaryInfoSetPropertyA(summary->get(), kSummaryTemplate, kSummaryText, 0,
                                               nullptr, rewrite.text.c_str()) == ERROR_SUCCESS) {
                msi.MsiSummaryInfoPersist(summary->get());
            }
        }
    }
    msi.MsiDatabaseCommit(database->get());
    // SetComponentBits runs after the template's commit and commits its own row changes.
    if (platform_changed) SetComponentBits(msi, database->get(), setup_platform);

    // A new handle writes the word count, since the first one has gone. The stored count, or 0
    // when it cannot be read, goes through WordCountWithCompressedFiles.
    if (std::optional<MsiHandle> summary = Summary(msi, database->get(), 1)) {
        const std::int32_t word_count = WordCountWithCompressedFiles(
            ReadSummaryInteger(msi, summary->get(), kSummaryWordCount));
        if (msi.MsiSummaryInfoSetPropertyA(summary->get(), kSummaryWordCount, kSummaryInteger,
                                           word_count, nullptr, nullptr) == ERROR_SUCCESS) {
            msi.MsiSummaryInfoPersist(summary->get());
        }
    }
    msi.MsiDatabaseCommit(database->get());
    return true;
}

bool UpdateDatabaseRows(MsiBinding& msi, const std::string& package,
                        const std::vector<RowUpdate>& updates) {
    std::optional<MsiHandle> database = OpenDirect(msi, package);
    if (!database) return false;
    for (const RowUpdate& update : updates) {
        // A record gets one field per value, and a handle of 0 means it could not be made.
        MsiHandle record(msi, msi.MsiCreateRecord(static_cast<UINT>(update.values.size())));
        if (record.get() == 0) continue;
        bool filled = true;
        // Fields are numbered from 1, so values[0] fills field 1. Once a set fails, `filled` stays
        // false and no further sets are tried.
        for (std::size_t i = 0; i < update.values.size(); ++i) {
            filled = filled && msi.MsiRecordSetStringA(record.get(), static_cast<UINT>(i + 1),
                                                       update.values[i].c_str()) == ERROR_SUCCESS;
        }
        if (!filled) continue;
        MsiHandle view(msi);
        if (msi.MsiDatabaseOpenViewA(database->get(), update.query.c_str(), view.out()) !=
            ERROR_SUCCESS) {
            continue;
        }
        // The record's fields fill the query's markers in order. A failed update is not reported,
        // and the function still returns true.
        msi.MsiViewExecute(view.get(), record.get());
        msi.MsiViewClose(view.get());
    }
    msi.MsiDatabaseCommit(database->get());
    return true;
}

std::string NewGuidText() {
    GUID guid{};
    // An empty text comes back when no GUID can be made.
    if (CoCreateGuid(&guid) != S_OK) return {};
    // The braced form of 38 characters in upper-case hex, groups of 8-4-4-4-12 digits, fits with
    // its terminator in 40.
    char text[40] = {};
    std::snprintf(text, sizeof text, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                  guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                  guid.Data4[6], guid.Data4[7]);
    return text;
}
