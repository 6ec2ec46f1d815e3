#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "command_branches.h"

// The commands that end the setup. Each ends the statement loop (kEndRun): the run then
// finishes as after its last statement, and the process ends with the session's exit code.
//
// Terminate Install: ends the run.
// Terminate with Exit Code: parameter 1, expanded, read as an integer text becomes the exit
//   code; a text that is no integer (or lies outside the signed 32-bit range) gives 0.
// Reboot Computer: restarts the computer (RunnerPlatform::RestartComputer), then ends the run.
// Reboot and Resume: writes the resume entry, then restarts and ends the run as Reboot
//   Computer. The entry is a string value under the Run key of the machine when ALLUSERS is
//   true, otherwise of the user, named by the first eight hexadecimal digits of the product code
//   and holding the resume command (ResumeCommand). A product code that is not a braced GUID
//   gives no name, so nothing is written; a failed write is not reported: the restart follows
//   either way.
std::vector<NamedBranch> EndingCommandBranches();

// The command that starts the setup again: the program path between double quotes (any double
// quote inside it removed: a Windows path holds none, and a stray one would end the quoted
// part early), then, when the setup's command line is not empty, a blank and the command line
// as it was given. Quoted so that a path with blanks starts the program and not a prefix of it.
std::string ResumeCommand(std::string_view program, std::string_view command_line);
