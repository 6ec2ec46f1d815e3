/*
 * Carries out the setup instance's session steps over the InstanceSystem interface, which keeps
 * file, registry and msi access behind one seam. Bootstrap fixes the identity, folders and
 * maintenance flags, then loads instance data and the property file through LoadInstanceData and
 * LoadPropertyFile. PatchMode uses the same loaders for the installed instance that it finds
 * through that instance's uninstall entry. WriteInstanceData either writes the whole selection
 * text or patches an existing file by keeping its lists and four value lines. Either way the new
 * text goes through a temporary file that is moved over the target.
 */
#include "setup_instance.h"

#include <vector>

#include "component_model.h"
#include "instance_identity.h"
#include "selection_file.h"
#include "source_tags.h"

namespace {

// Looked for in the setup program's own folder by ApplyInstanceFile.
constexpr char kInstanceFile[] = "instance.dat";
// Ends with a backslash so the product title can be appended directly to form the entry's key.
constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\";
constexpr char kUninstallString[] = "UninstallString";
constexpr std::string_view kLineEnd = "\r\n";
// An instance data file starts with five component lists, each closed by a line holding only "$".
constexpr std::size_t kListSections = 5;
constexpr std::size_t kValueLines = 4;  // TARGETDIR, ALLUSERS, STARTMENU, data folder

// The text between the first pair of double quotes; nothing without such a pair.
std::optional<std::string> FirstQuoted(const std::string& text) {
    const std::size_t open = text.find('"');
    if (open == std::string::npos) return std::nullopt;
    // Example: the command "\"C:\x\setup.exe\" /u" gives C:\x\setup.exe; a text with only one
    // quote gives nothing.
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string::npos) return std::nullopt;
    return text.substr(open + 1, close - open - 1);
}

// The name of the folder that holds a file: "C:\a\{GUID}\setup.exe" gives "{GUID}".
std::string ContainingFolderName(const std::string& file) {
    // Cuts off the file name; with no backslash at all, npos + 1 wraps to 0 and the folder is
    // empty.
    const std::string folder = file.substr(0, file.find_last_of('\\') + 1);
    std::string trimmed = folder;
    while (!trimmed.empty() && trimmed.back() == '\\') trimmed.pop_back();
    // Trailing backslashes are stripped first, so "C:\a\{GUID}\setup.exe" gives folder
    // "C:\a\{GUID}\", then "C:\a\{GUID}", then "{GUID}"; a folder with no remaining backslash,
    // such as "C:", is returned whole.
    const std::size_t separator = trimmed.find_last_of('\\');
    return separator == std::string::npos ? trimmed : trimmed.substr(separator + 1);
}

bool IsPlatformSetting(std::string_view text) {
    // UpdatedInstanceText keeps an old file's last line as the platform setting only when it is
    // one of these names.
    return text == "Win32" || text == "ia64" || text == "x64";
}

}  // namespace

// ---- Bootstrap ------------------------------------------------------------------------------

bool SetupInstance::ApplyInstanceFile(ScriptImage& script) {
    // program_.folder already ends with a backslash.
    const std::string path = program_.folder + kInstanceFile;
    // A missing file is not logged; only a file that exists but cannot be read or parsed is.
    if (!system_.FileExists(path)) return false;
    const std::optional<std::string> text = system_.ReadFile(path);
    // An unreadable file and a text that does not parse reach the same log line.
    const std::optional<InstanceIdentity> identity =
        text ? ParseInstanceFile(*text) : std::nullopt;
    if (!identity) {
        system_.Log("ignored \"" + path +
                    "\": not three lines with a braced GUID product and revision code");
        return false;
    }
    // The script's codes and title are overwritten only when an identity was parsed; otherwise
    // they stay as the script holds them.
    script.ProductCode = identity->product_code;
    script.RevisionCode = identity->revision_code;
    script.ProductTitle = identity->title;
    return true;
}

void SetupInstance::DetectInstalled(RunContext& run) {
    const ScriptImage& script = run.script;
    bool installed = false;
    bool same = false;
    bool different = false;
    // A failed installed-query counts as not installed, so neither flag is set.
    switch (system_.QueryInstalled(script.ProductCode)) {
        case InstalledAnswer::kInstalled:
            installed = true;
            break;
        case InstalledAnswer::kNotInstalled:
        case InstalledAnswer::kQueryFailed:
            break;
    }
    // Packages are compared only for an installed product: kSame sets MAINTENANCE, kDifferent sets
    // NEEDSUPGRADE, and a failed comparison leaves both FALSE.
    if (installed) {
        switch (system_.ComparePackage(script.ProductCode, script.RevisionCode)) {
            case PackageAnswer::kSame:
                same = true;
                break;
            case PackageAnswer::kDifferent:
                different = true;
                break;
            case PackageAnswer::kQueryFailed:
                break;
        }
    }
    // Both flags are declared on every path, so the later reads in Bootstrap always find a value.
    run.store.Declare("NEEDSUPGRADE", VariableStore::TruthText(different), kTagBootstrap);
    run.store.Declare("MAINTENANCE", VariableStore::TruthText(same), kTagBootstrap);
}

void SetupInstance::Bootstrap(RunContext& run) {
    ScriptImage& script = run.script;
    VariableStore& store = run.store;
    SessionState& session = run.session;

    // Must run before the codes are declared and the folders computed, because it may replace the
    // product code, revision code and title they use.
    const bool instance_file = ApplyInstanceFile(script);
    store.Declare("PRODUCTCODE", script.ProductCode, kTagBootstrap);
    store.Declare("REVISIONCODE", script.RevisionCode, kTagBootstrap);

    const bool all_users = DefaultAllUsers(system_);
    const std::string target = DefaultTargetFolder(system_, script.ProductTitle);
    // The cache folder depends on the all-users default and the revision code; an empty result
    // makes UNINSTALLLINK empty as well.
    const std::string cache = CacheFolder(system_, all_users, script.RevisionCode);
    if (cache.empty()) {
        system_.Log("no cache folder: the revision code \"" + script.RevisionCode +
                    "\" is not a braced GUID");
    }
    store.Declare("UNINSTALLLINK", cache.empty() ? std::string() : cache + program_.file_name,
                  kTagBootstrap);

    // Recorded before the layout-2 switch and updated along with it, so the bootstrap data folder
    // always matches the folder in use.
    session.bootstrap_data_folder = session.data_folder;
    // With media layout 2 and a cache folder, data is taken from the cache, and the setup folder's
    // data folder is kept as the previous one.
    if (script.MediaLayout == 2 && !cache.empty()) {
        session.previous_data_folder = session.data_folder;
        session.data_folder = cache;
        session.bootstrap_data_folder = cache;
    }
    store.Declare("DATADIR", session.data_folder, kTagBootstrap);

    // Uses the final PRODUCTCODE and REVISIONCODE, so it must follow ApplyInstanceFile.
    DetectInstalled(run);
    // Starts at zero; the maintenance branch raises it to the loaded selection's size, and
    // PatchMode later adds to it.
    run.components.SetInstalledBaseline(0);

    const InstanceDataLocation location =
        FindInstanceData(system_, script.RevisionCode, program_.base_name);
    // An empty location leaves the instance language file empty.
    session.instance_language_file = location.empty() ? std::string() : location.LanguageFile();
    // Reads the flag back from the store, so the value DetectInstalled declared decides the
    // branch.
    if (VariableStore::Truth(store.Read("MAINTENANCE"))) {
        if (!location.empty() && LoadInstanceData(run, location.DataFile())) {
            run.components.SetInstalledBaseline(run.components.SelectedSize());
        }
        // The property file is loaded even when the data file is missing or unreadable.
        LoadPropertyFile(run, location);
    } else {
        // A fresh install starts from the script's component sizes with only the predefined
        // component; instance data found afterwards may replace these lists and restore TARGETDIR,
        // ALLUSERS and STARTMENU over the defaults declared here.
        run.components.Reset(script.ComponentSizes);
        run.components.Define(kPredefinedComponent, "", true);
        run.property_list = PropertyList();
        store.Declare("TARGETDIR", target, kTagBootstrap);
        store.Declare("STARTMENU", script.ProductTitle, kTagBootstrap);
        store.Declare("ALLUSERS", VariableStore::TruthText(all_users), kTagBootstrap);
        if (!location.empty()) LoadInstanceData(run, location.DataFile());
    }

    // Example: a maintenance run whose identity came from a valid instance.dat gives NEWINSTANCE
    // "FALSE", and the same run without that file gives "TRUE".
    const bool upgrade_or_maintenance = VariableStore::Truth(store.Read("MAINTENANCE")) ||
                                        VariableStore::Truth(store.Read("NEEDSUPGRADE"));
    store.Declare("NEWINSTANCE", VariableStore::TruthText(!instance_file && upgrade_or_maintenance),
                  kTagInitialization);
}

// ---- Instance data files --------------------------------------------------------------------

bool SetupInstance::LoadInstanceData(RunContext& run, const std::string& path) {
    // A missing file returns false without a log line; an unreadable one is logged.
    if (!system_.FileExists(path)) return false;
    const std::optional<std::string> text = system_.ReadFile(path);
    if (!text) {
        system_.Log("the instance data \"" + path + "\" cannot be read");
        return false;
    }
    const SelectionFileRead read = ReadSelectionFile(*text);
    // The file's lists replace the model's; the installed baseline is left alone, and callers
    // adjust it from SelectedSize after a true return.
    run.components.ReplaceLists(read.file.lists);
    RestoreSelectionValues(read, run.store, run.session.platform_mode);
    return true;
}

void SetupInstance::LoadPropertyFile(RunContext& run, const InstanceDataLocation& location) {
    if (location.empty() || !system_.FileExists(location.PropertyFile())) return;
    const std::optional<std::string> text = system_.ReadFile(location.PropertyFile());
    if (!text) {
        system_.Log("the property file \"" + location.PropertyFile() + "\" cannot be read");
        return;
    }
    const std::vector<std::string_view> lines = SplitAtLineEnds(*text);
    // Only an even number of lines is kept as name/value pairs: with 5 lines, 5 & ~1 is 4, so the
    // unpaired last line is dropped.
    std::vector<std::string> pairs(lines.begin(), lines.begin() + (lines.size() & ~std::size_t{1}));
    run.property_list = PropertyList(std::move(pairs));
}

// ---- Patch mode, resume cleanup, UNINSTALLLINK ----------------------------------------------

std::string SetupInstance::QuotedUninstallPath(RegistryHive hive, const std::string& title) {
    // The first quoted part of the entry's UninstallString is the program path; no value or no
    // quoted part gives an empty string.
    const std::string value =
        system_.ReadRegistryText(hive, kUninstallKey + title, kUninstallString);
    return FirstQuoted(value).value_or(std::string());
}

void SetupInstance::PatchMode(RunContext& run) {
    const std::string title = run.store.ReadOrEmpty("TITLE");
    // The current user's entry is tried first, and the machine's only when that read gives empty
    // text.
    std::string command =
        system_.ReadRegistryText(RegistryHive::kCurrentUser, kUninstallKey + title, kUninstallString);
    if (command.empty()) {
        command = system_.ReadRegistryText(RegistryHive::kLocalMachine, kUninstallKey + title,
                                           kUninstallString);
    }
    const std::optional<std::string> program = FirstQuoted(command);
    if (!program) {
        system_.Log("patch mode skipped: no quoted program in the uninstall entry of \"" + title +
                    "\"");
        return;
    }
    // The installed revision code is the name of the folder holding the uninstall program, e.g.
    // "C:\x\{GUID}\setup.exe" gives "{GUID}".
    const std::string installed_revision = ContainingFolderName(*program);
    if (!IsBracedGuid(installed_revision)) {
        system_.Log("patch mode skipped: \"" + installed_revision + "\" is no revision code");
        return;
    }
    const InstanceDataLocation location =
        FindInstanceData(system_, installed_revision, program_.base_name);
    // No instance data location means nothing is loaded, without a log line.
    if (location.empty()) return;
    run.session.instance_language_file = location.LanguageFile();
    // The baseline is taken before loading, so the installed selection's size is added to it
    // instead of replacing it.
    const std::int64_t baseline = run.components.InstalledBaseline();
    if (LoadInstanceData(run, location.DataFile())) {
        run.components.SetInstalledBaseline(baseline + run.components.SelectedSize());
    }
    LoadPropertyFile(run, location);
}

void SetupInstance::ResumeCleanup(RunContext& run) {
    // No value name means no registry value is touched.
    const std::optional<std::string> name = ResumeValueName(run.script.ProductCode);
    if (!name) return;
    // The value is deleted from both hives, and failures are not reported.
    system_.DeleteRegistryValue(RegistryHive::kCurrentUser, kRunKey, *name);
    system_.DeleteRegistryValue(RegistryHive::kLocalMachine, kRunKey, *name);
}

std::optional<std::string> SetupInstance::RefreshUninstallLink(
    RunContext& run, const UninstallLinkInputs& inputs) {
    const bool for_all = VariableStore::Truth(inputs.all_users);
    // Media layout 3 takes the link from the registered uninstall command instead of the cache
    // folder, using the machine's entry for all users and on the 9x family.
    if (run.script.MediaLayout == 3) {
        const bool machine = for_all || !system_.IsNtFamily();
        return QuotedUninstallPath(
            machine ? RegistryHive::kLocalMachine : RegistryHive::kCurrentUser, inputs.title);
    }
    // Example: cache folder "C:\c\{GUID}\" with file name "setup.exe" gives
    // "C:\c\{GUID}\setup.exe"; no cache folder gives an empty link, not nothing.
    const std::string cache = CacheFolder(system_, for_all, run.script.RevisionCode);
    return cache.empty() ? std::string() : cache + program_.file_name;
}

// ---- WriteInstanceData ----------------------------------------------------------------------

std::string SetupInstance::FullInstanceText(RunContext& run) {
    SelectionFile file = CollectSelection(run.components, run.store, run.session.platform_mode);
    const std::string& data_folder = run.session.data_folder;
    // The data-folder line uses the short form when ShortPath gives one, else the path as it
    // stands.
    file.data_folder = system_.ShortPath(data_folder).value_or(data_folder);
    return SelectionFileText(file);
}

std::optional<std::string> SetupInstance::UpdatedInstanceText(RunContext& run,
                                                               const std::string& old_text) {
    const std::vector<std::string_view> lines = SplitAtLineEnds(old_text);
    std::size_t at = 0;
    // Stops just after the fifth "$" line, because at is advanced after each examined line;
    // running out of lines first marks the file as damaged.
    for (std::size_t ended = 0; ended < kListSections; ++at) {
        if (at == lines.size()) return std::nullopt;
        if (lines[at] == "$") ++ended;
    }
    // Example: 10 lines with the fifth "$" at index 6 give at = 7, leaving only 3 of the 4 value
    // lines, so the file counts as damaged.
    if (lines.size() - at < kValueLines) return std::nullopt;
    at += kValueLines;

    std::string text;
    // The lists and the four value lines are copied as they are, each re-terminated with CRLF.
    for (std::size_t i = 0; i < at; ++i) {
        text += lines[i];
        text += kLineEnd;
    }
    // The old file's lines after the value lines are dropped; each current persistent variable is
    // written as its name and its newline-encoded value.
    for (const std::string& name : run.store.PersistentNames()) {
        text += name;
        text += kLineEnd;
        text += VariableStore::NewlineEncode(run.store.ReadOrEmpty(name));
        text += kLineEnd;
    }
    const std::string_view last = lines.back();
    text += kPlatformPairName;
    text += kLineEnd;
    // The old last line is kept only when it names a known platform and lies after the value
    // lines; otherwise the session's platform mode is written.
    text += IsPlatformSetting(last) && lines.size() > at ? last : run.session.platform_mode;
    text += kLineEnd;
    return text;
}

void SetupInstance::ReplaceInstanceFile(const std::string& path, const std::string& text) {
    // The temporary name is the target plus ".dat", so "x.dat" is written as "x.dat.dat" first.
    const std::string temporary = path + ".dat";
    if (!system_.WriteNewFile(temporary, text)) {
        system_.Log("the instance data \"" + temporary + "\" cannot be written");
        // A partial temporary file is removed, and the existing file is left untouched.
        system_.RemoveFile(temporary);
        return;
    }
    if (!system_.MoveFileOver(temporary, path)) {
        system_.Log("the instance data \"" + path + "\" cannot be replaced");
        system_.RemoveFile(temporary);
    }
}

void SetupInstance::WriteInstanceData(RunContext& run) {
    // Nothing is written after a removal in this run or when no variable is persistent.
    if (run.session.removed_in_run || run.store.PersistentNames().empty()) return;
    const InstanceDataLocation location =
        FindInstanceData(system_, run.script.RevisionCode, program_.base_name);
    if (location.empty()) return;
    const std::string path = location.DataFile();

    std::optional<std::string> text;
    // A run that cached the installation writes the whole selection; otherwise only an existing
    // file is updated, and with no file nothing is written.
    if (run.session.cached_in_run) {
        text = FullInstanceText(run);
    } else if (system_.FileExists(path)) {
        const std::optional<std::string> old_text = system_.ReadFile(path);
        if (old_text) text = UpdatedInstanceText(run, *old_text);
        if (!text) {
            // An unreadable or damaged old file is replaced by the whole text instead of being
            // skipped.
            system_.Log("the instance data \"" + path + "\" is damaged: written whole");
            text = FullInstanceText(run);
        }
    } else {
        return;
    }
    // The folder is created first, because a whole file may be written where no folder exists yet.
    if (!system_.CreateFolderTree(location.folder)) {
        system_.Log("the folder \"" + location.folder + "\" cannot be created");
        return;
    }
    ReplaceInstanceFile(path, *text);
}
