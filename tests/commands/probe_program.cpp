// A program that the Run commands' tests start: it works through its arguments in order and
// then ends with the exit code given (0 by default).
//   exit N        the exit code
//   sleep MS      sleeps that many milliseconds
//   record FILE   writes its command line, then its environment strings, one a line, to FILE
//   touch FILE    creates FILE (empty): a mark that the program got this far
//   startup FILE  writes "show=" and the show command it was started with (-1 without
//                 STARTF_USESHOWWINDOW), then "folder=" and its current folder, to FILE
// A Windows (GUI) program, so that starting it opens no console.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void WriteText(const char* path, const std::string& text) {
    HANDLE file =
        CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

std::string CommandLineAndEnvironment() {
    std::string text = GetCommandLineA();
    text += "\r\n";
    char* block = GetEnvironmentStringsA();
    for (const char* entry = block; entry && *entry; entry += std::strlen(entry) + 1) {
        text += entry;
        text += "\r\n";
    }
    if (block) FreeEnvironmentStringsA(block);
    return text;
}

std::string StartupAndFolder() {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
    char folder[MAX_PATH + 1] = {};
    GetCurrentDirectoryA(sizeof folder, folder);
    return "show=" + std::to_string(show) + "\r\nfolder=" + folder + "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
    int code = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string what = argv[i];
        const char* value = argv[i + 1];
        if (what == "exit") {
            code = std::atoi(value);
        } else if (what == "sleep") {
            Sleep(static_cast<DWORD>(std::atoi(value)));
        } else if (what == "record") {
            WriteText(value, CommandLineAndEnvironment());
        } else if (what == "startup") {
            WriteText(value, StartupAndFolder());
        } else if (what == "touch") {
            WriteText(value, "");
        }
    }
    return code;
}
