#pragma once

#include <memory>
#include <string>
#include <string_view>

// What the registry commands (and the system queries) ask of the registry.
//
// Roots are those of the scripts' root index; key paths are relative to the root, without a
// leading or trailing "\" (the empty path is the root itself). Every key is opened with the
// registry-view flag of the moment added to its access mask: KEY_WOW64_64KEY or KEY_WOW64_32KEY
// while a registry-view guard asks for a view under WOW64.

enum class RegistryRoot {
    kClassesRoot,    // 0 HKEY_CLASSES_ROOT
    kCurrentUser,    // 1 HKEY_CURRENT_USER
    kLocalMachine,   // 2 HKEY_LOCAL_MACHINE
    kUsers,          // 3 HKEY_USERS
    kCurrentConfig,  // 4 HKEY_CURRENT_CONFIG
};

// What reading a value gives: the text of a string value (as stored, environment references
// not expanded) or the signed decimal of a 32-bit number, or why there is no value.
enum class RegistryValueKind {
    kText,       // REG_SZ, REG_EXPAND_SZ
    kNumber,     // REG_DWORD of 4 bytes
    kNoKey,      // the key cannot be opened
    kNoValue,    // the key has no such value
    kBinary,     // REG_BINARY
    kOtherType,  // any other type
    kReadError,  // any failure while reading, a REG_DWORD of another size than 4 bytes
};

struct RegistryValueRead {
    RegistryValueKind kind = RegistryValueKind::kNoKey;
    std::string text;  // kText and kNumber

    bool operator==(const RegistryValueRead&) const = default;
};

// Held while a command works on the registry: the registry-view guard.
class RegistryViewScope {
  public:
    virtual ~RegistryViewScope() = default;
};

class RegistryAccess {
  public:
    virtual ~RegistryAccess() = default;

    // Whether the engine runs as a 32-bit process on 64-bit Windows.
    virtual bool RunsUnderWow64() = 0;
    // The registry-view guard: while the scope lives, keys are opened in the 64-bit view under
    // WOW64 when the platform mode is not "Win32", in the 32-bit view under WOW64 with "Win32",
    // and without a view flag otherwise; when it goes (also through an exception) the flag rests
    // at the 32-bit view under WOW64 and at none otherwise.
    virtual std::unique_ptr<RegistryViewScope> GuardView(std::string_view platform_mode) = 0;

    // The value (the empty name is the key's default value), opened with KEY_READ.
    virtual RegistryValueRead ReadValue(RegistryRoot root, const std::string& key,
                                        const std::string& name) = 0;
    // The same read with KEY_READ alone, whatever the registry-view flag: the process's own
    // view (the system queries read some keys so).
    virtual RegistryValueRead ReadValueInOwnView(RegistryRoot root, const std::string& key,
                                                 const std::string& name) = 0;
    // Deletes one value of an existing key. Failures are ignored, as in the three below.
    virtual void DeleteValue(RegistryRoot root, const std::string& key,
                             const std::string& name) = 0;
    // Deletes the key with every subkey. `key` is never empty: the caller refuses the root.
    virtual void DeleteTree(RegistryRoot root, const std::string& key) = 0;
    // Deletes a key that has no subkeys, in the 64-bit view: `key` splits at its last "\" into
    // the parent and the name; a key with subkeys stays.
    virtual void DeleteLeaf64(RegistryRoot root, const std::string& key) = 0;
    // A diagnostic line: a deletion the command refused.
    virtual void Log(std::string_view line) = 0;
};
