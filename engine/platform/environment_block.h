#pragma once

#include <string>
#include <vector>

// The process environment as Get Environment reads it.

// ExpandEnvironmentStringsA of "%" + name + "%": the variable's value, or the name between percent
// signs when it is not defined (or the call fails). The buffer starts at 0x41000 bytes and grows
// to the size the call asks for, so that no value is cut.
std::string EnvironmentValue(const std::string& name);

// Every entry of the process's environment block (GetEnvironmentStringsA), "NAME=value", in order.
std::vector<std::string> EnvironmentEntries();
