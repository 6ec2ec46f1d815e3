#pragma once

#include <string>

#include "instance_system.h"

// The folders of a setup instance, all with a trailing "\" (or empty when there is none).
//
// - Application-data root for an all-users flag A: on the NT family the common application-data
//   folder when A is true, else the local application-data folder or, when that is empty, the
//   roaming one; when the folder so found is empty, the parent of the desktop folder +
//   "Application Data\". On the 9x family the common program files folder, whatever A is.
// - Default all-users flag: NT family and an administrator.
// - Cache folder: the root for an all-users flag + revision code + "\". A revision code that is
//   not a braced GUID gives no cache folder: the folder would be the root itself, or a folder
//   outside it, and removing an instance deletes its cache folder with all its content.
// - Default target folder: the program-files folder on the 9x family or for an administrator,
//   else the parent of the user's documents folder; then + title + "\".
// - Instance data location: the cache folder for a false all-users flag + base + ".dat" when
//   that file exists, else the same under the root for a true flag. The ".par" and ".lan" files
//   of the instance lie beside it with the same base name.

std::string ApplicationDataRoot(InstanceSystem& system, bool all_users);
bool DefaultAllUsers(InstanceSystem& system);
std::string CacheFolder(InstanceSystem& system, bool all_users, const std::string& revision_code);
std::string DefaultTargetFolder(InstanceSystem& system, const std::string& title);

// The instance data file, and the folder and base name its companions share; empty when the
// revision code gives no cache folder.
struct InstanceDataLocation {
    std::string folder;
    std::string base_name;
    bool empty() const { return folder.empty(); }
    std::string DataFile() const { return folder + base_name + ".dat"; }
    std::string PropertyFile() const { return folder + base_name + ".par"; }
    std::string LanguageFile() const { return folder + base_name + ".lan"; }
};
InstanceDataLocation FindInstanceData(InstanceSystem& system, const std::string& revision_code,
                                      const std::string& base_name);

// The parent folder of a folder (trailing "\" kept), or empty when it has none.
std::string ParentFolder(const std::string& folder);
