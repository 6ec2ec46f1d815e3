#pragma once

#include <optional>
#include <string>
#include <string_view>

// A GUID in braces: "{" 8-4-4-4-12 hexadecimal digits "}", either letter case. Product and
// revision codes become folder, key and value names, so nothing else is taken for one.
bool IsBracedGuid(std::string_view text);

// The name of the resume value of a product code (the Run entry that starts the setup again
// after a restart): its characters 2 to 9, the first eight hexadecimal digits. Nothing for a
// code that is not a braced GUID.
std::optional<std::string> ResumeValueName(std::string_view product_code);
