#include "diagnostics.h"

#include <windows.h>

#include <string>

void LogDiagnostic(std::string_view line) {
    const std::string text = "qorstub: " + std::string(line) + "\n";
    OutputDebugStringA(text.c_str());
}

std::string CallFailure(std::string_view call, unsigned long error) {
    return std::string(call) + " failed (error " + std::to_string(error) + ")";
}

std::string LastCallFailure(std::string_view call) {
    return CallFailure(call, GetLastError());
}
