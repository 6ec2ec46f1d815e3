#pragma once

#include "program_access.h"

// The libraries, processes, top-level windows and services of the process commands on Windows.
//
// Libraries are registered between OleInitialize and OleUninitialize: a type library with
// LoadTypeLib, its attributes and RegisterTypeLib (help folder: the folder of the help file that
// GetDocumentation names) or UnRegisterTypeLib looked up in oleaut32 by name; a server program
// with CreateProcessA (inherited handles, not waited for, both handles closed); any other file
// with LoadLibraryA and its DllRegisterServer or DllUnregisterServer export, freed unless that
// returned S_OK.
// Processes come from a Toolhelp process snapshot (CreateToolhelp32Snapshot with
// TH32CS_SNAPPROCESS, walked with Process32First and Process32Next over an entry of the build's
// own sizeof(PROCESSENTRY32), so that the 64-bit build's walk works too). Windows are walked from
// GetWindow(GetDesktopWindow(), GW_CHILD) along GW_HWNDNEXT, their class names and texts read
// into buffers of 260 characters; a window is the engine's own when GetWindowThreadProcessId
// names the engine's process. Services are queried with OpenSCManagerA (SC_MANAGER_CONNECT),
// OpenServiceA (SERVICE_QUERY_STATUS) and QueryServiceStatus. Hidden tool runs go through
// StartWithShell and ProgramExitCode (program_wait.h) on the calling thread, with COM
// initialised for the shell's associations.
class WindowsProgramAccess : public ProgramAccess {
  public:
    bool RegisterLibrary(LibraryKind kind, const std::string& path, bool install) override;
    std::vector<std::string> ProcessExecutables() override;
    std::vector<TopLevelWindow> TopLevelWindows() override;
    void PostCancelAndClose(std::uintptr_t window) override;
    std::optional<std::uint32_t> ServiceState(const std::string& computer,
                                              const std::string& name) override;
    bool RunHiddenAndWait(const std::string& program, const std::string& arguments) override;
};
