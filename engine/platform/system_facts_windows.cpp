/*
 * Answers the machine questions of the system queries through Win32 calls, each method standing on
 * its own with no state shared between them. Token queries open a token, read one information
 * class into an aligned buffer with TokenInformation and turn SIDs into text. Folder queries go
 * through FolderFrom, which adds the trailing backslash and gives empty on failure or overflow.
 * GetSystemWow64DirectoryA and GetNativeSystemInfo are looked up at run time, so a system without
 * them gets an empty or missing answer.
 */
#include "system_facts_windows.h"

#include <windows.h>
// After <windows.h>, which it needs.
#include <sddl.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>

#include "file_queries.h"
#include "path_parts.h"
#include "registry_view.h"
#include "shell_folders.h"
#include "virtual_machine_probes.h"
#include "windows_version.h"

namespace {

using TokenHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, decltype(&CloseHandle)>;

template <typename Function>
Function* Export(HMODULE module, const char* name) {
    // Unlike the Export in shell_folders.cpp, this one accepts a null module, which
    // NativeArchitecture passes when LoadLibraryA fails.
    if (module == nullptr) return nullptr;
    return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// One class of a token's information, in a buffer aligned for the records it holds (they
// contain pointers); empty when it cannot be read.
std::vector<std::uint64_t> TokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
    DWORD size = 0;
    // The first call, with no buffer, only reports the needed size in `size`; a zero size means
    // the class could not be read. The size is rounded up to whole 8-byte words, so 44 bytes
    // become 6 words (48 bytes) and the records and their pointers are aligned.
    GetTokenInformation(token, kind, nullptr, 0, &size);
    if (size == 0) return {};
    std::vector<std::uint64_t> buffer((size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
    if (!GetTokenInformation(token, kind, buffer.data(), size, &size)) return {};
    return buffer;
}

// The SID as text ("S-1-5-32-544"); empty when it cannot be converted.
std::string SidText(PSID sid) {
    char* text = nullptr;
    // ConvertSidToStringSidA allocates the text with LocalAlloc; it is copied and freed here, so
    // callers own only the std::string.
    if (!ConvertSidToStringSidA(sid, &text) || text == nullptr) return {};
    std::string result = text;
    LocalFree(text);
    return result;
}

// A folder from a call that fills a buffer of 260 characters and returns the length, with a
// trailing backslash; empty when it gives nothing or does not fit.
template <typename Call>
std::string FolderFrom(Call call) {
    char buffer[MAX_PATH + 1] = {};
    // The buffer has MAX_PATH + 1 characters but the call is told MAX_PATH. The directory calls
    // return the needed size when the room is too small, so a length of MAX_PATH or more counts as
    // not fitting.
    const UINT length = call(buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    return WithTrailingBackslash(std::string_view(buffer, length));
}

}  // namespace

OsVersionFacts WindowsSystemFacts::OsVersion() {
    const WindowsVersion& version = RunningWindowsVersion();
    // Narrows the fields of RunningWindowsVersion to the fact record's 32-bit fields, in the
    // record's order.
    return {version.nt_family, static_cast<std::uint32_t>(version.major),
            static_cast<std::uint32_t>(version.minor), static_cast<std::uint32_t>(version.build),
            version.service_pack};
}

std::optional<std::uint8_t> WindowsSystemFacts::ProductType() {
    OSVERSIONINFOEXA info{};
    // Giving the EX record's size makes GetVersionExA fill wProductType as well; the cast only
    // matches the declared parameter type.
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) return std::nullopt;
    return info.wProductType;
}

std::optional<std::vector<TokenGroupFacts>> WindowsSystemFacts::TokenGroups() {
    HANDLE raw = nullptr;
    // An impersonating thread has its own token, and that token is the one read. Only
    // ERROR_NO_TOKEN, meaning the thread has none, falls back to the process token; any other
    // failure gives no answer.
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &raw)) {
        if (GetLastError() != ERROR_NO_TOKEN ||
            !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) {
            return std::nullopt;
        }
    }
    const TokenHandle token(raw, &CloseHandle);
    const std::vector<std::uint64_t> buffer = TokenInformation(token.get(), ::TokenGroups);
    if (buffer.empty()) return std::nullopt;
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    // The count comes from the system; the entries must still lie within what it wrote.
    const std::size_t room =
        (buffer.size() * sizeof(std::uint64_t) - offsetof(TOKEN_GROUPS, Groups)) /
        sizeof(SID_AND_ATTRIBUTES);
    std::vector<TokenGroupFacts> result;
    // For example, a 64-byte buffer on a 64-bit build, where the groups start at offset 8 and each
    // entry takes 16 bytes, gives room for 3, so at most 3 groups are read whatever GroupCount
    // says.
    for (DWORD i = 0; i < groups->GroupCount && i < room; ++i) {
        result.push_back({SidText(groups->Groups[i].Sid), groups->Groups[i].Attributes});
    }
    return result;
}

std::optional<AccountFacts> WindowsSystemFacts::TokenAccount() {
    HANDLE raw = nullptr;
    // Unlike TokenGroups, this reads the process token only, so an impersonating thread still
    // reports the process's user.
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_READ, &raw)) return std::nullopt;
    const TokenHandle token(raw, &CloseHandle);
    const std::vector<std::uint64_t> buffer = TokenInformation(token.get(), TokenUser);
    if (buffer.empty()) return std::nullopt;
    const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
    DWORD name_size = 0;
    DWORD domain_size = 0;
    SID_NAME_USE use{};
    // The first call, with no buffers, reports the sizes that the name and domain need,
    // terminators included; a zero name size means the SID could not be looked up.
    LookupAccountSidA(nullptr, sid, nullptr, &name_size, nullptr, &domain_size, &use);
    if (name_size == 0) return std::nullopt;
    std::string name(name_size, '\0');
    std::string domain(domain_size + 1, '\0');
    if (!LookupAccountSidA(nullptr, sid, name.data(), &name_size, domain.data(), &domain_size,
                           &use)) {
        return std::nullopt;
    }
    // The buffers can hold trailing zeros beyond the text, so both texts are cut at their first
    // zero.
    name.resize(strnlen(name.c_str(), name.size()));
    domain.resize(strnlen(domain.c_str(), domain.size()));
    return AccountFacts{name, domain};
}

std::string WindowsSystemFacts::UserName() {
    // The size is counted in characters, equal to bytes for char; any failure, including too small
    // a buffer, gives empty.
    char name[261] = {};
    DWORD size = sizeof name;
    if (!GetUserNameA(name, &size)) return {};
    return std::string(name, strnlen(name, sizeof name));
}

std::string WindowsSystemFacts::ComputerName() {
    // MAX_COMPUTERNAME_LENGTH + 1 leaves room for the terminator; on failure the answer is empty.
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof name;
    if (!GetComputerNameA(name, &size)) return {};
    return std::string(name, strnlen(name, sizeof name));
}

std::uint64_t WindowsSystemFacts::TotalPhysicalMemory() {
    MEMORYSTATUS status{};
    status.dwLength = sizeof status;
    // GlobalMemoryStatus reports no failure; dwTotalPhys is widened to 64 bits.
    GlobalMemoryStatus(&status);
    return status.dwTotalPhys;
}

int WindowsSystemFacts::SystemMetric(int index) {
    return GetSystemMetrics(index);
}

std::optional<int> WindowsSystemFacts::DisplayBitsPerPixel() {
    // Each call creates its own display DC and deletes it again; a failed creation gives no
    // answer.
    const HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (display == nullptr) return std::nullopt;
    const int bits = GetDeviceCaps(display, BITSPIXEL);
    DeleteDC(display);
    return bits;
}

std::optional<int> WindowsSystemFacts::LogicalPixelsPerInch() {
    // GetDC(nullptr) gives the screen's DC, which goes back through ReleaseDC rather than
    // DeleteDC; LOGPIXELSX is the horizontal density only.
    const HDC screen = GetDC(nullptr);
    if (screen == nullptr) return std::nullopt;
    const int pixels = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return pixels;
}

std::string WindowsSystemFacts::SystemFolder() {
    return FolderFrom([](char* buffer, UINT size) { return GetSystemDirectoryA(buffer, size); });
}

std::string WindowsSystemFacts::SystemWow64Folder() {
    using Wow64Folder = UINT WINAPI(LPSTR, UINT);
    // A kernel32 without this export gives empty.
    auto* call = Export<Wow64Folder>(GetModuleHandleA("kernel32.dll"), "GetSystemWow64DirectoryA");
    if (call == nullptr) return {};
    char buffer[MAX_PATH + 1] = {};
    // Unlike FolderFrom, this passes the full MAX_PATH + 1, so a length of up to MAX_PATH fits;
    // only a larger one, the size needed on overflow, counts as failure.
    const UINT length = call(buffer, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return {};
    return WithTrailingBackslash(std::string_view(buffer, length));
}

std::string WindowsSystemFacts::WindowsFolder() {
    return FolderFrom([](char* buffer, UINT size) { return GetWindowsDirectoryA(buffer, size); });
}

std::bitset<256> WindowsSystemFacts::LeadBytes(std::uint32_t code_page) {
    std::bitset<256> lead;
    for (unsigned byte = 0; byte < 256; ++byte) {
        // Bit b is set when byte b starts a double-byte character in the code page; a single-byte
        // code page gives a set with no bit set.
        lead[byte] = IsDBCSLeadByteEx(code_page, static_cast<BYTE>(byte)) != FALSE;
    }
    return lead;
}

std::optional<std::string> WindowsSystemFacts::VersionTranslations(const std::string& path) {
    return ReadVersionValue(path, "\\VarFileInfo\\Translation");
}

std::string WindowsSystemFacts::LanguageName(std::uint16_t language) {
    char name[MAX_PATH + 1] = {};
    // The call gets MAX_PATH of room in a buffer of MAX_PATH + 1 characters; a zero length gives
    // empty, and strnlen cuts the text at its first zero.
    const DWORD length = VerLanguageNameA(language, name, MAX_PATH);
    if (length == 0) return {};
    return std::string(name, strnlen(name, MAX_PATH));
}

std::optional<std::uint16_t> WindowsSystemFacts::NativeArchitecture() {
    // LoadLibraryA adds a reference to kernel32, which FreeLibrary drops again at the end; a null
    // module makes Export return null and leaves the answer missing.
    const HMODULE kernel = LoadLibraryA("kernel32.dll");
    using NativeInfo = void WINAPI(LPSYSTEM_INFO);
    auto* call = Export<NativeInfo>(kernel, "GetNativeSystemInfo");
    std::optional<std::uint16_t> architecture;
    if (call != nullptr) {
        SYSTEM_INFO info{};
        call(&info);
        architecture = info.wProcessorArchitecture;
    }
    if (kernel != nullptr) FreeLibrary(kernel);
    return architecture;
}

bool WindowsSystemFacts::VmwareBackdoorAnswers() {
    return ::VmwareBackdoorAnswers();
}

bool WindowsSystemFacts::VirtualPcInstructionCompletes() {
    return ::VirtualPcInstructionCompletes();
}

std::string WindowsSystemFacts::FolderOfCsidl(int csidl) {
    // The registry-view flag of the moment is passed, so the program-files and common-files
    // lookups use the view the process asks for at this point.
    return ::FolderOfCsidl(csidl, RegistryViewFlag());
}

unsigned WindowsSystemFacts::DriveType(const std::string& root) {
    // The drive-type code is returned as the call gives it; root is expected in the form the call
    // takes, such as "C:\".
    return GetDriveTypeA(root.c_str());
}
