#pragma once

#include <windows.h>

#include <cstdint>

// The end of a program that a Run command started, on the worker thread that started it. When
// waiting: the worker's own pending window messages are dispatched, then the process is waited
// for one second, and both again while it runs. The exit code is then GetExitCodeProcess's
// (259, STILL_ACTIVE, for a program not waited for that still runs); -1 when it cannot be read.
std::int32_t ProgramExitCode(HANDLE process, bool wait);
