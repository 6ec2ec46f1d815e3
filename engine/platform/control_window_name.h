#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// The Name of a dialog control, kept on its window as a global atom in the window property
// "QorControlName", so that another process (a test driving a setup) can find a control by the
// name the dialog file gives it.

void SetControlWindowName(HWND window, std::string_view name);
// Deletes the atom; called when the window goes.
void ClearControlWindowName(HWND window);
// The name kept on a window; empty when none.
std::string ControlWindowName(HWND window);
// The window below `dialog` (at any depth) whose name equals `name` ignoring ASCII letter case;
// nullptr when there is none.
HWND FindControlWindow(HWND dialog, std::string_view name);
