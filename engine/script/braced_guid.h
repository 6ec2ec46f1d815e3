#pragma once

#include <string_view>

// A GUID in braces: "{" 8-4-4-4-12 hexadecimal digits "}", either letter case. Product and
// revision codes become folder, key and value names, so nothing else is taken for one.
bool IsBracedGuid(std::string_view text);
