#pragma once

#include <vector>

#include "command_branches.h"

// The recursive file commands: "Find All Files" and "Delete Files Recursive".
//
// Find All Files | pattern | recurse | include folders | result variable ($NAME$ or NAME):
// the pattern is path-normalised, the two flags are truths of their parameters as written; the
// search runs on a worker thread (RunnerPlatform::FindAllFiles) that holds the redirection guard
// of the platform mode of the moment; the result variable is defined (upper-cased when new)
// and assigned the paths found, separated by "|", an entry containing a character from code 0
// to 32, a double quote or "|" written in double quotes with inner quotes doubled. A cancel
// request during the search leaves what was found until then, and the run goes on.
//
// Delete Files Recursive | pattern: under the redirection guard, the path-normalised pattern
// goes to RunnerPlatform::DeleteFilesRecursive (recursive_delete.h): the tree under its folder is
// emptied, the folder itself stays, and a whole drive is refused.
std::vector<NamedBranch> FileTreeCommandBranches();
