/*
 * Keeps the installer commands' system in memory: files as a path-to-bytes map, folders as a set
 * of paths ending in "\", registry texts by hive and key, and lists of the sessions, copies and
 * other requests. Folder arguments pass through WithBackslash before lookups, so "C:\a" and
 * "C:\a\" name one folder. "Below a folder" is a plain prefix test on that form, so "C:\ab\x" does
 * not count as below "C:\a\". Files listed in `busy` survive every removal, and folders listed in
 * `unmovable` refuse to move.
 */
#include "fake_installer.h"

#include "braced_guid.h"
#include "run_context.h"

namespace runnertest {

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string WithBackslash(std::string folder) {
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

}  // namespace

// Records the request with the property pairs taken from the run at this moment, then answers
// through `session_answer`, or with a default SessionOutcome when none is set.
SessionOutcome FakeInstaller::RunSession(RunContext& run, const SessionRequest& request) {
    sessions.push_back(
        {request, run.property_table.TakeAll(), run.session.new_instance, run.script.ProductCode});
    return session_answer ? session_answer(request) : SessionOutcome{};
}

// Hands out the queued guids front first; once the queue is empty it returns the same fixed text
// on every call.
std::string FakeInstaller::NewGuid() {
    if (guids.empty()) return "{00000000-0000-0000-0000-000000000000}";
    std::string guid = guids.front();
    guids.erase(guids.begin());
    return guid;
}

std::string FakeInstaller::CacheFolder(bool all_users, const std::string& revision_code) {
    // A revision code that is not a braced GUID gives an empty folder. Otherwise, with the default
    // roots and all users, the result is "C:\ProgramData\{code}\".
    if (!IsBracedGuid(revision_code)) return {};
    return ApplicationDataRoot(all_users) + revision_code + "\\";
}

bool FakeInstaller::FolderExists(const std::string& path) {
    return folders.count(WithBackslash(path)) != 0;
}

bool FakeInstaller::CreateFolderTree(const std::string& folder) {
    std::string path = WithBackslash(folder);
    // Adds every prefix that ends at a backslash: "C:\a\b" adds "C:\", "C:\a\" and "C:\a\b\". It
    // never fails.
    for (std::size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1)) {
        folders.insert(path.substr(0, at + 1));
    }
    return true;
}

bool FakeInstaller::CopyOver(const std::string& source, const std::string& target) {
    // The copy is recorded before the source is checked, so a failed copy still appears in
    // `copies`. An existing target is overwritten.
    copies.emplace_back(source, target);
    auto found = files.find(source);
    if (found == files.end()) return false;
    files[target] = found->second;
    return true;
}

bool FakeInstaller::WriteNewFile(const std::string& path, std::string_view bytes) {
    files[path] = std::string(bytes);
    return true;
}

void FakeInstaller::RemoveFile(const std::string& path) {
    // A busy file is kept without any report to the caller.
    if (busy.count(path) == 0) files.erase(path);
}

void FakeInstaller::ClearFolderTree(const std::string& folder) {
    const std::string prefix = WithBackslash(folder);
    for (auto it = files.begin(); it != files.end();) {
        if (StartsWith(it->first, prefix) && busy.count(it->first) == 0) {
            it = files.erase(it);
        } else {
            ++it;
        }
    }
    // Sub-folders are removed only when nothing lies below them at the moment they are checked;
    // the cleared folder itself is always kept.
    for (auto it = folders.begin(); it != folders.end();) {
        if (*it != prefix && StartsWith(*it, prefix) && !AnythingBelow(*it)) {
            it = folders.erase(it);
        } else {
            ++it;
        }
    }
}

bool FakeInstaller::RemoveEmptyFolder(const std::string& folder) {
    const std::string path = WithBackslash(folder);
    // Fails for an unknown folder or one that still holds a file or sub-folder; otherwise only
    // that entry is removed.
    if (folders.count(path) == 0) return false;
    for (const auto& [file, bytes] : files) {
        if (StartsWith(file, path)) return false;
    }
    for (const std::string& other : folders) {
        if (other != path && StartsWith(other, path)) return false;
    }
    folders.erase(path);
    return true;
}

bool FakeInstaller::MoveFolder(const std::string& from, const std::string& to) {
    const std::string source = WithBackslash(from);
    const std::string target = WithBackslash(to);
    // Fails when the source is unmovable or the target folder already exists; a source with no
    // entries still returns true.
    if (unmovable.count(source) != 0 || folders.count(target) != 0) return false;
    // Renamed entries go into separate containers and are merged afterwards, so nothing is
    // inserted into a container while it is being iterated. With from "C:\a", the file "C:\a\x"
    // becomes "C:\b\x".
    std::map<std::string, std::string> moved_files;
    for (auto it = files.begin(); it != files.end();) {
        if (StartsWith(it->first, source)) {
            moved_files[target + it->first.substr(source.size())] = it->second;
            it = files.erase(it);
        } else {
            ++it;
        }
    }
    files.merge(moved_files);
    std::set<std::string> moved_folders;
    for (auto it = folders.begin(); it != folders.end();) {
        if (StartsWith(*it, source)) {
            moved_folders.insert(target + it->substr(source.size()));
            it = folders.erase(it);
        } else {
            ++it;
        }
    }
    folders.merge(moved_folders);
    return true;
}

std::vector<std::string> FakeInstaller::FileNames(const std::string& folder) {
    const std::string prefix = WithBackslash(folder);
    std::vector<std::string> names;
    for (const auto& [file, bytes] : files) {
        // Keeps only direct children, those with no further backslash after the prefix, as names
        // relative to the folder in map order.
        if (StartsWith(file, prefix) && file.find('\\', prefix.size()) == std::string::npos) {
            names.push_back(file.substr(prefix.size()));
        }
    }
    return names;
}

std::optional<std::string> FakeInstaller::ShortPath(const std::string& path) {
    if (folders.count(WithBackslash(path)) == 0) return std::nullopt;
    // Any known folder gets the same fixed short form.
    return "SHORT~1\\";
}

std::string FakeInstaller::ReadRegistryText(RegistryHive hive, const std::string& key,
                                            const std::string& value) {
    auto found = registry.find({hive, key});
    // A missing key and a missing value both read as empty text, indistinguishable from a stored
    // empty text.
    if (found == registry.end()) return {};
    auto named = found->second.find(value);
    return named == found->second.end() ? std::string() : named->second;
}

bool FakeInstaller::AnythingBelow(const std::string& folder) const {
    const std::string prefix = WithBackslash(folder);
    for (const auto& [file, bytes] : files) {
        // The folder's own entry does not count; only files and other folders under its prefix do.
        if (StartsWith(file, prefix)) return true;
    }
    for (const std::string& other : folders) {
        if (other != prefix && StartsWith(other, prefix)) return true;
    }
    return false;
}

}  // namespace runnertest
