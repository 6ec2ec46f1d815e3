#pragma once

#include <windows.h>

#include <optional>
#include <string>

// An open registry key, closed when it goes.
class RegistryKey {
  public:
    RegistryKey() = default;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    ~RegistryKey();

    // RegOpenKeyExA of an existing key; false when it cannot be opened.
    bool Open(HKEY root, const std::string& path, REGSAM access);
    // RegCreateKeyExA: opens the key, creating it (and the keys above it) when missing; the
    // Windows error code, ERROR_SUCCESS when the key is open.
    LONG Create(HKEY root, const std::string& path, REGSAM access);
    HKEY get() const { return key_; }

    // A REG_SZ or REG_EXPAND_SZ value as stored (no expansion), without the terminating null;
    // nothing when the value is missing or of another type.
    std::optional<std::string> ReadText(const std::string& name) const;

  private:
    HKEY key_ = nullptr;
};

// Deletes a value of a key; every failure (missing key or value, access denied) is ignored.
void DeleteRegistryValueQuietly(HKEY root, const std::string& path, const std::string& name);
