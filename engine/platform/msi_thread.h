#pragma once

#include <windows.h>

#include <atomic>
#include <string>

#include "installer_command_line.h"
#include "installer_messages.h"
#include "installer_progress.h"
#include "installer_properties.h"
#include "installer_result.h"
#include "long_operation.h"
#include "msi_binding.h"
#include "transfer_file.h"
#include "translations.h"
#include "variable_store.h"

// The installer session: one Windows Installer transaction for Apply Changes or Apply Patch,
// run on TMSIThread while the script's thread keeps the progress dialog alive.
//
// Before the transaction the thread writes the recorded installer properties into the setup's
// installer database, adapts the database to the setup's platform and leaves the transfer file
// for the database's custom actions; then it installs, advertises or reinstalls through
// MsiInstallProductA, removes through MsiOpenPackageA and MsiDoActionA("INSTALL"), or patches
// through MsiApplyPatchA. Every installer message reaches the UI handler, which turns progress
// into the shared progress record, shows the installer's errors, warnings and questions in
// boxes captioned TITLE (none in a silent session) and answers IDCANCEL once cancel was
// requested.
//
// Whatever ends the thread early (a missing msi.dll function, an unwritable transfer file)
// sets the error flag with its text. The transfer file holds every variable, passwords too,
// and is deleted on every path. The done flag is set last.

// The engine's texts that the session shows, looked up in the engine message table by the
// starter (the session thread does not read the translations).
struct InstallerTexts {
    std::string fatal_error = "Fatal Error";
    std::string error = "Error";
    std::string warning = "Warning";
    std::string files_in_use = "Files in Use";
    std::string out_of_disk_space = "Out of Disk Space";
    std::string general_failure = "General setup failure";
};

// The texts in the current language of the message table.
InstallerTexts InstallerTextsOf(const Translations& translations);

// The session input, set by the starter and read-only for the thread.
struct MsiSessionInput {
    SessionMode mode = SessionMode::kInstall;
    std::string package;     // the ".msi" or ".msp"
    bool install = true;     // false: remove
    bool advertise = false;  // with install only
    std::string product_code;
    std::string revision_code;   // becomes the package code of a new instance
    std::string property_lines;  // PropertyList as one comma text
    std::string variables;       // the exported variable store
    std::string data_folder;     // trailing backslash
    std::string patch_source;    // patch mode: the folder of the setup sources
    std::string platform = "Win32";
    bool new_instance = false;
    HWND owner_window = nullptr;
    std::string log_setting;     // the log path; empty: no log
    std::string caption;         // the message caption, for the log header
    std::string working_folder;  // the folder of the progress dialog file; empty: unchanged
    InstallerTexts texts;
};

// The session's answer: -1 error, 0 cancelled, 1 complete, 2 complete with a restart, and the
// error text; the database changed for a new instance (empty when none was).
struct MsiSessionOutcome {
    int answer = kSessionComplete;
    std::string error_text;
    std::string modified_database;
};

// What the session shares with the run: the variable store (path-normalise), the installer
// property table (written into the database and emptied by an install-mode session), the
// handler's progress state (kept from one session to the next) and the installer binding.
struct MsiSessionShared {
    VariableStore& store;
    InstallerPropertyTable& property_table;
    InstallerProgress& handler_state;
    MsiBinding& msi;
};

class TMSIThread : public LongOperationWorker {
  public:
    TMSIThread(ProgressState& progress, MsiSessionInput input, MsiSessionShared shared);

    // Results, read after the done flag.
    SessionResults Results() const;
    const std::string& ModifiedDatabase() const { return modified_database_; }
    // The transfer file's path (empty until the session named it).
    const std::string& TransferPath() const { return transfer_path_; }

    // Called by the starter's loop when the cancel-requested flag is set.
    void MarkCancelled() { cancelled_.store(true); }

  protected:
    void Run() override;

  private:
    static INT CALLBACK UiHandler(LPVOID context, UINT type, LPCSTR message);
    int HandleMessage(UINT type, const char* message);
    int ShowBox(std::uint32_t type, const InstallerMessageRule& rule, std::string_view message);
    bool ProgressCallback();
    bool CancelSeen();

    void Execute();
    void PrepareFolders();
    void WriteTransferFile();
    void StartLog();
    void FinishLog();
    void RunInstaller(bool installed);
    void Install(bool installed);
    void Remove();
    void Patch();
    void TakeCode(UINT code);
    std::string CodeText(UINT code) const;

    const MsiSessionInput input_;
    MsiSessionShared shared_;
    SessionFolders folders_;
    std::vector<std::pair<std::string, std::string>> variables_;
    bool silent_ = false;
    std::string title_;
    std::string transfer_path_;
    std::string installer_log_;  // the file the installer logs into during the session
    std::string last_message_text_;
    std::string modified_database_;

    std::atomic<bool> cancelled_{false};
    bool error_ = false;
    bool restart_ = false;
    std::string error_text_;
};

// Starts the session as a long operation: sets the working folder, runs TMSIThread while the
// calling thread stores "$ZOND$" and makes wait steps, marks the session cancelled when the
// cancel-requested flag is set, restores the working folder and answers. `wake_window` receives
// the thread's wake-up messages (may be null).
MsiSessionOutcome RunMsiSession(ProgressState& progress, const MsiSessionInput& input,
                                MsiSessionShared shared, HWND wake_window);
