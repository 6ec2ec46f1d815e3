#pragma once

#include <vector>

#include "command_branches.h"

// The share and access-control commands, over the run's ServerAccess (server_access.h). They
// act at once and report nothing to the script; what they refuse or what fails is a diagnostic
// line.
//
// - Create Share | folder[|server] | share name (translatable 1) | remark (translatable 2),
//   under the redirection guard: parameter 1 is split at its first "|" before it is expanded;
//   all four texts are path-normalised. A disk share with unlimited uses, no password and the
//   permissions 0xFF, on the server (this computer when empty). Texts longer than the share
//   functions allow (ShareRequestFault) make nothing.
// - Delete Share | name[|server] (translatable 1): the text is split at its first "|" after
//   its translation; both parts path-normalised.
// - Set Access Control | object (translatable 1) | Everyone | process user | Authenticated
//   Users | named account | account name (translatable 2) | read | full | grant | reset |
//   remove | file | share | registry key | service | printer, under the redirection guard and
//   the registry-view guard: the flags are read with *truth* and planned by PlanAccessSteps
//   (access_plan.h). A registry key is named "HKEY_LOCAL_MACHINE\..." or "HKLM\..." (and the
//   other four roots); any other root, or a root alone, changes nothing. A statement that
//   selects no object kind, or whose object name is empty, changes nothing either.
std::vector<NamedBranch> ServerAccessCommandBranches();
