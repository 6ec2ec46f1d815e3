#include "windows_version.h"

#include <windows.h>

#include <cstring>

namespace {

WindowsVersion Query() {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    WindowsVersion version;
    if (!GetVersionExA(&info)) return version;
    version.major = info.dwMajorVersion;
    version.minor = info.dwMinorVersion;
    version.nt_family = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
    version.build = info.dwBuildNumber;
    // The record's text may lack its terminating null: read no further than the array.
    const std::size_t length = strnlen(info.szCSDVersion, sizeof info.szCSDVersion);
    version.service_pack.assign(info.szCSDVersion, length);
    return version;
}

}  // namespace

const WindowsVersion& RunningWindowsVersion() {
    static const WindowsVersion version = Query();
    return version;
}
