#pragma once

#include <string_view>

// The engine's diagnostic line: a refused dangerous operation, or a failure that the setup keeps
// silent. Written with OutputDebugStringA behind the prefix "qorstub: ", so it is seen under a
// debugger (or with WINEDEBUG=+debugstr) and never changes the setup log or any file.
void LogDiagnostic(std::string_view text);
