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
// Run Program As: parameters 1 program, 2 working folder, 3 arguments, 4 show-mode index (the
// raw parameter as an integer; no integer is a script error), 5 user name, 6 password,
// 7 domain, 8 result variable (as written, optional), 9 wait (truth), 10 environment lines;
// the texts path-normalised. The result is the exit code or a negative code
// (RunnerPlatform::RunProgramAs).
//
// Run Light Mode Setup: parameters 1 light-mode setup file, 2 result variable (as written,
// optional), 3 parameters, 4 wait (truth); the texts path-normalised. The program is shown.
// The result is the exit code, or -1 when the runnable setup cannot be built
// (RunnerPlatform::RunLightModeSetup).
//
// For all three, PROGRESS is read once before anything starts and then as for Run Program.
std::vector<NamedBranch> ProgramCommandBranches();
