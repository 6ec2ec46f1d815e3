#pragma once

#include <windows.h>

#include <string_view>

// The registry-view flag: one process-wide word added to the access mask of the registry keys
// that script commands and system queries open. It starts at 0. A RegistryViewGuard sets it for
// the work of one command: KEY_WOW64_64KEY when the engine runs under WOW64 (RunsUnderWow64 of
// wow64.h, which tests may inject) and the platform mode is not "Win32", KEY_WOW64_32KEY under
// WOW64 with "Win32", 0 without WOW64; when the guard goes, also when the work ends with an
// exception, it rests at KEY_WOW64_32KEY under WOW64 and at 0 otherwise. The flag is atomic, so
// another thread reading it sees one value or the other.
REGSAM RegistryViewFlag();

class RegistryViewGuard {
  public:
    explicit RegistryViewGuard(std::string_view platform_mode);
    ~RegistryViewGuard();

    RegistryViewGuard(const RegistryViewGuard&) = delete;
    RegistryViewGuard& operator=(const RegistryViewGuard&) = delete;
};
