#pragma once

#include <vector>

#include "command_branches.h"

// The media commands.
//
// "Web Media Block" (1 block name, 2 download addresses, one per line): the expanded addresses
// are added to the current block's list (which only grows during a run); the block becomes
// parameter 1 as written, its archive path the data folder + the name + ".7zip". Nothing is
// downloaded until a statement needs the block's media.
//
// "Extract 7Zip Archive" (1 archive, 2 target folder, 3 result variable, 4 password,
// 5 overwrite existing files, 6 keep the archive's folders; 5 and 6 truths): archive and target
// path-normalised, the password expanded; every file extracted by a worker thread under the
// redirection guard of the run's platform mode, while the display shows PROGRESSTEXT, CR and
// the worker's status, with its percentage as the position. A result variable named by
// parameter 3 is defined when missing and receives "SUCCESS" or the failure's text; a failed
// extraction is no script error.
std::vector<NamedBranch> MediaCommandBranches();
