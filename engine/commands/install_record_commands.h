#pragma once

#include <vector>

#include "command_branches.h"

// The install actions that only record (the setup's installer package carries their changes
// out when Apply Changes runs): "Install Files" (_1 = parameter 3, the target folder),
// "Install Assembly" (_1 = 3), "Install ODBC Driver" (_1 = 4), "Create ODBC DSN" (nothing but
// its activation) and "Create File Type" (_1 = 1 translated 1, _2 = 2, _3 = 3 translated 2,
// _4 = 4, _5 = 5). Each runs *record-statement* with its row of the recording table.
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
