#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "command_branches.h"

// The commands on libraries, processes and services, over the run's ProgramAccess
// (program_access.h). All but the last two act at once.
//
// - Register Library | file path | register (truth; otherwise unregister) | result variable (as
//   written, optional): under the redirection and registry-view guards, the file registered as
//   its extension says (".TLB" a type library, ".EXE" a program started with "/regserver" or
//   "/unregserver", any other a library's DllRegisterServer or DllUnregisterServer, the
//   extension compared ignoring the case of A to Z); "TRUE" or "FALSE". An empty path is
//   "FALSE" without asking the system.
// - Check Process | executable name | result variable (as written): "TRUE" when the file-name
//   part of a running process's executable equals the expanded name, ignoring the case of A to
//   Z (so a name with a folder never matches); otherwise "FALSE".
// - Terminate Program | window title text | window class text, both path-normalised: ten
//   passes; each posts WM_CANCELMODE and WM_CLOSE to the first top-level window whose class
//   name contains the class text and whose text contains the title text (case-sensitive; an
//   empty text matches every window). With both texts empty nothing is closed. The engine's own
//   windows are passed over, so that a title that matches the wizard's never closes the setup.
// - Check Service | service name | computer name (empty: this computer) | result variable (as
//   written): the state word of the service (ServiceStateWord), both names only expanded.
// - Control Service and Install Service are queued: they record their rows of the recording
//   table (RecordChange of install_record_commands.h); Install Service fetches its media first.
std::vector<NamedBranch> ProcessCommandBranches();

// The word Check Service assigns for a service state: "STOPPED", "STARTING", "STOPPING",
// "RUNNING", "CONTINUE_PENDING", "PAUSE_PENDING", "PAUSED"; "NOTINSTALLED" when the state could
// not be read, and for a number that is no service state.
std::string_view ServiceStateWord(std::optional<std::uint32_t> state);
