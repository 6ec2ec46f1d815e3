// A program with one top-level window of class "QorTestWindow" for Terminate Program's test:
//   test_window.exe COUNT_FILE TITLE
// The window counts the WM_CANCELMODE and WM_CLOSE messages it gets and writes
// "cancel=N close=M" to COUNT_FILE after each; it never closes on WM_CLOSE, so that every pass
// of the command finds it again. It ends by itself after a minute.
#include <windows.h>

#include <string>

namespace {

constexpr UINT_PTR kEndTimer = 1;
constexpr UINT kLongestRun = 60000;

const char* g_count_file = nullptr;
int g_cancels = 0;
int g_closes = 0;

void WriteCounts() {
    const std::string text =
        "cancel=" + std::to_string(g_cancels) + " close=" + std::to_string(g_closes);
    // The test reads the file meanwhile, without sharing it for writing: try again for a while.
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int tries = 0; tries < 500 && file == INVALID_HANDLE_VALUE; ++tries) {
        if (tries > 0) Sleep(10);
        file = CreateFileA(g_count_file, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CANCELMODE:
            ++g_cancels;
            WriteCounts();
            return 0;
        case WM_CLOSE:
            ++g_closes;
            WriteCounts();
            return 0;
        case WM_TIMER:
            if (wparam == kEndTimer) PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(window, message, wparam, lparam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    g_count_file = argv[1];
    WriteCounts();
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = WindowProcedure;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = "QorTestWindow";
    if (!RegisterClassA(&window_class)) return 3;
    HWND window = CreateWindowA("QorTestWindow", argv[2], WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                200, 100, nullptr, nullptr, window_class.hInstance, nullptr);
    if (!window) return 4;
    SetTimer(window, kEndTimer, kLongestRun, nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}
