#pragma once

// Whether the engine runs as a 32-bit process on 64-bit Windows (WOW64). The redirection guard,
// the registry-view guard and the system queries all ask here, so that a test can give every one
// of them the same answer.
//
// By default the answer is IsWow64Process for the current process, looked up in "kernel32.dll"
// by name (a system without the function has no WOW64). A test injects another answer; the
// injection is process-wide and may be swapped from any thread.
using Wow64Answer = bool (*)();

bool RunsUnderWow64();

// Replaces the answer; nullptr restores IsWow64Process.
void InjectWow64Answer(Wow64Answer answer);

// IsWow64Process of kernel32 for the current process: false when it is missing or fails.
bool SystemWow64Answer();
