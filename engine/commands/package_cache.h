#pragma once

#include <string>
#include <string_view>

#include "run_context.h"

// The package cache and the registration of an installed product, after a successful Apply
// Changes. D is the cache folder: the application-data root for the current ALLUSERS + the
// revision code + "\".
//
// 1. D + "__ad" marks an advertised product: removed (when empty) after an installation or a
//    removal, created after an advertisement.
// 2. Installation: D is created; with media layout 2 the empty file D + product code; copies
//    with normal attributes, over what is there, of the running program, the package (the one
//    Transform Instance gave a new identity in this run, else the program folder's base +
//    ".msi"), base + ".res", "qor.dll" and "setup.bmp"; the instance data (base + ".dat", the
//    data-folder line in its short form), PropertyList (base + ".par") and the setup language
//    (base + ".lan", deleted when none is in effect). The run flags: cached, not removed.
// 3. Removal: with media layout 2 the marker file goes; D's contents and D itself are deleted.
//    When D stays (a file in use), it is moved beside itself to "~" + the first free number
//    n, and the moved program, "qor.dll" and folder are deleted at the next restart; when even
//    the move fails, D's remaining files and D are deleted at the next restart where they are.
//    The run flag: removed.
// 4. Registration. After a removal or an advertisement the keys "...\Uninstall\" + TITLE and
//    "SOFTWARE\Halvorne\Corvelle\Ident.Cache\" + product code go from both hives. After an
//    installation the uninstall entry is written (under HKEY_LOCAL_MACHINE for all users or on
//    the 9x family, else HKEY_CURRENT_USER), the Ident.Cache key's default value = D, and
//    D + "instance.dat" (product code, revision code, title).
//
// Guards, since these names come from the script and the instance data: nothing is cached,
// moved or deleted without a cache folder that is the application-data root + a braced GUID
// (an empty or odd revision code would make D the root itself); an empty TITLE, or one that
// holds "\" or is "." or "..", names no uninstall key of its own (deleting it would delete the
// whole Uninstall key); a product code that is no braced GUID names no Ident.Cache key. Each
// refusal is a log line. A copy whose source is its target (a run from D) is skipped.

enum class InstallAction { kInstall, kRemove, kAdvertise };

void RecordInstallation(RunContext& run, InstallAction action);

// The uninstall key of a title, "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\" + title,
// or empty when the title names no key of its own.
std::string UninstallKeyOf(std::string_view title);
