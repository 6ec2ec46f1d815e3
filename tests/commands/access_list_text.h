#pragma once

// The discretionary access list of an object as text, read with GetNamedSecurityInfoA, for the
// tests and the checker program of the access-control commands: "none" without a list, "empty"
// for an empty one, otherwise one line per entry, "SID MASK FLAGS" with the mask in hexadecimal
// ("0x1200A9"), the flags as names joined by "|" (OI, CI, NP, IO, ID; "-" for none), and "deny "
// before a denied entry ("type N " before any other type), lines ending in "\n".
// "<error N>" when the list cannot be read.
#include <windows.h>

#include <aclapi.h>

#include <string>

std::string AccessListText(const std::string& name, SE_OBJECT_TYPE type);
