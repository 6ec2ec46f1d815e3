#pragma once

#include <windows.h>

#include "wizard_dialogs.h"

// The balloon window of the second tray icon (TrayEx), for systems whose shell shows no
// balloons: a top-most window above the notification area (the bottom right of the work area)
// with the balloon's icon, its title in bold and its text, and a close box. It closes after the
// time-out, on a click anywhere in it (the close box included), or when the next balloon
// replaces it. One per process; made and used on the wizard's thread. nullptr when it cannot be
// made.
HWND ShowBalloonWindow(const BalloonMessage& balloon);
// The balloon window that is up, or nullptr.
HWND CurrentBalloonWindow();
