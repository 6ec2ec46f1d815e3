// A test double of the .NET Framework's ASP.NET registration tool (Wine has no .NET): built as
// "aspnet_regiis.exe", it appends its arguments (its command line after the program name) as
// one line to "aspnet_regiis.log" beside itself, and ends with 0.
#include <windows.h>

#include <string>

namespace {

// The command line after the program name, which may be quoted.
std::string Arguments() {
    const std::string line = GetCommandLineA();
    std::size_t position = 0;
    if (!line.empty() && line[0] == '"') {
        position = line.find('"', 1);
        position = position == std::string::npos ? line.size() : position + 1;
    } else {
        position = line.find(' ');
        if (position == std::string::npos) position = line.size();
    }
    while (position < line.size() && line[position] == ' ') ++position;
    return line.substr(position);
}

}  // namespace

int main() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 1;
    std::string log = path;
    log = log.substr(0, log.find_last_of('\\') + 1) + "aspnet_regiis.log";
    HANDLE file = CreateFileA(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 2;
    const std::string text = Arguments() + "\r\n";
    DWORD written = 0;
    const BOOL ok =
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == text.size() ? 0 : 3;
}
