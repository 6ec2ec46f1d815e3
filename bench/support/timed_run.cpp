/*
 * Compiles a script listing, loads it and runs it once through RunScript with the engine's Windows
 * services, timing only that call. Everything the run needs is built first: the store,
 * translations, session, facts and the services bundle. The plug-in executor hands back each
 * call's variables text, the wizard dialogs answer every modal with Next and do nothing else, and
 * the language dialog picks the first entry, so the run never waits for input. After the run, the
 * selected language and the requested variables are read back from the translations and the store.
 */
#include "timed_run.h"

#include <chrono>
#include <cstdio>

#include "file_system.h"
#include "installer_services_windows.h"
#include "instance_system_windows.h"
#include "registry_access_windows.h"
#include "runner_platform_windows.h"
#include "scheduled_tasks_windows.h"
#include "program_access_windows.h"
#include "system_facts_windows.h"
#include "server_access_windows.h"
#include "web_administration_windows.h"
#include "script_compiler.h"
#include "script_loader.h"
#include "script_runner.h"
#include "store_hooks.h"
#include "translation_files.h"

namespace {

// Returns the call's variables text as it came in, so no plug-in code runs.
struct NoPlugins : PluginExecutor {
    std::string Execute(const PluginCall& call) override { return call.variables; }
};

struct NoDialogs : WizardDialogs {
    // Every modal dialog answers Next, so a wizard sequence moves on without waiting.
    DialogResult ShowModal(const Statement&, std::uintptr_t) override {
        return DialogResult::Next();
    }
    DialogDisplayOutcome Display(const Statement&, bool, std::uintptr_t) override { return {}; }
    void Hide() override {}
    void ShowTrayIcon(const std::string&) override {}
    void HideTrayIcon() override {}
    void ShowBalloon(const BalloonMessage&) override {}
    void HideToTray(std::uintptr_t) override {}
    void RestoreWindow(std::uintptr_t) override {}
};

struct FirstLanguage : LanguageDialog {
    std::optional<std::size_t> Choose(const std::vector<std::string>&, std::size_t) override {
        // Index 0 is the first language offered, whatever default index is passed.
        return 0;
    }
};

}  // namespace

TimedRun RunTimed(const std::string& listing, const std::string& support,
                  const std::vector<std::string>& variables) {
    TimedRun result;
    // Only a failed load stops the run here, leaving loaded false and seconds at zero.
    ScriptLoad load = LoadScript(qorscript::CompileListing(listing).script);
    if (!load.image) {
        std::fprintf(stderr, "script does not load: %s\n", load.error.c_str());
        return result;
    }
    result.loaded = true;
    ScriptImage script = std::move(*load.image);

    ProgressState progress;
    VariableStore store(progress, WindowsStoreHooks());
    WindowsTranslationFiles files;
    Translations translations(files, WindowsStoreHooks().upper_case);
    SessionState session;
    session.support_folder = support;
    ComponentModel components;
    const std::string package = support + "Bench.msi";
    // Written empty so that the package path passed to RunScript and held in facts.msi_file names
    // an existing file.
    WriteNewFile(package, "");
    WindowsRunnerPlatform platform(progress);
    NoPlugins plugins;
    NoDialogs dialogs;
    FirstLanguage language_dialog;
    SessionSteps steps;
    WindowsInstanceSystem instance_system;
    WindowsInstallerServices installer(instance_system);
    WindowsScheduledTasks tasks(true);
    WindowsRegistryAccess registry;
    WindowsServerAccess server;
    WindowsProgramAccess programs;
    WindowsSystemFacts system;
    WindowsWebAdministration web;
    const CommandBranches branches = BuiltCommandBranches();
    PredefinedFacts facts;
    facts.silent = "TRUE";
    facts.support_folder = support;
    facts.msi_file = package;
    RunEnvironment environment{
        store,
        progress,
        translations,
        session,
        components,
        facts,
        RunServices{
            platform, plugins, dialogs, steps, branches, WindowsStoreHooks().upper_case, files,
            [](const std::string&, const std::string&) { return std::vector<std::string>{}; },
            language_dialog, "English", installer, tasks, registry, server, programs, system,
            web},
    };

    // The clock starts after all setup, so compiling, loading and building the environment are not
    // counted.
    const auto start = std::chrono::steady_clock::now();
    RunScript(script, package, environment);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.language = translations.SelectedLanguage();
    // Each requested name is read from the store after RunScript returns.
    for (const std::string& name : variables) result.values[name] = store.Read(name);
    return result;
}
