/*
 * Builds diagnostic texts: the debugger line, a failed call's name with its error number, and an
 * HRESULT in hexadecimal.
 */
#include "diagnostics.h"

#include <windows.h>

#include <cstdio>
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

std::string HresultText(long result) {
    char text[16];
    // long is 32 bits on Windows, so -1 gives 0xFFFFFFFF and 5 gives 0x00000005.
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
    return text;
}
