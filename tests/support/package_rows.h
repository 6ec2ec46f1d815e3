#pragma once

// Rows of an installer package read back with msi.dll, for the tests that check what was
// written into a package.
#include <string>
#include <vector>

namespace qortest {

// The Name and Description of the package's Shortcut row whose Directory_ is `folder`; empty
// when there is no such row, {"(no database)"} when the package cannot be opened.
std::vector<std::string> ShortcutRow(const std::string& package, const std::string& folder);

}  // namespace qortest
