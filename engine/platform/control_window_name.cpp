/*
 * Keeps a control's name on its window as a global atom whose number is held in a window property,
 * so the name can be read from any window handle. SetControlWindowName deletes the atom again when
 * the property cannot be set. ClearControlWindowName removes the property and deletes its atom.
 * FindControlWindow walks every descendant through EnumChildWindows and stops at the first name
 * that matches ignoring ASCII case.
 */
#include "control_window_name.h"

#include "ascii_case.h"

namespace {

constexpr char kProperty[] = "QorControlName";

struct Search {
    std::string_view name;
    HWND found = nullptr;
};

BOOL CALLBACK Visit(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    if (EqualsIgnoringAsciiCase(ControlWindowName(window), search->name)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

void SetControlWindowName(HWND window, std::string_view name) {
    // An atom holds at most 255 characters; longer names are not kept.
    if (name.empty() || name.size() > 255) return;
    const ATOM atom = GlobalAddAtomA(std::string(name).c_str());
    if (atom == 0) return;
    if (!SetPropA(window, kProperty, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(atom)))) {
        GlobalDeleteAtom(atom);
    }
}

void ClearControlWindowName(HWND window) {
    const HANDLE kept = RemovePropA(window, kProperty);
    if (kept != nullptr) GlobalDeleteAtom(static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(kept)));
}

std::string ControlWindowName(HWND window) {
    const HANDLE kept = GetPropA(window, kProperty);
    if (kept == nullptr) return {};
    // 256 bytes hold the longest atom name of 255 characters plus its terminator. A failed lookup
    // returns length 0, which gives an empty name.
    char name[256] = {};
    const UINT length =
        GlobalGetAtomNameA(static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(kept)), name, sizeof name);
    return std::string(name, length);
}

HWND FindControlWindow(HWND dialog, std::string_view name) {
    Search search{name};
    EnumChildWindows(dialog, Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
