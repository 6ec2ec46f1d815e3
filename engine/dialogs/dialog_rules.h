#pragma once

#include <string>
#include <string_view>

// One line of a dialog's rules file:
//   four characters not interpreted, then C1 "." P1 " = " V1 ")  THEN  " C2 "." P2 " := " V2 ";"
// where " <> " may stand instead of " = " (it is the operator when the line holds it anywhere).
// Each part runs up to its separator, and the text goes on after it; a missing separator gives
// an empty part and leaves the text as it was.
struct DialogRule {
    std::string control;          // C1
    std::string property;         // P1
    bool differs = false;         // operator " <> "
    std::string value;            // V1
    std::string target;           // C2
    std::string target_property;  // P2
    std::string assigned;         // V2
};

DialogRule ParseDialogRule(std::string_view line);
