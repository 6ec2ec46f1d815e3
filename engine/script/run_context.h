#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "change_recording.h"
#include "component_model.h"
#include "installer_properties.h"
#include "installer_translations.h"
#include "progress.h"
#include "runner_platform.h"
#include "script_image.h"
#include "text_file_lines.h"
#include "translations.h"
#include "variable_store.h"
#include "wizard_dialogs.h"

// The state of the setup session that lives beside the variable store: filled by start-up,
// refreshed by the runner before every statement, read by commands and the installer session.
struct SessionState {
    // The log file path; empty means no log. Start-up sets it from the command line; the runner
    // copies LOGGED into it before every statement.
    std::string log_setting;

    // The folder of the original setup sources for maintenance runs: the "/p=" or "-p=" argument
    // in lower case, or empty. Start-up sets it.
    std::string source_path;

    // What the message caption is made of: the product title, refreshed from TITLE, and the
    // caption-branding flag, set while ZONDLOGO equals "TRUE".
    std::string caption_title;
    bool caption_branding = false;

    // "Win32", "ia64" or "x64": "Win32" at the start of every run; Set 64 Bit Mode changes it.
    std::string platform_mode = "Win32";

    // Folders, each with a trailing backslash. The data folder is the program folder + "data\"
    // until the instance data moves it; the bootstrap data folder is the data folder as
    // Bootstrap left it (plug-in libraries in media are looked up under it).
    std::string support_folder;
    std::string data_folder;
    std::string bootstrap_data_folder;
    // With media layout 2, the data folder as it was before Bootstrap made the cache folder the
    // data folder; empty otherwise (media blocks are looked for there).
    std::string previous_data_folder;
    // The installed instance's language file (base name + ".lan" beside the instance data);
    // empty while no instance data location is known.
    std::string instance_language_file;

    // Run flags, false when a run starts: an installation was cached, the product was removed.
    bool cached_in_run = false;
    bool removed_in_run = false;

    // The translation tables of the shortcut and advertised file type statements; emptied when
    // a run starts.
    InstallerTranslations installer_translations;
    // Transform Instance gave the product a new identity in this run: the installer session
    // gives the database that identity, and the database it changed is the one cached.
    bool new_instance = false;
    std::string new_instance_database;

    // The temporary folder (TEMPDIR as the run starts, trailing backslash): where Get Temporary
    // File creates its files. The runner sets it in the prologue.
    std::string temp_folder;

    // The text file that Read from Text File reads between statements; none when a run starts,
    // closed when it ends (SessionSteps::CloseTextFile).
    TextFileReadState text_file;

    // The current web media block, set by the last Web Media Block: its download addresses
    // (the list only grows during a run), its name and its archive path (data folder + name +
    // ".7zip"). Empty when the run has seen none.
    struct WebMediaBlock {
        std::vector<std::string> addresses;
        std::string name;
        std::string archive;
    } media_block;

    // The process exit code; commands that end the setup with a code set it.
    int exit_code = 0;

    // The program that Reboot and Resume has started again after the restart: the
    // self-extractor path of the command line when one was given, otherwise the setup program's
    // own path. Start-up sets it.
    std::string resume_program;

    // CurrentDialogWindow: the window of the non-modal dialog that is shown, 0 when none.
    std::uintptr_t dialog_window = 0;

    // The caption of every message box of the engine: the title alone while the branding flag
    // is set, otherwise title + " - Corvelle Wizard", or "Corvelle Wizard" while the title is
    // empty.
    std::string MessageCaption() const;
};

class SessionSteps;
class InstallerServices;
class ScheduledTasks;
class RegistryAccess;
class ServerAccess;
class ProgramAccess;
class SystemFacts;

// The pieces of one run that the runner, the command branches and the session steps share.
struct RunContext {
    ScriptImage& script;  // ProductCode, RevisionCode and ProductTitle may change in Bootstrap
    VariableStore& store;
    ProgressState& progress;
    Translations& translations;
    SessionState& session;
    ComponentModel& components;  // the component model, alive for the whole run
    InstallerPropertyTable& property_table;
    PropertyList& property_list;  // created empty when the run starts
    ChangeRecorder& recorder;     // record-statement and record-property over the two above
    RunnerPlatform& platform;     // the system operations of the runner and the commands
    SessionSteps& steps;          // the setup session's steps (Transform Instance bootstraps)
    InstallerServices& installer;  // Windows Installer, the package cache and its registration
    WizardDialogs& dialogs;        // Display Dialog and Hide Dialog
    ScheduledTasks& tasks;         // the Task Scheduler of the scheduled-task commands
    RegistryAccess& registry;      // the registry of the registry commands and system queries
    ServerAccess& server;          // shares, access lists and accounts of the server commands
    ProgramAccess& programs;       // processes, windows and services of the process commands
    SystemFacts& system;           // the machine facts of the system queries
};
