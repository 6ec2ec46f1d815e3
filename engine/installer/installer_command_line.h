#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What the installer session hands to Windows Installer besides the package: the folders in
// the forms the installer receives, the install and patch command lines and the properties of
// a removal.

// The folders of one session, as the session thread prepared them (short forms where they
// could be made). `quote_data` is set when the data folder or the patch source has no short form
// or its short form still holds a blank; `quote_msi` the same for the package's folder.
struct SessionFolders {
    std::string data_folder;   // trailing backslash
    std::string msi_folder;    // folder of the package, trailing backslash
    std::string media_path;    // MediaPathOf(data folder)
    std::string patch_source;  // patch mode only
    bool quote_data = false;
    bool quote_msi = false;
};

// The parent folder of the data folder, with a trailing backslash and without its drive
// ("C:\Setup\data\" gives "\Setup\"; "\\server\share\Setup\data\" gives "\Setup\").
std::string MediaPathOf(std::string_view data_folder);

// Data folder + ";" + package folder, in double quotes as a whole when either needs quoting.
std::string SourceList(const SessionFolders& folders);

// ALLUSERS of the command line: "ALLUSERS=1 " when the variable holds exactly "TRUE",
// otherwise the empty value ALLUSERS="" and a blank.
std::string AllUsersArgument(bool all_users);

// Whether the exported variables hold ALLUSERS (name in any letter case) with exactly "TRUE".
bool AllUsersRequested(const std::vector<std::pair<std::string, std::string>>& variables);

// What an install-mode session with install true asks for.
enum class InstallKind {
    kInstall,    // ADDLOCAL=ALL
    kAdvertise,  // ADVERTISE=ALL
    kReinstall,  // the product is installed already: REINSTALL=ALL REINSTALLMODE=vomus
};

// An installed product is reinstalled whatever the script asked for; otherwise advertised when
// asked, else installed.
InstallKind InstallKindOf(bool installed, bool advertise);

// The command line of MsiInstallProductA.
std::string InstallCommandLine(InstallKind kind, bool all_users, const SessionFolders& folders);

// The command line of MsiApplyPatchA.
std::string PatchCommandLine(bool all_users, const SessionFolders& folders);

// The properties a removal sets on the opened package before its INSTALL action, in order.
std::vector<std::pair<std::string, std::string>> RemovalProperties(bool all_users,
                                                                   const SessionFolders& folders);
