#pragma once

#include <string_view>

// A diagnostic line: something the engine refused or a failure it goes on without. Written with
// OutputDebugStringA and the prefix "qorstub: " (seen under a debugger, or with
// WINEDEBUG=+debugstr); never into a file.
void LogDiagnostic(std::string_view line);
