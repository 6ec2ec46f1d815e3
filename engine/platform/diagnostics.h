#pragma once

#include <string>
#include <string_view>

// A diagnostic line: something the engine refused or a failure it goes on without. Written with
// OutputDebugStringA and the prefix "qorstub: " (seen under a debugger, or with
// WINEDEBUG=+debugstr); never into a file.
void LogDiagnostic(std::string_view line);

// "CALL failed (error N)": how a diagnostic line or an error names a failed system call.
std::string CallFailure(std::string_view call, unsigned long error);
// The same with the calling thread's last error (GetLastError) as N.
std::string LastCallFailure(std::string_view call);

// An HRESULT as a diagnostic line writes it: "0x" and eight upper-case hexadecimal digits.
std::string HresultText(long result);
