#pragma once

#include <vector>

#include "command_branches.h"

// The system queries: Get OS or SP Level, Get System Settings and Get Folder Location, over the
// run's SystemFacts (system_facts.h) with the rules of system_answers.h, the run's registry
// (registry_access.h) and the file versions of the runner platform. They change nothing.
//
// Each runs inside the redirection guard and the registry-view guard, which are undone when the
// statement ends, also through a script error. It declares the variable named by parameter 1
// (upper-cased and empty) when none of that name exists, and at the end assigns the answer to
// the name as written. Parameters 2 and 3 are read as written, without expansion; a code that
// is no integer is a script error. A code outside the table gives the empty text.
//
// - Get OS or SP Level | result | name wanted (truth): the version name (OsName), or the
//   service-pack level as decimal text.
// - Get System Settings | result | code 0 to 75: "TRUE", "FALSE" or a text, one row of
//   kSettings per code range.
// - Get Folder Location | result | code 0 to 27 | common variant (truth): a folder with a
//   trailing "\" (kFolders), or the empty text.
std::vector<NamedBranch> SystemQueryCommandBranches();
