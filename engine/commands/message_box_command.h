#pragma once

#include <vector>

#include "command_branches.h"

// "MessageBox": parameters 1 caption, 2 text, 3 icon code, 4 buttons code, 5 result variable
// (optional).
//
// Caption and text are expanded and, while a language is selected, replaced by the statement's
// translations 1 and 2 and expanded again. The icon code (0 information, 1 question, 2 warning,
// 3 error) and the buttons code (0 Abort/Retry/Ignore, 1 OK, 2 OK/Cancel, 3 Retry/Cancel,
// 4 Yes/No, 5 Yes/No/Cancel) must be integers (otherwise a script error); other numbers give no
// icon and the OK button alone. In a silent run nothing more happens. Otherwise the box is shown
// with the dialog window as owner (without owner when that window is gone), and the result
// variable, when named, is defined and assigned the word of the button pressed ("OK", "CANCEL",
// "ABORT", "RETRY", "IGNORE", "YES", "NO"), or the empty text when no box could be shown.
std::vector<NamedBranch> MessageBoxCommandBranches();
