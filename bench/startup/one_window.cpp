// The peer of the start-up benchmark: a bare Windows program that registers a class, creates one
// window, handles the messages already queued, destroys the window and ends. Under Wine most of
// a program's start is the desktop and the window system, which every windowed program pays.
#include <windows.h>

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = WindowProc;
    window_class.hInstance = instance;
    window_class.lpszClassName = "OneWindow";
    if (!RegisterClassA(&window_class)) return 1;
    HWND window = CreateWindowExA(0, "OneWindow", "One window", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                  100, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    DestroyWindow(window);
    return 0;
}
