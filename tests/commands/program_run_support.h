#pragma once

// What the Windows tests of the Run commands share: the probe program beside the test
// (probe_program.cpp), a work folder, file reading, and the Windows platform with its error
// messages recorded.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runner_fixture.h"
#include "runner_platform_windows.h"

namespace programtest {

// The Windows platform; the package "exists" so that the run starts, and error messages are
// recorded instead of shown (the test has no display).
class ProgramPlatform : public WindowsRunnerPlatform {
  public:
    using WindowsRunnerPlatform::WindowsRunnerPlatform;
    std::vector<std::string> errors;
    bool FileExists(const std::string& path) override {
        return path == runnertest::kPackage || WindowsRunnerPlatform::FileExists(path);
    }
    void ShowError(const std::string& text, const std::string&, std::uintptr_t) override {
        errors.push_back(text.substr(text.find("Line ")));
    }
};

inline std::string ThisFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

inline std::string Probe() {
    return ThisFolder() + "probe_program.exe";
}

// A folder of this test program's own beside it, with a trailing backslash.
inline std::string WorkFolder() {
    char name[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, name, MAX_PATH);
    std::string base = name;
    base = base.substr(base.find_last_of('\\') + 1);
    const std::string folder = ThisFolder() + base.substr(0, base.rfind('.')) + " work\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

inline bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline std::string ReadText(const std::string& path) {
    std::string text;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        text.append(buffer, read);
    }
    CloseHandle(file);
    return text;
}

}  // namespace programtest
