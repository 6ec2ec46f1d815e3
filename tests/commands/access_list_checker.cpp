// The checker of the access-control setup test: writes the access list of a registry key (its
// name in the security form, "MACHINE\...") as AccessListText into a file.
//     access_list_checker.exe KEY OUTPUT
#include <windows.h>

#include <cstdio>
#include <string>

#include "access_list_text.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string text = AccessListText(argv[1], SE_REGISTRY_KEY);
    FILE* out = std::fopen(argv[2], "wb");
    if (!out) return 3;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return std::fclose(out) == 0 && written ? 0 : 4;
}
