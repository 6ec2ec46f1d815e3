#pragma once

// A Set Access Control statement of a listing: the object, then the flags of parameters 2 to 16
// given as rows of '1' (TRUE) and '0' (FALSE) with the account name in its place: `accounts`
// (Everyone, process user, Authenticated Users, named account), `actions` (read, full, grant,
// reset, remove) and `kinds` (file, share, registry key, service, printer).
#include <string>

inline std::string AccessStatementLine(const std::string& object, const std::string& accounts,
                                       const std::string& account_name, const std::string& actions,
                                       const std::string& kinds) {
    std::string line = "Set Access Control | " + object;
    const auto flags = [&line](const std::string& row) {
        for (const char flag : row) line += flag == '1' ? " | TRUE" : " | FALSE";
    };
    flags(accounts);
    line += " | " + account_name;
    flags(actions);
    flags(kinds);
    return line + "\n";
}
