/*
 * Implements the installer services on Windows, forwarding most calls to the setup instance's
 * system operations or to shared helpers and calling the Windows API directly for full paths,
 * copies, moves, folder removal and registry writes. RunSession gathers the run's script identity,
 * property lines, variable store, session settings and translations into one session input and
 * passes it to RunMsiSession, together with the run's store, property table, the kept progress
 * state and the msi binding. Failed copies, moves, deferred deletions and registry writes are
 * written to the instance's log and answered with false.
 */
#include "installer_services_windows.h"

#include <windows.h>

#include "comma_text.h"
#include "diagnostics.h"
#include "file_system.h"
#include "installer_database.h"
#include "instance_folders.h"
#include "msi_thread.h"
#include "product_queries.h"
#include "run_context.h"

namespace {

// Only kLocalMachine maps to HKEY_LOCAL_MACHINE; any other hive value gives HKEY_CURRENT_USER.
HKEY Root(RegistryHive hive) {
    return hive == RegistryHive::kLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// Puts the path in quotes after the call name before LastCallFailure builds the message: call
// "MoveFileA" with path C:\a gives the text MoveFileA "C:\a".
std::string WindowsError(const std::string& call, const std::string& path) {
    return LastCallFailure(call + " \"" + path + "\"");
}

}  // namespace

SessionOutcome WindowsInstallerServices::RunSession(RunContext& run,
                                                    const SessionRequest& request) {
    MsiSessionInput input;
    input.mode = request.patch ? SessionMode::kPatch : SessionMode::kInstall;
    input.package = request.package;
    input.install = request.install;
    input.advertise = request.advertise;
    input.product_code = run.script.ProductCode;
    input.revision_code = run.script.RevisionCode;
    input.property_lines = ToCommaText(run.property_list.Lines());
    input.variables = run.store.Export();
    input.data_folder = request.data_folder;
    // Only a patch session gets a patch source, and it is the same folder as the data folder; an
    // install leaves patch_source at its default.
    if (request.patch) input.patch_source = request.data_folder;
    input.platform = run.session.platform_mode;
    input.new_instance = run.session.new_instance;
    // The session keeps the dialog window as a number; cast back here, it becomes the owner of the
    // installer's windows and is also passed to RunMsiSession.
    const HWND window = reinterpret_cast<HWND>(run.session.dialog_window);
    input.owner_window = window;
    input.log_setting = run.session.log_setting;
    input.caption = run.session.MessageCaption();
    input.working_folder = request.working_folder;
    input.texts = InstallerTextsOf(run.translations);

    // handler_state_ is a member, so the installer's progress state carries over from one session
    // to the next within the same run.
    const MsiSessionOutcome outcome = RunMsiSession(
        run.progress, input, MsiSessionShared{run.store, run.property_table, handler_state_, msi_},
        window);
    return SessionOutcome{outcome.answer, outcome.error_text, outcome.modified_database};
}

void WindowsInstallerServices::UpdateRows(const std::string& package,
                                          const std::vector<RowUpdate>& updates) {
    // An empty list returns before the package is opened, so nothing is committed and nothing is
    // logged.
    if (updates.empty()) return;
    // Only a package that cannot be opened is reported here; single updates that fail are skipped
    // inside UpdateDatabaseRows.
    if (!UpdateDatabaseRows(msi_, package, updates)) {
        Log("the translated names were not written: the package \"" + package +
            "\" could not be opened");
    }
}

bool WindowsInstallerServices::IsInstalled(const std::string& product_code) {
    return IsProductInstalled(msi_, product_code);
}

std::string WindowsInstallerServices::NewGuid() {
    return NewGuidText();
}

bool WindowsInstallerServices::IsNtFamily() {
    return instance_.IsNtFamily();
}

std::string WindowsInstallerServices::ProgramPath() {
    return OwnProgramPath();
}

std::string WindowsInstallerServices::ApplicationDataRoot(bool all_users) {
    return ::ApplicationDataRoot(instance_, all_users);
}

std::string WindowsInstallerServices::CacheFolder(bool all_users,
                                                  const std::string& revision_code) {
    return ::CacheFolder(instance_, all_users, revision_code);
}

bool WindowsInstallerServices::FileExists(const std::string& path) {
    return instance_.FileExists(path);
}

bool WindowsInstallerServices::FolderExists(const std::string& path) {
    return ::FolderExists(path);
}

std::string WindowsInstallerServices::FullPath(const std::string& path) {
    char buffer[MAX_PATH + 1] = {};
    // The buffer holds MAX_PATH + 1 characters but the call is told MAX_PATH. A success returns at
    // most MAX_PATH - 1, while a path that does not fit returns the size it needs, which is
    // MAX_PATH or more.
    const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, buffer, nullptr);
    // Both on failure (0) and on a full path too long for the buffer, the caller gets the input
    // path back unchanged.
    if (length == 0 || length >= MAX_PATH) return path;
    return std::string(buffer, length);
}

bool WindowsInstallerServices::CreateFolderTree(const std::string& folder) {
    return instance_.CreateFolderTree(folder);
}

bool WindowsInstallerServices::CopyOver(const std::string& source, const std::string& target) {
    // Clears attributes such as read-only on the target so that CopyFileA, told not to fail on an
    // existing file, can overwrite it. The result is ignored, so a target that does not exist yet
    // is not an error.
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (CopyFileA(source.c_str(), target.c_str(), FALSE)) return true;
    Log(WindowsError("CopyFileA", source) + " to \"" + target + "\"");
    return false;
}

bool WindowsInstallerServices::WriteNewFile(const std::string& path, std::string_view bytes) {
    return instance_.WriteNewFile(path, bytes);
}

void WindowsInstallerServices::RemoveFile(const std::string& path) {
    instance_.RemoveFile(path);
}

void WindowsInstallerServices::ClearFolderTree(const std::string& folder) {
    ::ClearFolderTree(folder, true);
}

bool WindowsInstallerServices::RemoveEmptyFolder(const std::string& folder) {
    // RemoveDirectoryA removes only an empty folder; a folder that still holds anything gives
    // false, with no log line.
    return RemoveDirectoryA(folder.c_str()) != 0;
}

bool WindowsInstallerServices::MoveFolder(const std::string& from, const std::string& to) {
    // Trailing backslashes are dropped from the source only, so "C:\a\\" is moved as "C:\a"; the
    // target is used as given.
    std::string source = from;
    while (!source.empty() && source.back() == '\\') source.pop_back();
    if (MoveFileA(source.c_str(), to.c_str())) return true;
    Log(WindowsError("MoveFileA", source) + " to \"" + to + "\"");
    return false;
}

std::vector<std::string> WindowsInstallerServices::FileNames(const std::string& folder) {
    // The pattern "*" matches every name in the folder.
    return ListFileNames(folder, "*");
}

bool WindowsInstallerServices::DeleteAtRestart(const std::string& path) {
    if (::DeleteAtRestart(path)) return true;
    Log(WindowsError("the deletion at restart of", path));
    return false;
}

std::optional<std::string> WindowsInstallerServices::ShortPath(const std::string& path) {
    return instance_.ShortPath(path);
}

std::string WindowsInstallerServices::ReadRegistryText(RegistryHive hive, const std::string& key,
                                                       const std::string& value) {
    return instance_.ReadRegistryText(hive, key, value);
}

bool WindowsInstallerServices::WriteRegistryText(RegistryHive hive, const std::string& key,
                                                 const std::string& value,
                                                 const std::string& text) {
    HKEY opened = nullptr;
    // Opens the key, or creates it when missing, with only the right to set values.
    LONG code = RegCreateKeyExA(Root(hive), key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                &opened, nullptr);
    if (code == ERROR_SUCCESS) {
        // An empty value name writes the key's default value. The size counts the terminating
        // null, so "abc" is stored as 4 bytes.
        code = RegSetValueExA(opened, value.empty() ? nullptr : value.c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>(text.size() + 1));
        RegCloseKey(opened);
    }
    // code holds the creation error or the write error, whichever came last, so one log line
    // covers both steps.
    if (code == ERROR_SUCCESS) return true;
    Log("writing the registry value \"" + value + "\" of \"" + key + "\" failed (error " +
        std::to_string(code) + ")");
    return false;
}

void WindowsInstallerServices::DeleteRegistryKey(RegistryHive hive, const std::string& key) {
    // RegDeleteKeyA does not delete a key that still has subkeys. Its result is ignored, so a
    // failed deletion is not logged.
    RegDeleteKeyA(Root(hive), key.c_str());
}

void WindowsInstallerServices::Log(std::string_view line) {
    instance_.Log(line);
}
