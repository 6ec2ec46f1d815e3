#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "command_branches.h"

// "MessageBalloon" and "System Tray": the wizard's tray icon.
//
// MessageBalloon: parameters 1 title, 2 text (expanded and, while a language is selected,
// translated per statement and parameter), 3 icon code (an integer, otherwise a script error:
// 0 information, 1 warning, 2 error), 4 time-out in seconds. Nothing is shown in a silent run.
// Otherwise the tray icon is made visible with TITLE as its tool tip and shows the balloon.
//
// System Tray: four flags, each acting only when it is exactly "TRUE", in order: 1 the tray
// icon shown with TITLE as tool tip (not in a silent run), then the dialog window hidden and the
// wizard minimized to the tray; 2 the tray icon shown (not in a silent run); 3 the dialog window
// brought back restored and the wizard no longer minimized to the tray; 4 the tray icon hidden,
// then the dialog window brought back as for 3.
std::vector<NamedBranch> TrayCommandBranches();

// The balloon flag of an icon code: 1 information, 2 warning, 3 error; 0 (no icon) for a code
// outside 0 to 2.
std::uint32_t BalloonIconFlags(std::int32_t code);
// The time-out in seconds of a time-out text: 10 when it is not an integer, then kept within
// 10 to 30.
std::uint32_t BalloonTimeoutSeconds(std::string_view text);
