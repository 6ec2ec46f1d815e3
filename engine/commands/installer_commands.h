#pragma once

#include <vector>

#include "command_branches.h"

// The installer commands that act when they run.
//
// "Apply Changes" (1 progress dialog name, 2 result variable, 3 install, 4 remove when 3 is
// false, else advertise) and "Apply Patch" (1 result variable):
// 1. The installed source folder: the folder of the program that "UninstallString" of the
//    uninstall entry of TITLE names (HKEY_LOCAL_MACHINE for all users or on the 9x family, else
//    HKEY_CURRENT_USER), or the source folder of the command line when one was given.
// 2. The setup sources are missing when the marker file (the compiled product code) is not in
//    the installed source folder (media layout 3) or in the data folder (otherwise).
// 3. Missing sources are searched for by Apply Patch, and by Apply Changes in maintenance with
//    3 true; never with media layout 2. The folder browser, titled "Please locate your original
//    setup sources to continue operation", repeats until the marker file is in the chosen
//    folder or its "data\", which becomes the data folder. Cancelled (or silent): LASTERROR is
//    "Original setup sources required to complete operation, sources not found", the result
//    "CANCEL", and the statement ends.
// 4. Media layout 2: the media block "OFFLINE\" is made present; a failure shows its text in a
//    stop box (unless silent) and ends the run.
// 5. MSINTEMP = the temporary folder is recorded.
// 6. Apply Patch: the session in patch mode with the ".msp" beside the package and the data
//    folder as its source.
// 7. Apply Changes: while a setup language is in effect, ProductLanguage (the property table
//    only) = the language's identifier, and the translation tables are written into the
//    package; then the session in install mode, its working folder the folder of the progress
//    dialog file (support folder + 1 + ".dfm").
// 8. The session's error text goes to LASTERROR; the result variable, declared when missing,
//    gets "ERROR", "CANCEL", "COMPLETE" or "REBOOT" (then also REBOOTCOMPUTER = "TRUE").
// 9. After a complete Apply Changes the package is cached and registered (package_cache.h).
//
// "Is MSI Setup Installed" (1 product code, 2 result variable): "TRUE" when the path-normalised
// product code is installed (state 5), else "FALSE", with the source tag "MsiQueryProductState".
//
// "Transform Instance": when NEWINSTANCE is true and no ".msp" lies beside the package, the
// product gets a new product code and revision code (new GUIDs), the run's new-instance flag
// is set (the installer session then gives the package that identity) and Bootstrap runs
// again, so every value derived from the identity belongs to the new instance.
std::vector<NamedBranch> InstallerCommandBranches();
