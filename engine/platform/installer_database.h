#pragma once

#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "installer_translations.h"
#include "msi_binding.h"

// The edits the installer session makes to the setup's installer database before the
// transaction. Each opens the package in direct mode and commits; summary information is
// written through the database handle and persisted before the commit (a summary written
// through a file path is lost under Wine). A failing step is skipped: the installer call that
// follows reports what matters.

// An MSI handle, closed through the binding when it goes.
class MsiHandle {
  public:
    explicit MsiHandle(MsiBinding& msi, MSIHANDLE handle = 0) : msi_(&msi), handle_(handle) {}
    ~MsiHandle() { Reset(); }
    MsiHandle(MsiHandle&& other) noexcept : msi_(other.msi_), handle_(other.release()) {}
    MsiHandle& operator=(MsiHandle&&) = delete;
    MsiHandle(const MsiHandle&) = delete;
    MsiHandle& operator=(const MsiHandle&) = delete;

    MSIHANDLE get() const { return handle_; }
    MSIHANDLE* out() {
        Reset();
        return &handle_;
    }
    MSIHANDLE release() { return std::exchange(handle_, 0); }

  private:
    void Reset() {
        if (handle_ != 0) msi_->MsiCloseHandle(std::exchange(handle_, 0));
    }
    MsiBinding* msi_;
    MSIHANDLE handle_;
};

// The new identity of a new instance: product code and revision (package) code.
struct NewIdentity {
    std::string product_code;
    std::string revision_code;
};

// Writes the recorded pairs into the Property table (INSERT, then UPDATE), values as
// PropertyTableValue gives them. With a new identity, every component first gets a new
// ComponentId, and after the pairs the summary's revision number becomes the revision code and
// the ProductCode property the product code. False when the package could not be opened.
bool WriteInstallerProperties(MsiBinding& msi, const std::string& package,
                              const std::vector<std::pair<std::string, std::string>>& pairs,
                              const std::optional<NewIdentity>& identity);

// Rewrites the summary's template for the setup's platform; when its platform part changed,
// sets or clears the 64-bit bit of every component. Then adds the compressed-files bit to the
// word count. False when the package could not be opened.
bool AdaptPackagePlatform(MsiBinding& msi, const std::string& package,
                          const std::string& setup_platform);

// Opens the package in direct mode and runs each update with its texts in a record
// (MsiCreateRecord, MsiRecordSetStringA), so that no text becomes part of the query; an update
// that fails is skipped. Commits. False when the package could not be opened.
bool UpdateDatabaseRows(MsiBinding& msi, const std::string& package,
                        const std::vector<RowUpdate>& updates);

// A freshly created GUID in upper-case registry form, "{XXXXXXXX-...}".
std::string NewGuidText();
