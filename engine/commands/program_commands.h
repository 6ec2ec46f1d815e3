#pragma once

#include <vector>

#include "command_branches.h"

// The commands that run programs and wait for them on a worker thread, keeping the progress
// display current from PROGRESSTEXT and PROGRESS meanwhile.
//
// Run Program: parameters 1 program or document, 2 hide the window (truth), 3 parameters,
// 4 wait for the end (truth), 5 result variable (as written, optional). The program and the
// parameters are path-normalised. PROGRESS is read once before the program starts, so that a
// value that is no integer is a script error before anything runs; a value that becomes one
// while the program runs is the script error once the program has ended. The exit code, as
// signed decimal text, goes to the result variable (RunnerPlatform::RunProgram: -1 when the
// program cannot be started, 259 for a program still running when not waited for).
//
// Not built yet: "Run Program As" (TRunAs: working folder, environment block, show modes, the
// logon with its negative codes) and "Run Light Mode Setup" (the runnable file built beside
// the light-mode file, renamed into place and back). Until they are, their statements do
// nothing when they run, and this family is not among the built families of the command table.
std::vector<NamedBranch> ProgramCommandBranches();
