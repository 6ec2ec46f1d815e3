#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "script_image.h"

// The passwords of media block archives, stored scrambled in the script image: every character
// combined by exclusive-or with its position (from 0), the result read in pairs of hexadecimal
// digits, each pair written low digit first. Pure.

// The password that `scrambled` stands for. A text that does not decode (an odd number of
// characters, or a pair that is no hexadecimal number after the exclusive-or) gives the empty
// password, which then fails as a wrong one: nothing is read beyond the text.
std::string DecodeArchivePassword(std::string_view scrambled);

// The password of the block named `block` (names compared ignoring ASCII letter case): the
// decoded password of its pair, or, when it has none or its stored text is empty, of the pair
// named "offline"; empty without either.
std::string BlockPassword(const std::vector<ArchivePassword>& passwords, std::string_view block);
