#pragma once

#include <optional>
#include <string>

#include "instance_folders.h"
#include "instance_system.h"
#include "run_context.h"
#include "session_steps.h"

// The setup instance: identity, folders, maintenance detection and the instance data of a run.
// It is the session steps of a setup (session_steps.h): Bootstrap, Patch mode, Resume cleanup,
// the UNINSTALLLINK refresh and WriteInstanceData here, the component steps as the steps give
// them.
//
// Bootstrap, in this order:
//  1. A valid "instance.dat" in the setup program's folder replaces the script's product code,
//     revision code and title (instance_identity.h; an invalid one is ignored, with a log line).
//  2. PRODUCTCODE and REVISIONCODE ("Bootstrap").
//  3. UNINSTALLLINK = cache folder for the default all-users flag + program file name; empty
//     when the revision code gives no cache folder ("Bootstrap").
//  4. The bootstrap data folder is the data folder; with media layout 2 the data folder becomes
//     the cache folder (the old one is kept as the previous data folder). DATADIR ("Bootstrap").
//  5. NEEDSUPGRADE: installed (state 5) and another package; 6. MAINTENANCE: installed and the
//     same package (codes compared in lower case). A failed query gives "FALSE" to both.
//  7. The installed baseline is 0.
//  8. Maintenance: the instance data is loaded, the baseline is the size of its selection, and
//     the ".par" file beside it replaces PropertyList.
//  9. Otherwise: the component lists are cleared and the predefined component defined,
//     PropertyList emptied, TARGETDIR = default target folder, STARTMENU = title, ALLUSERS = the
//     default all-users flag ("Bootstrap"); then instance data found at its location is loaded.
// 10. NEWINSTANCE ("Initialization"): "TRUE" when no valid "instance.dat" was read and the run
//     is a maintenance or an upgrade, else "FALSE".
//
// Instance data files are read bounded: a damaged ".dat" gives what it holds (the component
// lists after a missing "$" are empty, the values present are declared); a ".par" of an odd
// number of lines loses its unpaired last line.

// The setup program's own names.
struct SetupProgramName {
    std::string folder;     // with a trailing "\"
    std::string file_name;  // e.g. "setup.exe"
    std::string base_name;  // the file name without its extension
};

class SetupInstance : public SessionSteps {
  public:
    SetupInstance(InstanceSystem& system, SetupProgramName program)
        : system_(system), program_(std::move(program)) {}

    void Bootstrap(RunContext& run) override;

    // The runner's prologue, when the patch package exists: the revision code of the installed
    // instance is the name of the folder of the program that the uninstall entry of TITLE
    // starts (HKEY_CURRENT_USER, else HKEY_LOCAL_MACHINE; between the first pair of double
    // quotes of "UninstallString"). Its instance data is loaded, the size of its selection added
    // to the baseline, its ".par" loaded; the setup's own revision code stays. Nothing when the
    // entry has no quoted path or the folder name is no braced GUID.
    void PatchMode(RunContext& run) override;

    // Deletes the resume value (characters 2 to 9 of a braced-GUID product code) from
    // "SOFTWARE\Microsoft\Windows\CurrentVersion\Run\" of both hives; failures are ignored.
    void ResumeCleanup(RunContext& run) override;

    // UNINSTALLLINK for the current ALLUSERS and TITLE: the cache folder for *truth*(ALLUSERS) +
    // program file name; with media layout 3 the quoted path of "UninstallString" under the
    // uninstall key of TITLE (HKEY_LOCAL_MACHINE for all users or on the 9x family, else
    // HKEY_CURRENT_USER). Empty when there is none.
    std::optional<std::string> RefreshUninstallLink(RunContext& run,
                                                    const UninstallLinkInputs& inputs) override;

    // At the end of a run: nothing when the product was removed in this run or the
    // persistent-variable list is empty. After an installation cached in this run, the whole
    // file; otherwise an existing file is updated: its lists and the four lines after them are
    // kept, the persistent variables written with their current values, and its platform line
    // kept. A damaged file (fewer than five "$" lines and four lines after them) is written
    // whole. The new text goes to the file's name + ".dat" and is then moved over the file; on
    // failure the old file stays.
    void WriteInstanceData(RunContext& run) override;

    // Reads an instance data file into the run: the five component lists replace the model's,
    // the data-folder line is skipped, TARGETDIR, ALLUSERS, STARTMENU, the persistent variables
    // and the platform setting are restored ("LoadComponents"). False when there is no file.
    bool LoadInstanceData(RunContext& run, const std::string& path);

  private:
    bool ApplyInstanceFile(ScriptImage& script);
    void DetectInstalled(RunContext& run);
    void LoadPropertyFile(RunContext& run, const InstanceDataLocation& location);
    std::string QuotedUninstallPath(RegistryHive hive, const std::string& title);
    std::string FullInstanceText(RunContext& run);
    std::optional<std::string> UpdatedInstanceText(RunContext& run, const std::string& old_text);
    void ReplaceInstanceFile(const std::string& path, const std::string& text);

    InstanceSystem& system_;
    SetupProgramName program_;
};
