#include "light_mode_setup.h"

#include <windows.h>

#include <cstdint>
#include <string_view>
#include <utility>

#include "diagnostics.h"
#include "file_system.h"
#include "script_loader.h"

namespace {

constexpr char kBuilt[] = ".to";
constexpr char kOriginal[] = ".nox";
constexpr char kLibrary[] = "qor.dll";
// The engine is a few megabytes; anything beyond this is not the engine.
constexpr std::uint64_t kEngineLimit = std::uint64_t{1} << 28;
constexpr int kDeleteTries = 50;  // tries, 100 milliseconds apart
constexpr DWORD kDeletePause = 100;

std::string WindowsError(const char* call, const std::string& path) {
    return LastCallFailure(std::string(call) + " \"" + path + "\"");
}

// F + ".to": the engine up to its overlay start, then F.
bool WriteRunnable(const std::string& engine, const std::string& file) {
    const std::string built = file + kBuilt;
    const OverlayStart start = FindFileOverlayStart(engine);
    if (!start.start) {
        LogDiagnostic("the engine \"" + engine + "\" has no readable program image" +
                      (start.error.empty() ? "" : ": " + start.error));
        return false;
    }
    const FileRead read = ReadWholeFile(engine, kEngineLimit);
    if (!read.ok || read.bytes.size() < *start.start) {
        LogDiagnostic("the engine \"" + engine + "\" could not be read: " + read.error);
        return false;
    }
    FileResult result = WriteNewFile(built, std::string_view(read.bytes).substr(0, *start.start));
    if (result.ok) result = AppendFileTo(file, built);
    if (!result.ok) {
        LogDiagnostic("the light-mode setup could not be built: " + result.error);
        DeleteFileA(built.c_str());
    }
    return result.ok;
}

// The file of that name in the folder of `path` (the current folder when it names none).
std::string Beside(const std::string& path, const char* name) {
    const std::string folder = FolderOfPath(path);
    return folder.empty() ? name : folder + "\\" + name;
}

bool Rename(const std::string& from, const std::string& to) {
    if (MoveFileA(from.c_str(), to.c_str())) return true;
    LogDiagnostic(WindowsError("MoveFileA", from) + " (to \"" + to + "\")");
    return false;
}

// Deletes the file, trying again while something still holds it; true when it is gone.
bool DeleteHeldFile(const std::string& path) {
    for (int i = 0; i < kDeleteTries; ++i) {
        if (DeleteFileA(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) return true;
        Sleep(kDeletePause);
    }
    LogDiagnostic(WindowsError("DeleteFileA", path));
    return false;
}

// Renames the file back into place. A deleted file that another process still holds open (a
// virus scanner, say) keeps its name until that handle is closed, so the rename is tried again
// meanwhile; true when it is done.
bool RenameWhenFree(const std::string& from, const std::string& to) {
    for (int i = 1; i < kDeleteTries; ++i) {
        if (MoveFileA(from.c_str(), to.c_str())) return true;
        Sleep(kDeletePause);
    }
    return Rename(from, to);
}

}  // namespace

std::unique_ptr<LightModeSetup> LightModeSetup::Build(const std::string& engine,
                                                      const std::string& file) {
    if (!WriteRunnable(engine, file)) return nullptr;
    const std::string built = file + kBuilt;
    const std::string original = file + kOriginal;
    if (!Rename(file, original)) {
        DeleteFileA(built.c_str());
        return nullptr;
    }
    if (!Rename(built, file)) {
        Rename(original, file);
        DeleteFileA(built.c_str());
        return nullptr;
    }
    std::unique_ptr<LightModeSetup> setup(new LightModeSetup(file, {}));
    const std::string library = Beside(file, kLibrary);
    const std::string engine_library = Beside(engine, kLibrary);
    if (GetFileAttributesA(library.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (!CopyFileA(engine_library.c_str(), library.c_str(), TRUE)) {
            LogDiagnostic(WindowsError("CopyFileA", engine_library) + " (to \"" + library + "\")");
            setup->Restore();
            return nullptr;
        }
        setup->copied_library_ = library;
    }
    return setup;
}

bool LightModeSetup::Restore() {
    if (restored_) return true;
    restored_ = true;
    if (!copied_library_.empty()) DeleteHeldFile(copied_library_);
    return DeleteHeldFile(file_) && RenameWhenFree(file_ + kOriginal, file_);
}
