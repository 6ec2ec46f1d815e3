#pragma once

#include <windows.h>

#include <cstdint>

#include "handles.h"
#include "runner_platform.h"

// *Start with ShellExecuteExA* of the Run commands: ShellExecuteExA (process handle kept, no
// error boxes) with the file, its parameters, no folder and SW_HIDE or SW_SHOW, first with the
// verb "open" and, when that fails, once more without a verb. False when both fail; otherwise
// `process` holds the started program's process, or nothing when the shell opened the file
// without a process of its own (DDE to a running program).
bool StartWithShell(const ProgramStart& start, FileHandle& process);

// The end of a program that a Run command started, on the worker thread that started it. When
// waiting: the worker's own pending window messages are dispatched, then the process is waited
// for one second, and both again while it runs. The exit code is then GetExitCodeProcess's
// (259, STILL_ACTIVE, for a program not waited for that still runs); -1 when it cannot be read.
std::int32_t ProgramExitCode(HANDLE process, bool wait);
