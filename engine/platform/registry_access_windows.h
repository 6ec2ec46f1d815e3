#pragma once

#include "registry_access.h"

// The registry of the registry commands on Windows. Keys are opened with the registry-view flag
// of the moment (registry_view.h) added to their access mask: KEY_READ (0x20019) for reading,
// KEY_READ plus KEY_WRITE (0x2001F) for deleting. The roots are the system's predefined keys;
// tests redirect them with RegOverridePredefKey.
//
// Reading asks the value's size first and reads again while the value grows (ERROR_MORE_DATA),
// a few times at most; a text is taken up to its first NUL within the bytes read, so that one
// stored without a NUL, or of 0 bytes, reads exactly; a REG_DWORD must be 4 bytes.
//
// A tree is deleted depth first, each subkey from the last index down to the first (RegEnumKeyExA
// with a buffer of the longest subkey name plus one), every key with RegDeleteKeyExA and the view
// flag when advapi32 exports it (RegDeleteKeyA, which ignores the flag, otherwise), so that the
// key of the view that was opened is the one deleted. A tree deeper than the registry allows
// (512 levels) is not followed further.
class WindowsRegistryAccess : public RegistryAccess {
  public:
    bool RunsUnderWow64() override;
    std::unique_ptr<RegistryViewScope> GuardView(std::string_view platform_mode) override;
    RegistryValueRead ReadValue(RegistryRoot root, const std::string& key,
                                const std::string& name) override;
    RegistryValueRead ReadValueInOwnView(RegistryRoot root, const std::string& key,
                                         const std::string& name) override;
    void DeleteValue(RegistryRoot root, const std::string& key, const std::string& name) override;
    void DeleteTree(RegistryRoot root, const std::string& key) override;
    // The parent is opened with KEY_WRITE and the view flag (the 64-bit view's parent, not its
    // 32-bit twin's); the name deleted with RegDeleteKeyExA(KEY_WOW64_64KEY), or RegDeleteKeyA.
    // A path without "\" deletes nothing.
    void DeleteLeaf64(RegistryRoot root, const std::string& key) override;
    void Log(std::string_view line) override;
};
