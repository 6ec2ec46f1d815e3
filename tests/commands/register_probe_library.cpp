// A self-registering library for the tests of Register Library (a test double of a COM server's
// registration). DllRegisterServer writes the value named after the library's file name below
// HKEY_CURRENT_USER\Software\QorRegisterProbe ("registered"); DllUnregisterServer deletes it.
// Both answer S_OK, or E_FAIL without writing anything when the library's file name contains
// "fail". Built with QOR_NO_REGISTRATION_EXPORTS, it is a library that lacks both exports.
#include <windows.h>

#include <string>

namespace {

constexpr char kMarkerKey[] = "Software\\QorRegisterProbe";

HMODULE g_module = nullptr;

std::string FileName() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(g_module, path, MAX_PATH);
    const std::string full(path, length < MAX_PATH ? length : 0);
    return full.substr(full.find_last_of('\\') + 1);
}

#ifndef QOR_NO_REGISTRATION_EXPORTS
HRESULT Mark(bool registered) {
    const std::string name = FileName();
    if (name.empty() || name.find("fail") != std::string::npos) return E_FAIL;
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kMarkerKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return E_FAIL;
    }
    constexpr char kRegistered[] = "registered";
    const LONG result =
        registered ? RegSetValueExA(key, name.c_str(), 0, REG_SZ,
                                    reinterpret_cast<const BYTE*>(kRegistered), sizeof kRegistered)
                   : RegDeleteValueA(key, name.c_str());
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? S_OK : E_FAIL;
}
#endif

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_module = instance;
    return TRUE;
}

#ifndef QOR_NO_REGISTRATION_EXPORTS
extern "C" __declspec(dllexport) HRESULT WINAPI DllRegisterServer() {
    return Mark(true);
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllUnregisterServer() {
    return Mark(false);
}
#else
// Something to export, so that the library is an ordinary one.
extern "C" __declspec(dllexport) int WINAPI QorProbeVersion() {
    return FileName().empty() ? 0 : 1;
}
#endif
