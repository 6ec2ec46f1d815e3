/*
 * Reads the process environment through Win32: one variable by expanding its reference, or the
 * whole block copied entry by entry.
 */
#include "environment_block.h"

#include <windows.h>

#include <cstring>

namespace {

constexpr DWORD kFirstBuffer = 0x41000;
// How often a buffer that proved too small is made larger (the environment may change between
// the calls).
constexpr int kExpandAttempts = 4;

}  // namespace

std::string EnvironmentValue(const std::string& name) {
    const std::string reference = "%" + name + "%";
    std::string buffer(kFirstBuffer, '\0');
    // When the value needs more than the buffer, the buffer grows to the size asked for; after
    // kExpandAttempts tries or a failed call the reference itself comes back.
    for (int attempt = 0; attempt < kExpandAttempts; ++attempt) {
        const DWORD needed = ExpandEnvironmentStringsA(reference.c_str(), buffer.data(),
                                                       static_cast<DWORD>(buffer.size()));
        if (needed == 0) break;
        if (needed <= buffer.size()) {
            // The count includes the terminator, so the length is taken from the text itself.
            buffer.resize(std::strlen(buffer.c_str()));
            return buffer;
        }
        buffer.assign(needed, '\0');
    }
    return reference;
}

std::vector<std::string> EnvironmentEntries() {
    std::vector<std::string> entries;
    char* block = GetEnvironmentStringsA();
    if (!block) return entries;
    // The block ends at an empty entry; each step skips the entry and its terminator.
    for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1) {
        entries.emplace_back(entry);
    }
    FreeEnvironmentStringsA(block);
    return entries;
}
