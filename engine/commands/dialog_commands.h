#pragma once

#include <vector>

#include "command_branches.h"

// "Display Dialog" and "Hide Dialog" outside a Wizard Loop (inside one the runner shows the
// dialog itself, wizard_dialogs.h).
//
// Display Dialog: parameter 4 names a condition variable (NAME or $NAME$, read: a missing one is
// a script error) and parameter 6 the condition value; when their truths are equal the statement
// does nothing. Otherwise the dialog under the statement's index is shown, modally when
// parameter 3 is true. Modal: the dialog window becomes 0 and WINDOWHANDLE "0"; non-modal: the
// dialog's window becomes the dialog window and WINDOWHANDLE its decimal text, and the result
// code is 0. Both with the tag "Display Dialog". Then parameter 2's variable (when given) is
// defined and assigned "NOTMODAL", "CANCEL", "NEXT", "BACK" or the clicked control's name
// upper-cased, with the tag "Display Dialog Action".
//
// Hide Dialog: hides the non-modal dialog that is up; the dialog window becomes 0 and
// WINDOWHANDLE "0", tag "Hide Dialog".
std::vector<NamedBranch> DialogCommandBranches();
