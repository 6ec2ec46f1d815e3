#pragma once

#include <vector>

#include "command_branches.h"

// The setup-instance command "Set 64 Bit Mode": three flags, each compared with "TRUE" exactly
// (unexpanded). Parameter 1 sets the platform setting to "Win32", 2 to "ia64", 3 to "x64",
// applied in this order, so the last true one wins; all false leave the setting as it is.
std::vector<NamedBranch> SetupInstanceCommandBranches();
