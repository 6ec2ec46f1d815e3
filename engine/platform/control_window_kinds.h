#pragma once

#include <windows.h>

#include "dialog_control.h"

// The window a control of each kind gets: its window class and the styles its properties ask
// for. Kinds with no common control get our own drawn class (DialogWindows::kDrawnClass); the
// shell folder pickers are common controls that we fill (ShellRecipe, control_window_shell.cpp);
// the HTML viewer has a window class of its own (control_window_html.h).
struct WindowRecipe {
    const char* class_name = nullptr;
    DWORD style = 0;
    DWORD ex_style = 0;
};

WindowRecipe RecipeFor(const DialogControl& control);
WindowRecipe ShellRecipe(const DialogControl& control);

// Kinds whose window shows their children (the dialog, group boxes, panels, page controls and
// their sheets): they pass their children's notifications on.
bool IsContainerKind(ControlKind kind);
// Kinds with the system's window colour (edits and lists) unless the file gives a colour.
bool HasWindowColor(ControlKind kind);
// Kinds whose window is drawn by us.
bool IsDrawnKind(ControlKind kind);
