#pragma once

#include <vector>

#include "command_branches.h"

// The install actions, which record (the setup's installer package carries their changes out
// when Apply Changes runs): "Install Files" (_1 = parameter 3, the target folder),
// "Install Assembly" (_1 = 3), "Install ODBC Driver" (_1 = 4), "Create ODBC DSN" (nothing but
// its activation), "Create File Type" (_1 = 1 translated 1, _2 = 2, _3 = 3 translated 2,
// _4 = 4, _5 = 5), "Create Shortcut" and "Advertised Shortcut" (_1 = 3, _2 = 1, _3 = 5,
// _4 = 6) and "Advertised File Type" (its activation alone). Each runs *record-statement* with
// its row of the recording table ("translated t": while a setup language is in effect, the
// expanded parameter is replaced by the statement's translation t and expanded again).
//
// After the recording, the shortcuts add a triple to the run's shortcut translations: their
// folder property "P" + header + "_1", the display name made of parameter 2 translated 1
// (ShortcutDisplayName, cut at a character boundary of the system code page) and parameter 4
// translated 2 as the description. "Advertised File Type" adds parameter 1 as written,
// parameter 1 translated 1 and parameter 3 translated 2 to the ProgId translations. Apply
// Changes writes both into the package while a language is in effect.
//
// The first three fetch their media between the activation property and the parameter
// properties: with media layout 2 and a statement media folder, EnsureMedia makes it present;
// when it cannot, its text is shown in a stop box captioned with the message caption, owned by
// the current dialog window (nothing is shown in a silent run), and the run ends; the
// activation property then stays recorded, the parameter properties are not.
std::vector<NamedBranch> InstallRecordCommandBranches();

// The branch of each of these commands, and of the other queued commands that fetch their
// media the same way ("Install Service", and "Control Service" without a fetch): the command's
// row of the recording table, recorded with the media fetch when the row asks for it.
BranchOutcome RecordChange(RunContext& run, const Statement& statement);
