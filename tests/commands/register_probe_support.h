#pragma once

// What the Register Library tests share: where the tests' self-registering library
// (register_probe_library.cpp) leaves its marker, the key of the tests' type library
// (register_probe.idl), and reading them back from the registry.
#include <windows.h>

#include <optional>
#include <string>

namespace registerprobe {

inline constexpr char kMarkerKey[] = "Software\\QorRegisterProbe";
inline constexpr char kTypeLibraryKey[] = "TypeLib\\{5A1E0C3D-7B2F-4E61-9C8D-0F1A2B3C4D5E}";

// Removes what a registration of the probes may have left.
inline void RemoveEntries() {
    RegDeleteTreeA(HKEY_CURRENT_USER, kMarkerKey);
    RegDeleteTreeA(HKEY_CLASSES_ROOT, kTypeLibraryKey);
}

// The text of a string value, or nothing when the key or value is missing.
inline std::optional<std::string> StringValue(HKEY root, const std::string& key, const char* name) {
    char buffer[MAX_PATH] = {};
    DWORD size = sizeof buffer - 1;
    if (RegGetValueA(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::string(buffer);
}

inline bool KeyExists(HKEY root, const std::string& key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

}  // namespace registerprobe
