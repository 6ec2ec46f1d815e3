/*
 * Records what a successful Apply Changes did to a product. RecordInstallation reads ALLUSERS and
 * TITLE, splits the running program's path and has CheckedCacheFolder vet the cache folder. It
 * then creates or removes the advertised marker folder and dispatches on the action. An
 * installation copies the package into the cache and writes the uninstall and Ident.Cache entries.
 * A removal deletes the cache (moving it aside, or scheduling deletion at restart, when it stays)
 * and the registry entries; an advertisement deletes only the registry entries. A cache folder,
 * title or product code that fails its check only yields a log line.
 */
#include "package_cache.h"

#include <cstddef>
#include <optional>
#include <vector>

#include "braced_guid.h"
#include "command_parameters.h"
#include "installer_services.h"
#include "selection_file.h"

namespace {

// Both key prefixes end in a backslash, so an appended title or product code becomes a subkey of
// its own.
constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char kIdentCacheKey[] = "SOFTWARE\\Halvorne\\Corvelle\\Ident.Cache\\";
// The folder inside the cache whose presence marks an advertised product; RecordInstallation
// creates it for an advertisement and removes it, when empty, for the other actions.
constexpr char kAdvertisedMarker[] = "__ad";
// Every text file written into the cache ends each line with CR LF, the last line included.
constexpr char kLineEnd[] = "\r\n";
// The highest "~" + n tried beside a cache folder that stays after its removal.
constexpr int kMovedFolderLimit = 10000;

// The parts of the running setup program's path.
struct ProgramParts {
    // Empty when the path has no separator, so the copy sources then become bare file names.
    std::string folder;     // with a trailing "\"
    std::string file_name;  // e.g. "setup.exe"
    std::string base_name;  // the file name without its extension
};

// Splits at the last backslash, slash or colon: "C:\Setup\setup.exe" gives folder "C:\Setup\",
// file name "setup.exe" and base "setup". The dot is searched only in the file name, so "a.b.exe"
// gives base "a.b" and a name without a dot is its own base.
ProgramParts SplitProgramPath(const std::string& path) {
    ProgramParts parts;
    const std::size_t separator = path.find_last_of("\\/:");
    parts.folder = separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
    parts.file_name = separator == std::string::npos ? path : path.substr(separator + 1);
    const std::size_t dot = parts.file_name.find_last_of('.');
    parts.base_name = dot == std::string::npos ? parts.file_name : parts.file_name.substr(0, dot);
    return parts;
}

// Only A to Z are folded to lower case; every other byte must match exactly, and texts of
// different lengths differ at once.
bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The cache folder of the run, when it is the application-data root + a braced GUID + "\";
// otherwise nothing (with a log line).
std::optional<std::string> CheckedCacheFolder(RunContext& run, bool all_users) {
    InstallerServices& system = run.installer;
    const std::string& revision = run.script.RevisionCode;
    const std::string cache = system.CacheFolder(all_users, revision);
    const std::string root = system.ApplicationDataRoot(all_users);
    // Example: with root "C:\Data\" and cache "C:\Data\{...}\", the text between them, without the
    // final backslash, must be a braced GUID. A cache equal to the root fails the size test, so
    // the root itself is never cleared.
    const bool inside_root =
        !cache.empty() && !root.empty() && cache.size() > root.size() &&
        cache.compare(0, root.size(), root) == 0 && cache.back() == '\\' &&
        IsBracedGuid(cache.substr(root.size(), cache.size() - root.size() - 1));
    if (!inside_root) {
        system.Log("no cache folder: the revision code \"" + revision +
                   "\" is not a braced GUID; the package is not cached and no cache folder is "
                   "removed");
        return std::nullopt;
    }
    return cache;
}

// HKEY_LOCAL_MACHINE for all users and on systems outside the NT family; HKEY_CURRENT_USER only
// for a per-user NT installation.
RegistryHive EntryHive(RunContext& run, bool all_users) {
    return all_users || !run.installer.IsNtFamily() ? RegistryHive::kLocalMachine
                                                    : RegistryHive::kCurrentUser;
}

// Copies a file into the cache, unless the source is the target itself (a run from the cache).
void CopyIntoCache(InstallerServices& system, const std::string& source,
                   const std::string& target) {
    // Full paths are compared so that a run from the cache folder, where source and target are the
    // same file, copies nothing.
    if (SameTextIgnoringCase(system.FullPath(source), system.FullPath(target))) return;
    system.CopyOver(source, target);
}

// Each line gets CR LF appended, the last one included; an empty list gives an empty text.
std::string LinesText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += kLineEnd;
    }
    return text;
}

// The folder tree is created before any write, and each copy overwrites what is already there. The
// package source is the database that Transform Instance gave a new identity in this run when one
// is set, else base + ".msi" beside the program; either way, the cached copy is named base +
// ".msi".
void CachePackage(RunContext& run, const std::string& cache, const ProgramParts& program) {
    InstallerServices& system = run.installer;
    system.CreateFolderTree(cache);
    // Media layout 2 leaves an empty file named by the product code; RemoveCache deletes it under
    // the same condition.
    if (run.script.MediaLayout == 2) system.WriteNewFile(cache + run.script.ProductCode, "");

    CopyIntoCache(system, program.folder + program.file_name, cache + program.file_name);
    const std::string package = run.session.new_instance_database.empty()
                                    ? program.folder + program.base_name + ".msi"
                                    : run.session.new_instance_database;
    CopyIntoCache(system, package, cache + program.base_name + ".msi");
    for (const std::string& name :
         {program.base_name + ".res", std::string("qor.dll"), std::string("setup.bmp")}) {
        CopyIntoCache(system, program.folder + name, cache + name);
    }

    SelectionFile instance = CollectSelection(run.components, run.store, run.session.platform_mode);
    const std::string& data_folder = run.session.data_folder;
    // The data-folder line takes the short form of the path when ShortPath yields one, else the
    // path as it is.
    instance.data_folder = system.ShortPath(data_folder).value_or(data_folder);
    system.WriteNewFile(cache + program.base_name + ".dat", SelectionFileText(instance));
    system.WriteNewFile(cache + program.base_name + ".par", LinesText(run.property_list.Lines()));
    const std::string language_file = cache + program.base_name + ".lan";
    // With no language in effect, the .lan file left by an earlier cached run is deleted, so no
    // old language stays beside the new data.
    if (LanguageInEffect(run)) {
        system.WriteNewFile(language_file, run.translations.SelectedLanguage() + kLineEnd);
    } else {
        system.RemoveFile(language_file);
    }
    // Set only after every write has been issued; for a removal, RecordInstallation sets
    // removed_in_run itself.
    run.session.cached_in_run = true;
    run.session.removed_in_run = false;
}

// The folder beside `cache` named "~" + the first free number.
std::optional<std::string> FreeNeighbour(InstallerServices& system, const std::string& cache) {
    // Searching from before the trailing backslash finds the separator before the folder's own
    // name: for "C:\Data\{G}\", the parent is "C:\Data\" and the first candidate is "C:\Data\~0".
    // A name is free only when neither a folder nor a file has it; after kMovedFolderLimit tries
    // there is none.
    const std::string parent = cache.substr(0, cache.find_last_of('\\', cache.size() - 2) + 1);
    for (int n = 0; n < kMovedFolderLimit; ++n) {
        const std::string candidate = parent + "~" + std::to_string(n);
        if (!system.FolderExists(candidate) && !system.FileExists(candidate)) return candidate;
    }
    return std::nullopt;
}

void RemoveCache(RunContext& run, const std::string& cache, const ProgramParts& program) {
    InstallerServices& system = run.installer;
    if (run.script.MediaLayout == 2) system.RemoveFile(cache + run.script.ProductCode);
    // The contents are cleared first, because RemoveEmptyFolder removes only an empty folder; a
    // folder still present afterwards holds something that could not be deleted.
    system.ClearFolderTree(cache);
    system.RemoveEmptyFolder(cache);
    if (system.FolderExists(cache)) {
        const std::optional<std::string> moved = FreeNeighbour(system, cache);
        // The program copy and qor.dll are scheduled first and the moved folder last, so that the
        // folder's deletion comes after its files.
        if (moved && system.MoveFolder(cache, *moved)) {
            system.DeleteAtRestart(*moved + "\\" + program.file_name);
            system.DeleteAtRestart(*moved + "\\qor.dll");
            system.DeleteAtRestart(*moved);
        } else {
            // The folder holds the running program, which keeps it from moving: what is left
            // goes at the next restart where it is.
            system.Log("the cache folder \"" + cache +
                       "\" could not be moved; it is deleted at the next restart");
            for (const std::string& name : system.FileNames(cache)) {
                system.DeleteAtRestart(cache + name);
            }
            // The folder itself, without its trailing backslash, is scheduled after every file in
            // it.
            system.DeleteAtRestart(cache.substr(0, cache.size() - 1));
        }
    }
}

// Deletes from both hives whichever one the installation used, since ALLUSERS or the system family
// in this run may differ from the installing run. Each refusal is logged once, before the loop.
void DeleteRegistration(RunContext& run, const std::string& title) {
    InstallerServices& system = run.installer;
    const std::string uninstall = UninstallKeyOf(title);
    const std::string& product = run.script.ProductCode;
    if (uninstall.empty()) {
        system.Log("the uninstall entry of the title \"" + title +
                   "\" is not deleted: the title names no key of its own");
    }
    if (!IsBracedGuid(product)) {
        system.Log("the Ident.Cache key of \"" + product +
                   "\" is not deleted: the product code is not a braced GUID");
    }
    for (RegistryHive hive : {RegistryHive::kLocalMachine, RegistryHive::kCurrentUser}) {
        if (!uninstall.empty()) system.DeleteRegistryKey(hive, uninstall);
        if (IsBracedGuid(product)) system.DeleteRegistryKey(hive, kIdentCacheKey + product);
    }
}

// Writes into the hive that EntryHive picks. The uninstall values point at the program copy in the
// cache, whose uninstall command line adds REMOVE=TRUE MODIFY=FALSE. A refused title still lets
// the Ident.Cache key and instance.dat be written.
void WriteRegistration(RunContext& run, const std::string& cache, const ProgramParts& program,
                       bool all_users, const std::string& title) {
    InstallerServices& system = run.installer;
    const RegistryHive hive = EntryHive(run, all_users);
    const std::string uninstall = UninstallKeyOf(title);
    const std::string program_copy = cache + program.file_name;
    if (uninstall.empty()) {
        system.Log("no uninstall entry: the title \"" + title + "\" names no key of its own");
    } else {
        const ScriptImage& script = run.script;
        const std::pair<const char*, std::string> values[] = {
            {"DisplayIcon", program_copy},
            {"DisplayName", title},
            {"UninstallString", "\"" + program_copy + "\" REMOVE=TRUE MODIFY=FALSE"},
            {"ModifyPath", program_copy},
            {"Publisher", script.Company},
            {"Contact", script.Contact},
            {"HelpLink", script.HelpLink},
            {"URLUpdateInfo", script.UpdateUrl},
            {"Comments", script.Comments},
            {"InstallLocation", run.store.ReadOrEmpty("TARGETDIR")},
        };
        // Each value is written as text, including empty ones.
        for (const auto& [name, text] : values) {
            system.WriteRegistryText(hive, uninstall, name, text);
        }
    }
    const std::string& product = run.script.ProductCode;
    if (IsBracedGuid(product)) {
        // The empty value name writes the key's default value, which holds the cache folder path.
        system.WriteRegistryText(hive, kIdentCacheKey + product, "", cache);
    } else {
        system.Log("no Ident.Cache key: the product code \"" + product + "\" is not a braced GUID");
    }
    // Three CR LF lines (product code, revision code, title), written even when a registry entry
    // was refused.
    system.WriteNewFile(cache + "instance.dat",
                        product + kLineEnd + run.script.RevisionCode + kLineEnd + title + kLineEnd);
}

}  // namespace

// Refuses the empty title, "." and "..", and any title with a backslash, because none of them
// names a subkey of its own. "App 1" gives "...\Uninstall\App 1".
std::string UninstallKeyOf(std::string_view title) {
    if (title.empty() || title == "." || title == ".." ||
        title.find('\\') != std::string_view::npos) {
        return {};
    }
    return kUninstallKey + std::string(title);
}

void RecordInstallation(RunContext& run, InstallAction action) {
    InstallerServices& system = run.installer;
    // ALLUSERS, read as a truth value, picks both the cache folder's root and the registry hive.
    const bool all_users = VariableStore::Truth(run.store.ReadOrEmpty("ALLUSERS"));
    const std::string title = run.store.ReadOrEmpty("TITLE");
    const ProgramParts program = SplitProgramPath(system.ProgramPath());
    const std::optional<std::string> cache = CheckedCacheFolder(run, all_users);

    // The marker is handled before the action, so for a removal the marker's removal comes before
    // the cache folder's own clearing.
    if (cache) {
        const std::string marker = *cache + kAdvertisedMarker;
        if (action == InstallAction::kAdvertise) {
            system.CreateFolderTree(marker);
        } else {
            system.RemoveEmptyFolder(marker);
        }
    }
    switch (action) {
        case InstallAction::kInstall:
            // Without a checked cache folder, an installation neither caches nor registers
            // anything; the refusal was already logged.
            if (!cache) return;
            CachePackage(run, *cache, program);
            WriteRegistration(run, *cache, program, all_users, title);
            return;
        case InstallAction::kRemove:
            if (cache) RemoveCache(run, *cache, program);
            // A removal is flagged and its registration deleted even when no cache folder passed
            // the check.
            run.session.removed_in_run = true;
            DeleteRegistration(run, title);
            return;
        case InstallAction::kAdvertise:
            // An advertisement only deletes the registration; its marker folder was created above.
            DeleteRegistration(run, title);
            return;
    }
}
