#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "braced_guid.h"

// The identity of a setup instance: product code, revision code (the package code of the
// build's installer package) and title. The script carries them; the file "instance.dat" in
// the setup program's folder (written into every cache folder) overrides them.

struct InstanceIdentity {
    std::string product_code;
    std::string revision_code;
    std::string title;
};

// The identity of an "instance.dat" text: its first three lines (CR LF or LF). Nothing when it
// has fewer than three lines or when either code is not a braced GUID.
std::optional<InstanceIdentity> ParseInstanceFile(std::string_view text);
