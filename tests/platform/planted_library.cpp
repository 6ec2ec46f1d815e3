// A library that stands for one planted in a program's folder under a system library's name:
// the binding must never load it.
#include <windows.h>

extern "C" __declspec(dllexport) int PlantedMarker() {
    return 1;
}
