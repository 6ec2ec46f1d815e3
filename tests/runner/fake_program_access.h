#pragma once

// Processes, windows and services in memory. `executables` are what a process snapshot gives;
// `services` maps "computer|name" to a state (a missing entry cannot be reached). Windows are
// `windows` in list order; each PostCancelAndClose is recorded and, for a window listed in
// `closing`, removes it from the list (a window that obeys WM_CLOSE), while other windows stay.

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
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
