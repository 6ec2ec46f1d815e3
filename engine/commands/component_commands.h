#pragma once

#include <vector>

#include "command_branches.h"

// The component commands: "Define Component", "Set Component State", "Get Component State",
// "Set Component Space", "Get Component Space", "Set Component Choice", "Set Component
// Visibility", "Delete Component", "Save Feature Selections" and "Load Feature Selections".
// They act on the run's component model (component_model.h).
//
// A component-name parameter is expanded and, while a setup language is in effect, replaced by
// the statement's translation number 1 and expanded again; the description of Define Component
// is translation number 2. Truth parameters are read as written. Commands on a component that
// does not exist do nothing (Get Component State gives "FALSE", Get Component Space 0).
//
// The result variables of Get Component State and Get Component Space may be written $NAME$;
// they are declared, upper-cased, when missing; an empty result parameter makes the command do
// nothing. Results carry the source tag of the command name + " Action".
//
// Save and Load Feature Selections work under the redirection guard. Save raises a script error
// when the file cannot be written. Load does nothing when the file does not exist; it raises a
// script error, before anything changes, when the file cannot be read or its states section is
// shorter than its names section ("List index out of bounds (N)", N the number of states); a
// file cut short loads what it holds (selection_file.h).
std::vector<NamedBranch> ComponentCommandBranches();
