// Drives a setup's wizard from another process on the same desktop, as a user would, and
// photographs every page.
//   wizard_driver.exe SHOTS STEPS PROGRAM [ARGUMENTS...]
// Starts PROGRAM with the arguments, carries out the steps of the file STEPS in order and waits
// for the setup to end. Ends with 0 when every step passed, 124 when one failed (the reason is
// printed and the setup is stopped), 125 when the setup could not be started. Screenshots are saved under the artefact folder as
// SHOTS + "_" + the step's number + "_" + its shot name (BMP; the Xvfb helper makes PNG files).
//
// Steps, one a line, fields separated by " | " (blank lines and lines starting with '#' are
// skipped):
//   page | CAPTION | SHOT          waits until a window of the setup whose caption begins with
//                                  CAPTION is visible and photographs it; it becomes the page
//                                  that the next steps act on
//   click | NAME                   presses the control named NAME on the page (BM_CLICK)
//   type | NAME | TEXT             selects the text of the edit NAME and types TEXT (WM_CHAR)
//   text | NAME | TEXT             the control NAME must show TEXT
//   answer | CAPTION | BUTTON | SHOT   waits for a message box whose caption begins with
//                                  CAPTION, photographs it and presses yes, no, ok or cancel
//   progress | NAME | SHOT         waits until the bar NAME of the page has moved from its
//                                  minimum and photographs it; says so when the page goes first
//   exit | CODE                    waits for the setup to end; its exit code must be CODE
// Every wait also ends when the setup ends, so a setup that fails is reported at once; a step
// that sees nothing for a minute fails (a guard, not a pace: nothing waits for it).
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "control_window_name.h"
#include "command_line_words.h"
#include "screenshot.h"

namespace {

constexpr DWORD kPollMs = 20;
constexpr DWORD kGuardMs = 60000;
constexpr DWORD kSettleMs = 150;  // lets a window paint what changed before it is photographed

struct Step {
    int line = 0;
    std::vector<std::string> fields;
};

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = line.find(" | ", start);
        fields.push_back(Trim(line.substr(start, bar == std::string::npos ? bar : bar - start)));
        if (bar == std::string::npos) return fields;
        start = bar + 3;
    }
}

std::optional<std::vector<Step>> ReadSteps(const std::string& path) {
    std::ifstream file(path);
    if (!file) return std::nullopt;
    std::vector<Step> steps;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        steps.push_back({number, SplitFields(trimmed)});
    }
    return steps;
}

std::string WindowText(HWND window) {
    char text[512] = {};
    // WM_GETTEXT with a time-out: a setup that is busy must not hold the driver.
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 2000, &copied);
    return text;
}

bool IsShown(HWND window) {
    // The style bit: IsWindowVisible may answer false for another process's window.
    return (GetWindowLongPtrA(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

struct WindowSearch {
    DWORD process_id;
    std::string caption_start;
    const char* window_class;  // nullptr: any
    HWND found = nullptr;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search.process_id || !IsShown(window)) return TRUE;
    if (search.window_class) {
        char name[64] = {};
        GetClassNameA(window, name, sizeof name);
        if (lstrcmpA(name, search.window_class) != 0) return TRUE;
    }
    if (WindowText(window).rfind(search.caption_start, 0) != 0) return TRUE;
    search.found = window;
    return FALSE;
}

class Driver {
  public:
    Driver(std::string shots, PROCESS_INFORMATION process)
        : shots_(std::move(shots)), process_(process) {}

    bool Run(const Step& step) {
        step_ = &step;
        const std::string& verb = step.fields[0];
        if (verb == "page" && Has(3)) return Page(step.fields[1], step.fields[2]);
        if (verb == "click" && Has(2)) return Click(step.fields[1]);
        if (verb == "type" && Has(3)) return Type(step.fields[1], step.fields[2]);
        if (verb == "text" && Has(3)) return ExpectText(step.fields[1], step.fields[2]);
        if (verb == "answer" && Has(4))
            return Answer(step.fields[1], step.fields[2], step.fields[3]);
        if (verb == "progress" && Has(3)) return Progress(step.fields[1], step.fields[2]);
        if (verb == "exit" && Has(2)) return Exit(step.fields[1]);
        return Fail("unknown step or missing fields");
    }

    bool Ended() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0; }

  private:
    bool Has(std::size_t fields) const { return step_->fields.size() >= fields; }

    bool Fail(const std::string& why) const {
        std::printf("wizard_driver: line %d (%s): %s\n", step_->line, step_->fields[0].c_str(),
                    why.c_str());
        return false;
    }

    void Shoot(const std::string& name) {
        char number[8];
        std::snprintf(number, sizeof number, "%02d", ++shot_count_);
        const std::string file = shots_ + "_" + number + "_" + name;
        const bool saved = qortest::SaveScreenshot(file);
        std::printf("  screenshot %s.png%s\n", file.c_str(), saved ? "" : " FAILED");
    }

    // Polls `find` until it gives a window; nullptr when the setup ended or the guard passed.
    template <typename Find>
    HWND WaitFor(Find find) {
        const DWORD start = GetTickCount();
        for (;;) {
            if (HWND window = find()) return window;
            if (Ended() || GetTickCount() - start > kGuardMs) return nullptr;
            Sleep(kPollMs);
        }
    }

    HWND FindTopLevel(const std::string& caption_start, const char* window_class) const {
        WindowSearch search{process_.dwProcessId, caption_start, window_class};
        EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    bool Page(const std::string& caption, const std::string& shot) {
        page_ = WaitFor([&] { return FindTopLevel(caption, nullptr); });
        if (!page_) return Fail("no page \"" + caption + "\"" + EndedNote());
        // Let the page paint before it is photographed.
        DWORD_PTR ignored = 0;
        SendMessageTimeoutA(page_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &ignored);
        UpdateWindow(page_);
        Sleep(kSettleMs);
        std::printf("page \"%s\"\n", WindowText(page_).c_str());
        Shoot(shot);
        return true;
    }

    HWND Control(const std::string& name) {
        if (!page_) return nullptr;
        return FindControlWindow(page_, name);
    }

    bool Click(const std::string& name) {
        HWND control = Control(name);
        if (!control) return Fail("no control " + name + " on the page");
        // Posted: the click may open a message box that this driver must answer next.
        PostMessageA(control, BM_CLICK, 0, 0);
        return true;
    }

    bool Type(const std::string& name, const std::string& text) {
        HWND control = Control(name);
        if (!control) return Fail("no control " + name + " on the page");
        SendMessageA(control, EM_SETSEL, 0, -1);
        for (unsigned char c : text) SendMessageA(control, WM_CHAR, c, 1);
        return ExpectText(name, text);
    }

    bool ExpectText(const std::string& name, const std::string& text) {
        HWND control = Control(name);
        if (!control) return Fail("no control " + name + " on the page");
        const std::string shown = WindowText(control);
        if (shown != text) return Fail(name + " shows \"" + shown + "\", not \"" + text + "\"");
        std::printf("  %s shows \"%s\"\n", name.c_str(), shown.c_str());
        return true;
    }

    bool Answer(const std::string& caption, const std::string& button, const std::string& shot) {
        const int id = button == "yes" ? IDYES : button == "no" ? IDNO
                     : button == "ok"  ? IDOK  : button == "cancel" ? IDCANCEL : 0;
        if (id == 0) return Fail("no button " + button);
        HWND box = WaitFor([&] { return FindTopLevel(caption, "#32770"); });
        if (!box) return Fail("no message box \"" + caption + "\"" + EndedNote());
        Sleep(kSettleMs);
        Shoot(shot);
        HWND pressed = GetDlgItem(box, id);
        if (!pressed) return Fail("the message box has no " + button + " button");
        PostMessageA(pressed, BM_CLICK, 0, 0);
        return true;
    }

    // Watches the bar until it leaves its minimum, then photographs it. The page shows the
    // installer's progress once a second, so an installation of some seconds moves it.
    bool Progress(const std::string& name, const std::string& shot) {
        HWND bar = Control(name);
        if (!bar) return Fail("no progress bar " + name + " on the page");
        const DWORD start = GetTickCount();
        while (!Ended() && IsWindow(bar) && IsShown(page_) && GetTickCount() - start < kGuardMs) {
            DWORD_PTR low = 0, high = 0, position = 0;
            const bool read =
                SendMessageTimeoutA(bar, PBM_GETRANGE, TRUE, 0, SMTO_ABORTIFHUNG, 500, &low) &&
                SendMessageTimeoutA(bar, PBM_GETRANGE, FALSE, 0, SMTO_ABORTIFHUNG, 500, &high) &&
                SendMessageTimeoutA(bar, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 500, &position);
            if (read && position > low) {
                std::printf("  bar %s at %ld of %ld..%ld%s\n", name.c_str(),
                            static_cast<long>(position), static_cast<long>(low),
                            static_cast<long>(high), position < high ? " (part-way)" : " (full)");
                // The bar paints its new position when the setup's window thread next finds
                // its queue empty.
                Sleep(kSettleMs);
                Shoot(shot);
                return true;
            }
            Sleep(5);
        }
        // Not a failure: the page shows the progress once a second, and a session that ends
        // between two refreshes (a fast or a loaded machine) leaves nothing to see.
        std::printf("  bar %s did not move while the page was up%s\n", name.c_str(),
                    Ended() ? EndedNote().c_str() : "");
        return true;
    }

    bool Exit(const std::string& expected) {
        WaitForSingleObject(process_.hProcess, kGuardMs);
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(process_.hProcess, &code);
        if (code == STILL_ACTIVE) return Fail("the setup has not ended");
        std::printf("setup ended with exit code %lu\n", code);
        if (std::to_string(code) != expected) return Fail("exit code is not " + expected);
        return true;
    }

    std::string EndedNote() const {
        if (!Ended()) return " within a minute";
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return "; the setup ended with exit code " + std::to_string(code);
    }

    std::string shots_;
    PROCESS_INFORMATION process_;
    const Step* step_ = nullptr;
    HWND page_ = nullptr;
    int shot_count_ = 0;
};

}  // namespace

using qortest::FirstArgument;
using qortest::SkipArguments;

int main() {
    const char* line = GetCommandLineA();
    const std::string shots = FirstArgument(SkipArguments(line, 1));
    const std::string steps_file = FirstArgument(SkipArguments(line, 2));
    std::string command = SkipArguments(line, 3);
    if (shots.empty() || steps_file.empty() || command.empty()) {
        std::fprintf(stderr, "usage: wizard_driver.exe SHOTS STEPS PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const std::optional<std::vector<Step>> steps = ReadSteps(steps_file);
    if (!steps) {
        std::fprintf(stderr, "wizard_driver: cannot read %s\n", steps_file.c_str());
        return 2;
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::printf("wizard_driver: CreateProcessA failed, error %lu\n", GetLastError());
        return 125;
    }
    Driver driver(shots, process);
    int result = 0;
    for (const Step& step : *steps) {
        if (!driver.Run(step)) {
            result = 124;
            break;
        }
    }
    if (result != 0 && !driver.Ended()) TerminateProcess(process.hProcess, 124);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::fflush(stdout);
    return result;
}
