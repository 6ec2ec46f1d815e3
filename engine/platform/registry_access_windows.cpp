/*
 * Implements the registry commands on Windows over RegistryKey handles, adding the process-wide
 * view flag of registry_view.h to each access mask except in ReadValueInOwnView. A read opens the
 * key, fetches the value whole through QueryValue and turns its type and bytes into a
 * RegistryValueRead through ValueOfType. A tree deletion recurses through DeleteKeyAndSubkeys and
 * removes each key through DeleteKey, so the view flag reaches the delete call wherever
 * RegDeleteKeyExA exists. GuardView hands out a RegistryViewGuard wrapped as a scope, so the flag
 * holds for as long as the caller keeps the returned object.
 */
#include "registry_access_windows.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "registry_key.h"
#include "registry_view.h"
#include "wow64.h"

namespace {

constexpr REGSAM kReadAccess = KEY_READ;
constexpr REGSAM kDeleteAccess = KEY_READ | KEY_WRITE;
// How often a value that grows between the size query and the read is asked for again.
constexpr int kReadAttempts = 4;
// The registry's own limit of key levels: a deeper tree can only be a loop of links.
constexpr int kDeepestTree = 512;

// Maps the engine's root enumeration to a predefined key; a value outside the five cases gives
// nullptr, which the open calls then receive as their root.
HKEY RootKey(RegistryRoot root) {
    switch (root) {
        case RegistryRoot::kClassesRoot:
            return HKEY_CLASSES_ROOT;
        case RegistryRoot::kCurrentUser:
            return HKEY_CURRENT_USER;
        case RegistryRoot::kLocalMachine:
            return HKEY_LOCAL_MACHINE;
        case RegistryRoot::kUsers:
            return HKEY_USERS;
        case RegistryRoot::kCurrentConfig:
            return HKEY_CURRENT_CONFIG;
    }
    return nullptr;
}

// Holds a RegistryViewGuard, so the view flag is set when GuardView creates this object and reset
// when the caller destroys it.
class HeldRegistryView : public RegistryViewScope {
  public:
    explicit HeldRegistryView(std::string_view platform_mode) : guard_(platform_mode) {}

  private:
    RegistryViewGuard guard_;
};

using DeleteKeyExFunction = LONG(WINAPI*)(HKEY, LPCSTR, REGSAM, DWORD);

DeleteKeyExFunction LookUpDeleteKeyEx() {
    const HMODULE advapi = GetModuleHandleA("advapi32.dll");
    if (!advapi) return nullptr;
    return reinterpret_cast<DeleteKeyExFunction>(
        reinterpret_cast<void*>(GetProcAddress(advapi, "RegDeleteKeyExA")));
}

// The function-local static looks RegDeleteKeyExA up once, on the first call, and later calls
// reuse that answer.
LONG DeleteKey(HKEY parent, const std::string& name, REGSAM view) {
    static const DeleteKeyExFunction delete_ex = LookUpDeleteKeyEx();
    return delete_ex ? delete_ex(parent, name.c_str(), view, 0)
                     : RegDeleteKeyA(parent, name.c_str());
}

// Deletes the subkeys of `name` below `parent`, from the last index down to the first, then the
// key itself.
void DeleteKeyAndSubkeys(HKEY parent, const std::string& name, REGSAM view, int depth) {
    // Past 512 levels the call returns without opening or deleting anything, so the depth of the
    // recursion stays bounded.
    if (depth > kDeepestTree) return;
    {
        RegistryKey key;
        if (!key.Open(parent, name, kDeleteAccess | view)) return;
        DWORD subkeys = 0;
        DWORD longest = 0;
        if (RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &subkeys, &longest, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
            // The longest name is counted in characters; a character of a double-byte code page
            // takes two bytes.
            std::vector<char> buffer(2 * (static_cast<std::size_t>(longest) + 1));
            // Counting down keeps the remaining indices valid: removing the subkey at index 4
            // leaves indices 0 to 3 where they were, whereas counting up would skip the subkey
            // that moves into a freed slot.
            for (DWORD index = subkeys; index-- > 0;) {
                // The length is reset on each pass because RegEnumKeyExA overwrites it; with a
                // longest name of 10 the buffer holds 22 bytes.
                DWORD length = static_cast<DWORD>(buffer.size());
                if (RegEnumKeyExA(key.get(), index, buffer.data(), &length, nullptr, nullptr,
                                  nullptr, nullptr) != ERROR_SUCCESS) {
                    // A subkey whose name cannot be read is skipped, and the loop moves on to the
                    // next lower index.
                    continue;
                }
                DeleteKeyAndSubkeys(key.get(), std::string(buffer.data(), length), view, depth + 1);
            }
        }
    }
    DeleteKey(parent, name, view);
}

// The value's bytes and type, read whole: nothing but the result when it cannot be read.
LONG QueryValue(HKEY key, const std::string& name, DWORD& type, std::vector<char>& data) {
    DWORD size = 0;
    // A call without a buffer gives the size; a missing value ends here with ERROR_FILE_NOT_FOUND,
    // which ReadWithAccess reports as kNoValue.
    LONG result = RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size);
    // At most four reads are made; if the value outgrows each new size, the loop ends and
    // ERROR_MORE_DATA is returned, which ReadWithAccess reports as kReadError.
    for (int attempt = 0; attempt < kReadAttempts && result == ERROR_SUCCESS; ++attempt) {
        data.assign(size, '\0');
        DWORD read = size;
        result = RegQueryValueExA(key, name.c_str(), nullptr, &type,
                                  reinterpret_cast<BYTE*>(data.data()), &read);
        if (result == ERROR_SUCCESS) {
            // The read size can be smaller than the first answer if the value shrank, so the bytes
            // are cut to it.
            data.resize(std::min<std::size_t>(read, data.size()));
            return result;
        }
        if (result != ERROR_MORE_DATA) return result;
        size = read;  // the value grew: its new size
        result = ERROR_SUCCESS;
    }
    return result == ERROR_SUCCESS ? ERROR_MORE_DATA : result;
}

RegistryValueRead ValueOfType(DWORD type, const std::vector<char>& data) {
    switch (type) {
        case REG_SZ:
        case REG_EXPAND_SZ: {
            const void* nul = std::memchr(data.data(), '\0', data.size());
            const std::size_t length =
                nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - data.data())
                    : data.size();
            return {RegistryValueKind::kText, std::string(data.data(), length)};
        }
        case REG_DWORD: {
            // The four bytes are read as a signed 32-bit number in the machine's byte order, so FF
            // FF FF FF gives "-1"; any other size is a read error.
            if (data.size() != sizeof(std::int32_t)) return {RegistryValueKind::kReadError, {}};
            std::int32_t number = 0;
            std::memcpy(&number, data.data(), sizeof number);
            return {RegistryValueKind::kNumber, std::to_string(number)};
        }
        case REG_BINARY:
            return {RegistryValueKind::kBinary, {}};
        default:
            return {RegistryValueKind::kOtherType, {}};
    }
}

RegistryValueRead ReadWithAccess(RegistryRoot root, const std::string& key,
                                 const std::string& name, REGSAM access) {
    RegistryKey opened;
    // A key that cannot be opened, for any reason, reads as kNoKey.
    if (!opened.Open(RootKey(root), key, access)) {
        return {RegistryValueKind::kNoKey, {}};
    }
    DWORD type = 0;
    std::vector<char> data;
    const LONG result = QueryValue(opened.get(), name, type, data);
    if (result == ERROR_FILE_NOT_FOUND) return {RegistryValueKind::kNoValue, {}};
    if (result != ERROR_SUCCESS) return {RegistryValueKind::kReadError, {}};
    return ValueOfType(type, data);
}

}  // namespace

bool WindowsRegistryAccess::RunsUnderWow64() {
    return ::RunsUnderWow64();
}

std::unique_ptr<RegistryViewScope> WindowsRegistryAccess::GuardView(
    std::string_view platform_mode) {
    return std::make_unique<HeldRegistryView>(platform_mode);
}

RegistryValueRead WindowsRegistryAccess::ReadValue(RegistryRoot root, const std::string& key,
                                                   const std::string& name) {
    return ReadWithAccess(root, key, name, kReadAccess | RegistryViewFlag());
}

RegistryValueRead WindowsRegistryAccess::ReadValueInOwnView(RegistryRoot root,
                                                            const std::string& key,
                                                            const std::string& name) {
    return ReadWithAccess(root, key, name, kReadAccess);
}

void WindowsRegistryAccess::DeleteValue(RegistryRoot root, const std::string& key,
                                        const std::string& name) {
    RegistryKey opened;
    if (opened.Open(RootKey(root), key, kDeleteAccess | RegistryViewFlag())) {
        RegDeleteValueA(opened.get(), name.c_str());
    }
}

void WindowsRegistryAccess::DeleteTree(RegistryRoot root, const std::string& key) {
    if (key.empty()) return;  // never the root itself
    // The root handle itself is the parent of the first level, so a key such as "Software\Vendor"
    // goes together with everything below it.
    DeleteKeyAndSubkeys(RootKey(root), key, RegistryViewFlag(), 0);
}

void WindowsRegistryAccess::DeleteLeaf64(RegistryRoot root, const std::string& key) {
    // Example: "Software\Vendor\App" splits into the parent "Software\Vendor" and the leaf "App".
    const std::size_t last = key.rfind('\\');
    if (last == std::string::npos) return;
    RegistryKey parent;
    if (parent.Open(RootKey(root), key.substr(0, last), KEY_WRITE | RegistryViewFlag())) {
        DeleteKey(parent.get(), key.substr(last + 1), KEY_WOW64_64KEY);
    }
}

void WindowsRegistryAccess::Log(std::string_view line) {
    LogDiagnostic(line);
}
