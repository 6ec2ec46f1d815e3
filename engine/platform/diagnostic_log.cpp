/*
 * Writes one newline-ended line with a fixed prefix to the debugger output.
 */
#include "diagnostic_log.h"

#include <windows.h>

#include <string>

void LogDiagnostic(std::string_view text) {
    std::string line = "qorstub: ";
    line += text;
    line += '\n';
    OutputDebugStringA(line.c_str());
}
