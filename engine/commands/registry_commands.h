#pragma once

#include <vector>

#include "command_branches.h"

// The registry and environment commands. Roots are written as an index: 0 HKEY_CLASSES_ROOT,
// 1 HKEY_CURRENT_USER, 2 HKEY_LOCAL_MACHINE, 3 HKEY_USERS, 4 HKEY_CURRENT_CONFIG; an index that
// is no integer is a script error. Key paths and value names are path-normalised; a key path may
// begin (and end) with "\"; the empty value name is the key's default value. The registry is
// the run's RegistryAccess (registry_access.h).
//
// - Read Registry | result | root | key | value and Check Registry (the same parameters), under
//   the registry-view guard: the value's text, a 32-bit number as signed decimal, or for Check
//   Registry a word: "NO$KEY" (the key cannot be opened, or the index is outside 0 to 4),
//   "NO$VALUE", "BINARY$VALUE", "UNKNOWN$TYPE" (another type), "READ$ERROR" (a failure while
//   reading, a number that is not 4 bytes). Read Registry gives the empty text for every word.
// - Delete Registry | root | key | value | whole key (truth), under the registry-view guard:
//   deletes the value, or the key with all its subkeys; under WOW64 with a platform mode other
//   than "Win32" only a key without subkeys, in the 64-bit view. An index outside 0 to 4, and
//   for the whole key a key path that names the root itself, delete nothing (a diagnostic line
//   says so). Failures are silent.
// - Get Environment | name | result ($NAME$ or NAME), under the redirection guard: the
//   variable's value (the name between percent signs when it is not defined), or for the empty
//   name every entry "NAME=value" joined by "$NEWLINE$".
// - Write Registry and Set Environment (the latter under the redirection guard) only record
//   (*record-statement* with their rows of the recording table).
std::vector<NamedBranch> RegistryCommandBranches();
