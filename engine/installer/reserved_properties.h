#pragma once

#include <string_view>

// The installer property names that Windows Installer sets or owns. A script variable whose name
// is one of them (compared ignoring letter case) is not written to the transfer file, so that
// the custom actions reading it never see the script's copy of, say, REMOVE or ADDLOCAL.

// Whether `name` is a reserved installer property name, ignoring ASCII letter case.
bool IsReservedPropertyName(std::string_view name);
