// Benchmark: Read from Text File in a GoTo loop over a file of N lines, against the same loop
// with Set Variable in place of the read, both run by the real runner with the Windows
// operations. The two loops run in turn, `rounds` times each, for N = 25,000, 50,000 and
// 100,000 lines; prints the median seconds of each and their ratio, and the read loop's time per
// line for each N (equal per-line times mean the read is linear in the file's length).
//
// Run: wine64 text_file_read_bench.exe [rounds]   (default 5)

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "file_system.h"
#include "installer_services_windows.h"
#include "instance_system_windows.h"
#include "runner_platform_windows.h"
#include "script_compiler.h"
#include "script_loader.h"
#include "script_runner.h"
#include "store_hooks.h"
#include "translation_files.h"

namespace {

// A loop of `lines` turns: the statement under test, then a counter and the jump back. Both loops
// are the same but for that statement; the read loop reads the file's lines to its end.
std::string LoopListing(const std::string& statement, int lines) {
    return "@title Bench\nSet Variable | N | 0\n"
           "Label | again\n" +
           statement +
           "\n"
           "Mathematics | $N$ | 1 | 0 | N\n"
           "If | N | 0 | " +
           std::to_string(lines) +
           " | TRUE\n"
           "  GoTo Label | again\n"
           "End\n";
}

struct Run {
    double seconds = 0;
    std::string n;
};

Run RunListing(const std::string& listing, const std::string& support) {
    const qorscript::Compiled compiled = qorscript::CompileListing(listing);
    ScriptLoad load = LoadScript(compiled.script);
    if (!load.image) {
        std::fprintf(stderr, "script does not load: %s\n", load.error.c_str());
        std::exit(1);
    }
    ScriptImage script = std::move(*load.image);
    ProgressState progress;
    VariableStore store(progress, WindowsStoreHooks());
    WindowsTranslationFiles files;
    Translations translations(files, WindowsStoreHooks().upper_case);
    SessionState session;
    session.support_folder = support;
    ComponentModel components;
    const std::string package = support + "Bench.msi";
    WriteNewFile(package, "");
    WindowsRunnerPlatform platform(progress);
    struct NoPlugins : PluginExecutor {
        std::string Execute(const PluginCall& call) override { return call.variables; }
    } plugins;
    struct NoDialogs : WizardDialogs {
        DialogResult ShowModal(const Statement&, std::uintptr_t) override {
            return DialogResult::Next();
        }
        DialogDisplayOutcome Display(const Statement&, bool, std::uintptr_t) override {
            return {};
        }
        void Hide() override {}
    } dialogs;
    struct NoLanguageDialog : LanguageDialog {
        std::optional<std::size_t> Choose(const std::vector<std::string>&, std::size_t) override {
            return 0;
        }
    } language_dialog;
    SessionSteps steps;
    WindowsInstanceSystem instance_system;
    WindowsInstallerServices installer(instance_system);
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
            language_dialog, "English", installer},
    };
    const auto start = std::chrono::steady_clock::now();
    RunScript(script, package, environment);
    Run run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.n = store.Read("N");
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string support = std::string(temp) + "qor_text_file_bench\\";
    CreateFolderTree(support);
    for (const int lines : {25000, 50000, 100000}) {
        const std::string file = support + "lines" + std::to_string(lines) + ".txt";
        std::string text;
        for (int i = 1; i <= lines; ++i) text += "line " + std::to_string(i) + " of the file\r\n";
        WriteNewFile(file, text);
        const std::string read =
            LoopListing("Read from Text File | " + file + " | LINE | EOF", lines);
        const std::string set = LoopListing("Set Variable | LINE | line of the file", lines);
        std::vector<double> read_times, set_times;
        for (int round = 0; round < rounds; ++round) {
            const Run r = RunListing(read, support);
            const Run s = RunListing(set, support);
            if (r.n != std::to_string(lines) || s.n != std::to_string(lines)) {
                std::fprintf(stderr, "turns: read %s, set %s, expected %d\n", r.n.c_str(),
                             s.n.c_str(), lines);
                return 1;
            }
            read_times.push_back(r.seconds);
            set_times.push_back(s.seconds);
        }
        const double r = Median(read_times), s = Median(set_times);
        std::printf("%d lines: read loop %.3f s, Set Variable loop %.3f s, ratio %.2f, "
                    "read loop %.2f us per line\n",
                    lines, r, s, r / s, r * 1e6 / lines);
    }
    return 0;
}
