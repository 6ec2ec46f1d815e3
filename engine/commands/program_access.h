#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the process, window and service commands ask of the system: the running processes, the
// top-level windows, and the state of services.

// A top-level window as Terminate Program sees it: its class name and text (each read into a
// buffer of 260 characters), and whether it belongs to the engine's own process.
struct TopLevelWindow {
    std::uintptr_t handle = 0;
    std::string class_name;
    std::string text;
    bool own_process = false;

    bool operator==(const TopLevelWindow&) const = default;
};

class ProgramAccess {
  public:
    virtual ~ProgramAccess() = default;

    // The executable names of the running processes, as a process snapshot gives them (a file
    // name, or a path on some systems); empty when no snapshot can be taken.
    virtual std::vector<std::string> ProcessExecutables() = 0;

    // The top-level windows in the order of the window list, from the first child of the
    // desktop window along the next-window links.
    virtual std::vector<TopLevelWindow> TopLevelWindows() = 0;
    // Posts WM_CANCELMODE and then WM_CLOSE to the window; nothing is waited for.
    virtual void PostCancelAndClose(std::uintptr_t window) = 0;

    // The current state of the service (dwCurrentState: 1 stopped to 7 paused) on `computer`
    // (empty: this computer), or nothing when the service manager, the service or its status
    // cannot be reached.
    virtual std::optional<std::uint32_t> ServiceState(const std::string& computer,
                                                      const std::string& name) = 0;
};
