#pragma once

// Processes, windows and services in memory. `executables` are what a process snapshot gives;
// `services` maps "computer|name" to a state (a missing entry cannot be reached). Windows are
// `windows` in list order; each PostCancelAndClose is recorded and, for a window listed in
// `closing`, removes it from the list (a window that obeys WM_CLOSE), while other windows stay.
// Library registrations are recorded as "kind|path|install" (kind: "type", "program", "entry";
// install: 1 or 0) with the redirection guards of `platform_guards` and registry-view guards of
// `view_guards` held at the call (when those counters are set); those of a path listed in
// `registering` succeed. Hidden tool runs are recorded as "program|arguments" in `tool_runs`,
// with the redirection guards held at the call in `guards_by_tool_run`; a program listed in
// `startable` starts, any other cannot be started (and is recorded in `tool_runs` all the
// same).

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "program_access.h"

namespace runnertest {

class FakeProgramAccess : public ProgramAccess {
  public:
    std::vector<std::string> executables;
    std::map<std::string, std::uint32_t> services;
    std::vector<std::string> service_queries;  // "computer|name"
    std::vector<TopLevelWindow> windows;
    std::set<std::uintptr_t> closing;
    std::vector<std::uintptr_t> closed;  // every window posted to, in order
    int window_walks = 0;
    std::set<std::string> registering;
    std::vector<std::string> registrations;
    const int* platform_guards = nullptr;
    const int* view_guards = nullptr;
    std::vector<std::pair<int, int>> guards_by_registration;  // (redirection, view)
    std::set<std::string> startable;
    std::vector<std::string> tool_runs;
    std::vector<int> guards_by_tool_run;

    bool RegisterLibrary(LibraryKind kind, const std::string& path, bool install) override {
        constexpr const char* kKinds[] = {"type", "program", "entry"};
        registrations.push_back(std::string(kKinds[static_cast<int>(kind)]) + "|" + path + "|" +
                                (install ? "1" : "0"));
        guards_by_registration.emplace_back(platform_guards ? *platform_guards : -1,
                                            view_guards ? *view_guards : -1);
        return registering.count(path) != 0;
    }

    bool RunHiddenAndWait(const std::string& program, const std::string& arguments) override {
        tool_runs.push_back(program + "|" + arguments);
        guards_by_tool_run.push_back(platform_guards ? *platform_guards : -1);
        return startable.count(program) != 0;
    }

    std::vector<std::string> ProcessExecutables() override { return executables; }

    std::vector<TopLevelWindow> TopLevelWindows() override {
        ++window_walks;
        return windows;
    }

    void PostCancelAndClose(std::uintptr_t window) override {
        closed.push_back(window);
        if (closing.count(window) == 0) return;
        std::erase_if(windows, [window](const TopLevelWindow& w) { return w.handle == window; });
    }

    std::optional<std::uint32_t> ServiceState(const std::string& computer,
                                              const std::string& name) override {
        const std::string key = computer + "|" + name;
        service_queries.push_back(key);
        const auto found = services.find(key);
        if (found == services.end()) return std::nullopt;
        return found->second;
    }
};

}  // namespace runnertest
