/*
 * Wraps one open registry key handle. Open and Create close any key held before, the destructor
 * closes the last one, and ReadText reads a text value, asking again while it grows.
 * DeleteRegistryValueQuietly opens a key only for setting values and removes one of them.
 */
#include "registry_key.h"

#include <algorithm>
#include <vector>

RegistryKey::~RegistryKey() {
    if (key_ != nullptr) RegCloseKey(key_);
}

bool RegistryKey::Open(HKEY root, const std::string& path, REGSAM access) {
    // Closing first lets one object be reopened without leaving the earlier handle open.
    if (key_ != nullptr) {
        RegCloseKey(key_);
        key_ = nullptr;
    }
    return RegOpenKeyExA(root, path.c_str(), 0, access, &key_) == ERROR_SUCCESS;
}

LONG RegistryKey::Create(HKEY root, const std::string& path, REGSAM access) {
    if (key_ != nullptr) {
        RegCloseKey(key_);
        key_ = nullptr;
    }
    const LONG result = RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        access, nullptr, &key_, nullptr);
    if (result != ERROR_SUCCESS) key_ = nullptr;
    return result;
}

std::optional<std::string> RegistryKey::ReadText(const std::string& name) const {
    if (key_ == nullptr) return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key_, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return std::nullopt;
    }
    // The value may change between the calls: ask again while it grows.
    std::vector<char> data(static_cast<std::size_t>(size) + 1, '\0');
    for (;;) {
        // One byte is held back so that a terminating null always fits: a value "abc" stored
        // without a null takes 3 bytes, lands in a 4-byte buffer and still ends.
        DWORD read = static_cast<DWORD>(data.size() - 1);
        const LONG result = RegQueryValueExA(key_, name.c_str(), nullptr, &type,
                                             reinterpret_cast<BYTE*>(data.data()), &read);
        if (result == ERROR_MORE_DATA) {
            // read now holds the size the value needs; the loop repeats for as long as the value
            // keeps growing.
            data.assign(static_cast<std::size_t>(read) + 1, '\0');
            continue;
        }
        // The type is checked again because the value may have been rewritten with another type
        // between the calls.
        if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
            return std::nullopt;
        }
        data[std::min<std::size_t>(read, data.size() - 1)] = '\0';
        return std::string(data.data());  // up to the first null
    }
}

void DeleteRegistryValueQuietly(HKEY root, const std::string& path, const std::string& name) {
    RegistryKey key;
    if (key.Open(root, path, KEY_SET_VALUE)) RegDeleteValueA(key.get(), name.c_str());
}
