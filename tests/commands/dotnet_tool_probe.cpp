// A test double of the .NET Framework's tools (Wine has no .NET): copied into the prefix's
// Windows folder as "Microsoft.NET\Framework\<version>\" ngen.exe, installutil.exe and
// regasm.exe, it appends one line to "qor-tool-record.txt" in the Framework folder above its
// own: "<version>\<file name>|<its arguments>|show=<the show command it got>". It sleeps a
// little before writing, so that a caller that does not wait for it finds no line yet.
// A Windows (GUI) program, so that starting it opens no console.
#include <windows.h>

#include <string>

namespace {

// The command line after the program's own name and the blank that ends it.
std::string Arguments() {
    const char* line = GetCommandLineA();
    if (*line == '"') {
        ++line;
        while (*line && *line != '"') ++line;
        if (*line) ++line;
    } else {
        while (*line && *line != ' ' && *line != '\t') ++line;
    }
    if (*line == ' ' || *line == '\t') ++line;
    return line;
}

int ShowCommand() {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    return (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
}

}  // namespace

int main() {
    char path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string self(path, length);
    const std::size_t name = self.find_last_of('\\');
    if (name == std::string::npos || name == 0) return 1;
    const std::size_t version = self.find_last_of('\\', name - 1);
    if (version == std::string::npos) return 1;
    const std::string line = self.substr(version + 1) + "|" + Arguments() +
                             "|show=" + std::to_string(ShowCommand()) + "\r\n";
    Sleep(300);
    const std::string record = self.substr(0, version + 1) + "qor-tool-record.txt";
    HANDLE file = CreateFileA(record.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
    return 7;  // an exit code the engine does not look at
}
