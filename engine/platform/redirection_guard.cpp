/*
 * Switches off WOW64 file-system redirection for the current thread when it is asked for and the
 * engine runs under WOW64, and keeps the revert function and the saved value so that the
 * destructor can undo it.
 */
#include "redirection_guard.h"

#include "wow64.h"

namespace {

template <typename Function>
Function Kernel32Function(const char* name) {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (!kernel) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(kernel, name)));
}

}  // namespace

RedirectionGuard::RedirectionGuard(bool native_wanted) {
    if (!native_wanted || !RunsUnderWow64()) return;
    const auto disable = Kernel32Function<BOOL(WINAPI*)(PVOID*)>("Wow64DisableWow64FsRedirection");
    const auto revert = Kernel32Function<RevertFunction>("Wow64RevertWow64FsRedirection");
    // revert_ is set only after a successful disable, so Active and the destructor find nothing to
    // undo after any failure.
    if (disable && revert && disable(&old_value_)) revert_ = revert;
}

RedirectionGuard::~RedirectionGuard() {
    if (revert_) revert_(old_value_);
}
