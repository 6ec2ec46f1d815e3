#include "diagnostics.h"

#include <windows.h>

#include <string>

void LogDiagnostic(std::string_view line) {
    const std::string text = "qorstub: " + std::string(line) + "\n";
    OutputDebugStringA(text.c_str());
}
