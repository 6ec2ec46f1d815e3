#pragma once

#include <string>

// The folder of a CSIDL number, as the engine finds it everywhere (system queries, instance
// folders), with a trailing "\" or empty when there is none:
//  1. Except for 38 and 43: SHGetSpecialFolderLocation(GetDesktopWindow(), C) and
//     SHGetPathFromIDListA; on the NT family, when that path holds "?" or is not an existing
//     folder, SHGetPathFromIDListW (looked up in shell32.dll) in its short form
//     (GetShortPathNameW) in the ANSI code page. The item list goes back to the shell
//     allocator.
//  2. 38 (program files) and 43 (common files): "ProgramFilesDir" or "CommonFilesDir" of
//     HKEY_LOCAL_MACHINE "SOFTWARE\Microsoft\Windows\CurrentVersion", opened with
//     `registry_view` (0, KEY_WOW64_64KEY or KEY_WOW64_32KEY) added to KEY_READ.
//  3. Still empty: SHGetFolderPathA(GetDesktopWindow(), C, NULL, 0) of shfolder.dll (loaded from
//     the system folder), or, when its path holds "?" or is not an existing folder,
//     SHGetFolderPathW in its short form.
std::string FolderOfCsidl(int csidl, unsigned long registry_view = 0);
