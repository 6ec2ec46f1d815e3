/*
 * Keeps one process-wide atomic view flag, which RegistryViewGuard sets from the platform mode and
 * the WOW64 answer and which RegistryViewFlag reads for every key opening.
 */
#include "registry_view.h"

#include <atomic>

#include "wow64.h"

namespace {

std::atomic<REGSAM> view_flag{0};

}  // namespace

REGSAM RegistryViewFlag() {
    return view_flag.load();
}

RegistryViewGuard::RegistryViewGuard(std::string_view platform_mode) {
    if (!RunsUnderWow64()) {
        view_flag.store(0);
        return;
    }
    view_flag.store(platform_mode != "Win32" ? KEY_WOW64_64KEY : KEY_WOW64_32KEY);
}

RegistryViewGuard::~RegistryViewGuard() {
    view_flag.store(RunsUnderWow64() ? KEY_WOW64_32KEY : 0);
}
