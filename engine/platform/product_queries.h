#pragma once

#include <string>

#include "msi_binding.h"

// The two questions the engine asks Windows Installer about an installed product. Both go
// through a binding of msi.dll and raise its LateBindError when the library or the function is
// missing; Windows Installer's own failures come back only in the answers.

// is-installed: MsiQueryProductStateA gives INSTALLSTATE_DEFAULT (5). Every other state,
// advertised (1) and unknown (-1) included, is not installed.
bool IsProductInstalled(MsiBinding& msi, const std::string& product_code);

// same-package: the installed product's "PackageCode" (MsiGetProductInfoA with a buffer of 260
// characters) against a package code, both in lower case. A failed query is its own answer, so
// that no caller compares a buffer the installer never filled.
enum class PackageMatch { kSame, kDifferent, kQueryFailed };
PackageMatch CompareInstalledPackage(MsiBinding& msi, const std::string& product_code,
                                     const std::string& package_code);
