/*
 * Derives a setup instance's folders from the shell folders that InstanceSystem reports, each
 * returned with a trailing "\" or empty. CacheFolder builds on ApplicationDataRoot, and
 * FindInstanceData looks in the per-user cache folder before the all-users one.
 */
#include "instance_folders.h"

#include "instance_identity.h"

namespace {

std::string WithBackslash(std::string folder) {
    // An empty folder stays empty rather than becoming "\", so a missing folder is still seen as
    // missing.
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

}  // namespace

std::string ParentFolder(const std::string& folder) {
    std::string path = folder;
    while (!path.empty() && path.back() == '\\') path.pop_back();
    const std::size_t separator = path.find_last_of('\\');
    if (separator == std::string::npos) return {};
    return path.substr(0, separator + 1);
}

std::string ApplicationDataRoot(InstanceSystem& system, bool all_users) {
    // On the 9x family the all_users flag plays no part.
    if (!system.IsNtFamily()) return WithBackslash(system.SpecialFolder(kCsidlProgramFilesCommon));
    std::string root;
    if (all_users) {
        root = system.SpecialFolder(kCsidlCommonAppData);
    } else {
        root = system.SpecialFolder(kCsidlLocalAppData);
        if (root.empty()) root = system.SpecialFolder(kCsidlAppData);
    }
    if (root.empty()) {
        const std::string parent = ParentFolder(system.SpecialFolder(kCsidlDesktop));
        // When the desktop has no parent, the root stays empty, and so does the result.
        if (!parent.empty()) root = parent + "Application Data\\";
    }
    return WithBackslash(root);
}

bool DefaultAllUsers(InstanceSystem& system) {
    return system.IsNtFamily() && system.IsAdministrator();
}

std::string CacheFolder(InstanceSystem& system, bool all_users, const std::string& revision_code) {
    // A code that is not a braced GUID gives no folder at all, so a cache folder is never the root
    // itself.
    if (!IsBracedGuid(revision_code)) return {};
    const std::string root = ApplicationDataRoot(system, all_users);
    if (root.empty()) return {};
    return root + revision_code + "\\";
}

std::string DefaultTargetFolder(InstanceSystem& system, const std::string& title) {
    std::string base;
    if (!system.IsNtFamily() || system.IsAdministrator()) {
        base = WithBackslash(system.SpecialFolder(kCsidlProgramFiles));
    } else {
        base = ParentFolder(system.SpecialFolder(kCsidlPersonal));
    }
    return base + title + "\\";
}

InstanceDataLocation FindInstanceData(InstanceSystem& system, const std::string& revision_code,
                                      const std::string& base_name) {
    const InstanceDataLocation per_user{CacheFolder(system, false, revision_code), base_name};
    // An empty per-user folder ends the search with an empty location.
    if (per_user.empty()) return {};
    if (system.FileExists(per_user.DataFile())) return per_user;
    // The all-users location is returned without checking that its file exists.
    return InstanceDataLocation{CacheFolder(system, true, revision_code), base_name};
}
