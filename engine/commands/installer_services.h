#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "installer_translations.h"
#include "registry_hive.h"

struct RunContext;

// What the installer commands (Apply Changes, Apply Patch, Is MSI Setup Installed, Transform
// Instance) need from the system: the installer session and the database, the product query,
// the cache folder, files and the registry. The platform gives the Windows operations; tests
// give fakes. Failures come back in the answers, except that a missing msi.dll or function
// raises its binding error (a script error).

// One installer session (install, advertise, reinstall or remove a package, or apply a patch).
struct SessionRequest {
    bool patch = false;
    std::string package;         // the ".msi", or the ".msp" of a patch
    bool install = true;         // false: remove
    bool advertise = false;      // with install only
    std::string data_folder;     // also the patch source
    std::string working_folder;  // the current folder while the installer runs; empty: unchanged
};

// The session's answer: -1 error, 0 cancelled, 1 complete, 2 complete with a restart; the error
// text; the database the session gave a new identity (empty when it gave none).
struct SessionOutcome {
    int answer = 1;
    std::string error_text;
    std::string modified_database;
};

class InstallerServices {
  public:
    virtual ~InstallerServices() = default;

    // Runs the session as a long operation over the run's store, property table, PropertyList,
    // platform setting, new-instance flag, log setting and dialog window.
    virtual SessionOutcome RunSession(RunContext& run, const SessionRequest& request) = 0;
    // Opens the package in direct mode, runs each update with its texts in a record (an update
    // that fails is skipped) and commits.
    virtual void UpdateRows(const std::string& package, const std::vector<RowUpdate>& updates) = 0;
    // is-installed: the product's state is INSTALLSTATE_DEFAULT (5).
    virtual bool IsInstalled(const std::string& product_code) = 0;
    // A new GUID in upper-case registry form, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
    virtual std::string NewGuid() = 0;

    // The Windows family (false: the 9x family).
    virtual bool IsNtFamily() = 0;
    // The running setup program's full path.
    virtual std::string ProgramPath() = 0;
    // The application-data root for an all-users flag, and the cache folder of a revision code
    // under it (empty when the revision code is no braced GUID); both with a trailing "\".
    virtual std::string ApplicationDataRoot(bool all_users) = 0;
    virtual std::string CacheFolder(bool all_users, const std::string& revision_code) = 0;

    // Files. FullPath is GetFullPathNameA's answer (the path itself when it fails). CopyOver
    // gives the target normal attributes and then copies over it; a failed copy leaves the
    // target as it was. RemoveFile is DeleteFileA. ClearFolderTree deletes a folder's contents with
    // every subfolder and keeps the folder (never following a link); RemoveEmptyFolder is
    // RemoveDirectoryA. FileNames lists the files (not folders) directly in a folder.
    virtual bool FileExists(const std::string& path) = 0;
    virtual bool FolderExists(const std::string& path) = 0;
    virtual std::string FullPath(const std::string& path) = 0;
    virtual bool CreateFolderTree(const std::string& folder) = 0;
    virtual bool CopyOver(const std::string& source, const std::string& target) = 0;
    virtual bool WriteNewFile(const std::string& path, std::string_view bytes) = 0;
    virtual void RemoveFile(const std::string& path) = 0;
    virtual void ClearFolderTree(const std::string& folder) = 0;
    virtual bool RemoveEmptyFolder(const std::string& folder) = 0;
    virtual bool MoveFolder(const std::string& from, const std::string& to) = 0;
    virtual std::vector<std::string> FileNames(const std::string& folder) = 0;
    virtual bool DeleteAtRestart(const std::string& path) = 0;
    // The short (8.3) form of an existing path, or nothing.
    virtual std::optional<std::string> ShortPath(const std::string& path) = 0;

    // The registry's string values and keys (the natural view of the process). A missing key or
    // value reads as empty; deleting a key that is missing does nothing.
    virtual std::string ReadRegistryText(RegistryHive hive, const std::string& key,
                                         const std::string& value) = 0;
    virtual bool WriteRegistryText(RegistryHive hive, const std::string& key,
                                   const std::string& value, const std::string& text) = 0;
    virtual void DeleteRegistryKey(RegistryHive hive, const std::string& key) = 0;

    // A diagnostic line: something refused or failed that the run goes on without.
    virtual void Log(std::string_view line) = 0;
};
