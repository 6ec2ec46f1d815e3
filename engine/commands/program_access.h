#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the library, process, window and service commands ask of the system: the registration
// of libraries, the running processes, the top-level windows, the state of services, and the
// hidden tool runs of the .NET tool commands.

// How Register Library registers a file, chosen by its extension.
enum class LibraryKind {
    kTypeLibrary,    // ".TLB": the type library's entries
    kServerProgram,  // ".EXE": the program started with "/regserver" or "/unregserver"
    kEntryPoints,    // any other file: its DllRegisterServer or DllUnregisterServer
};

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

    // Registers (`install`) or unregisters the library, between OleInitialize and
    // OleUninitialize; true when that succeeded:
    // - a type library: false for a missing file; the library is loaded, and either registered
    //   with its help file's folder as help folder, or its entries are removed by its GUID,
    //   version, locale and system kind;
    // - a server program: true when the program, its quoted path followed by " /regserver" or
    //   " /unregserver" as its command line, started (it is not waited for);
    // - entry points: the library is loaded and the export called; true when it returns S_OK,
    //   and the library then stays loaded; on every failure it is freed again.
    virtual bool RegisterLibrary(LibraryKind kind, const std::string& path, bool install) = 0;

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

    // Starts the program hidden with the arguments as the Run commands start a program (the
    // shell, verb "open" and then none) and, when it started with a process of its own, waits
    // for its end while the calling thread's window messages are dispatched. Its exit code is
    // not looked at. False when the program could not be started.
    virtual bool RunHiddenAndWait(const std::string& program, const std::string& arguments) = 0;
};
