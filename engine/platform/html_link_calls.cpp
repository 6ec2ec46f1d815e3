// What the links of an HTML viewer start: sounds, programs, and mail or web links.
#include <vector>

#include "diagnostics.h"
#include "dialog_screen_windows.h"
#include "handles.h"

void WindowsDialogScreen::PlaySoundFile(const std::string& path) {
    if (!play_sound(path.c_str(), SND_ASYNC)) LogDiagnostic("sndPlaySoundA: cannot play " + path);
}

// The program's path is the application name, so a path with blanks cannot start another
// program (C:\Program.exe for C:\Program Files\...), and it is quoted in the command line, so
// the program reads its own name as one argument and the parameter text after it.
bool WindowsDialogScreen::StartProgram(const std::string& path, const std::string& parameters) {
    std::string line = "\"" + path + "\"";
    if (!parameters.empty()) line += " " + parameters;
    std::vector<char> command(line.begin(), line.end());
    command.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        LogDiagnostic(LastCallFailure("CreateProcessA " + path));
        return false;
    }
    // Not waited for: the handles are closed at once.
    const KernelHandle thread = MakeOwned<KernelHandle>(process.hThread);
    const KernelHandle started = MakeOwned<KernelHandle>(process.hProcess);
    return true;
}

void WindowsDialogScreen::OpenLink(const std::string& link) {
    const HINSTANCE result =
        shell_execute(nullptr, nullptr, link.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecuteA reports success with a value above 32.
    if (reinterpret_cast<INT_PTR>(result) <= 32) {
        LogDiagnostic("ShellExecuteA: cannot open " + link + " (" +
                      std::to_string(reinterpret_cast<INT_PTR>(result)) + ")");
    }
}

void WindowsDialogScreen::Diagnostic(const std::string& line) {
    LogDiagnostic(line);
}
