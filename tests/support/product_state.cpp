// Prints what Windows Installer says of a product: product_state.exe {PRODUCT-CODE} prints the
// number MsiQueryProductStateA returns (5 installed, -1 unknown, ...) and ends with 0.
#include <windows.h>
#include <msi.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: product_state.exe {PRODUCT-CODE}\n");
        return 2;
    }
    std::printf("%d\n", static_cast<int>(MsiQueryProductStateA(argv[1])));
    return 0;
}
