/*
 * These helpers build setup folders and run setup programs for the session tests. MakeSetup reads
 * the engine executable and appends either a raw overlay or a script compiled from the recipe's
 * listing. It writes the result into a fresh folder below a per-process work folder, next to
 * qor.dll and whatever resource archive, package, patch and picture the recipe asks for.
 * StartedSetup starts the program with its own temporary folder and waits for it or ends it;
 * RunSetup joins the two steps. ReadRecord turns record.dll's output into a map. The work folder
 * is made on first use and removed by a global test environment after all tests.
 */
#include "setup_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "file_system.h"
#include "process_environment.h"
#include "script_compiler.h"

namespace setuptest {

namespace {

// A file that cannot be opened gives an empty string, because both iterators are then at
// end-of-stream.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// ASSERT_TRUE can only return from a void function, so a failed write ends this helper, not the
// caller. The failure's error text is added to the message.
void WriteFile(const std::string& path, const std::string& bytes) {
    const FileResult written = WriteNewFile(path, bytes);
    ASSERT_TRUE(written.ok) << written.error;
}

void CopyInto(const std::string& source, const std::string& target) {
    // FALSE as the third argument lets the copy overwrite an existing target.
    ASSERT_TRUE(CopyFileA(source.c_str(), target.c_str(), FALSE))
        << source << " -> " << target << ": error " << GetLastError();
}

const std::string& WorkFolder() {
    // Initialised once, on first use. The process id in the name keeps concurrent test programs
    // apart, and a folder left by an earlier process with the same id is removed first.
    static const std::string folder = [] {
        char temp[MAX_PATH + 1] = {};
        // GetTempPathA returns the path with a trailing backslash, so the folder name is appended
        // directly.
        GetTempPathA(MAX_PATH, temp);
        const std::string path =
            std::string(temp) + "qor-setup-" + std::to_string(GetCurrentProcessId()) + "\\";
        RemoveFolderTree(path, 1);
        CreateFolderTree(path);
        return path;
    }();
    return folder;
}

// Removes the work folder when the test program ends: it holds copies of the engine and of
// a 20 MB archive for every setup the tests made.
class RemoveWorkFolder : public testing::Environment {
  public:
    // Runs once after all tests of the program. By then every setup folder below the work folder
    // is finished with.
    void TearDown() override { RemoveFolderTree(WorkFolder(), 3); }
};

// Registers the environment during static initialisation, before main runs the tests. Google Test
// takes ownership of the object.
[[maybe_unused]] testing::Environment* const kRemoveWorkFolder =
    testing::AddGlobalTestEnvironment(new RemoveWorkFolder);

}  // namespace

SetupRecipe Listing(std::string listing) {
    SetupRecipe recipe;
    recipe.listing = std::move(listing);
    return recipe;
}

// Starts from a one-statement "Comment" listing and changes the field that causes the named fault.
// An unknown name returns that plain recipe unchanged. "damaged-script" works because MakeSetup
// prefers an overlay to the listing.
SetupRecipe EarlyEnding(const std::string& fault) {
    SetupRecipe recipe = Listing("Comment");
    if (fault == "no-script") recipe.append_script = false;
    if (fault == "no-resources") recipe.resources = "";
    if (fault == "broken-resources") recipe.resources = "not-an-archive.7z";
    if (fault == "no-package") recipe.package = false;
    if (fault == "missing-dialog")
        recipe.listing = "Wizard Loop\nDisplay Dialog | Welcome | WIZARD\nEnd\n";
    if (fault == "damaged-script") recipe.overlay = "Set Variable\r\n$\r\n";
    return recipe;
}

// Removes any folder of that name first, so each call starts empty and a reused name loses its
// earlier contents.
std::string NewFolder(const std::string& name) {
    const std::string path = WorkFolder() + name + "\\";
    RemoveFolderTree(path, 1);
    CreateFolderTree(path);
    return path;
}

// Keeps everything up to and including the last backslash: "C:\a\setup.exe" gives "C:\a\". Without
// a backslash, npos + 1 wraps to 0 and the result is empty.
std::string FolderOf(const std::string& path) {
    return path.substr(0, path.find_last_of('\\') + 1);
}

std::string FixturePath(const std::string& name) {
    return std::string(QOR_SETUP_FIXTURES) + name;
}

// Bytes of the program: the overlay if set, else the engine with the compiled script if
// append_script, else the bare engine. The support files are then copied in under the recipe's
// base name.
std::string MakeSetup(const std::string& folder_name, const SetupRecipe& recipe) {
    const std::string folder = NewFolder(folder_name);
    const std::string program = folder + recipe.name + ".exe";
    const std::string engine = ReadFile(QOR_QORSTUB_EXE);
    // EXPECT rather than ASSERT, because this function returns a value. An empty engine is
    // reported and the build goes on.
    EXPECT_FALSE(engine.empty()) << QOR_QORSTUB_EXE;
    std::string bytes = engine;
    if (!recipe.overlay.empty()) {
        bytes += recipe.overlay;
    } else if (recipe.append_script) {
        const qorscript::Compiled compiled = qorscript::CompileListing(recipe.listing);
        // errors.front() is read only when compilation failed, which is when the list has entries.
        EXPECT_TRUE(compiled.ok()) << (compiled.ok() ? "" : compiled.errors.front());
        const qorscript::SetupProgram setup = qorscript::AppendScript(engine, compiled.script);
        EXPECT_TRUE(setup.error.empty()) << setup.error;
        bytes = setup.bytes;
    }
    WriteFile(program, bytes);
    // qor.dll is copied from the engine's build folder, so each setup folder has its own copy to
    // change.
    CopyInto(FolderOf(QOR_QORSTUB_EXE) + "qor.dll", folder + "qor.dll");
    if (!recipe.language_list.empty()) {
        // Appends the language list to this folder's copy only, leaving the build's qor.dll as it
        // is.
        WriteFile(folder + "qor.dll", ReadFile(folder + "qor.dll") + recipe.language_list);
    }
    // A resource name with a colon is taken as a full path with a drive. Any other name is a
    // fixture file, for example "resources.7z" below QOR_SETUP_FIXTURES.
    if (!recipe.resources.empty())
        CopyInto(recipe.resources.find(':') != std::string::npos ? recipe.resources
                                                                  : FixturePath(recipe.resources),
                 folder + recipe.name + ".res");
    if (recipe.package) {
        CopyInto(recipe.package_file.empty() ? QOR_SETUP_PACKAGE : recipe.package_file,
                 folder + recipe.name + ".msi");
    }
    // The patch is a copy of the standard package under the ".msp" extension.
    if (recipe.patch) CopyInto(QOR_SETUP_PACKAGE, folder + recipe.name + ".msp");
    if (recipe.picture) CopyInto(FixturePath("setup.bmp"), folder + "setup.bmp");
    return program;
}

StartedSetup::~StartedSetup() {
    // A process still running when the object goes is ended with code 255, so a failed test leaves
    // no setup behind. process_ starts zeroed, so an object that never started closes nothing.
    if (process_.hProcess) {
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_.hProcess, 255);
        }
        CloseHandle(process_.hProcess);
    }
    if (process_.hThread) CloseHandle(process_.hThread);
}

bool StartedSetup::Start(const std::string& program, const std::string& arguments,
                         const std::string& temp) {
    CreateFolderTree(temp);
    // The program is quoted so that a path with spaces stays one argument. CreateProcessA may
    // write to the command buffer, so it gets the string's mutable data().
    std::string command = "\"" + program + "\"";
    if (!arguments.empty()) command += " " + arguments;
    std::string temp_folder = temp;
    // TMP and TEMP get the folder without its trailing backslash: "C:\w\temp\" becomes
    // "C:\w\temp".
    if (!temp_folder.empty() && temp_folder.back() == '\\') temp_folder.pop_back();
    std::string environment = EnvironmentWithTemp(temp_folder);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // Wine now and then fails to start a process on a loaded machine (CreateProcessA reports
    // the failure of a new process that ended before it had started): the start is tried again
    // a few times, each failure said on standard error with its code, so that a test fails for
    // what the program does rather than for how busy the machine was.
    constexpr int kStartAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        // No handles are inherited, and the working directory is the program's own folder, where
        // the setup's support files lie.
        if (CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                           environment.data(), FolderOf(program).c_str(), &startup, &process_)) {
            return true;
        }
        std::fprintf(stderr, "setup_fixture: starting %s failed (attempt %d): error %lu\n",
                     program.c_str(), attempt, GetLastError());
        // After the third failed attempt Start gives up and returns false, leaving the report to
        // the caller.
        if (attempt == kStartAttempts) return false;
        Sleep(500);
    }
}

std::optional<int> StartedSetup::Finish(DWORD timeout_ms) {
    // On a time-out or a failed wait, the process is ended and given up to five seconds to go, so
    // its files are released before the test goes on.
    if (WaitForSingleObject(process_.hProcess, timeout_ms) != WAIT_OBJECT_0) {
        TerminateProcess(process_.hProcess, 255);
        WaitForSingleObject(process_.hProcess, 5000);
        return std::nullopt;
    }
    DWORD code = 0;
    // The exit code is returned as int; a process ended by this class reports 255.
    GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<int>(code);
}

std::optional<int> RunSetup(const std::string& program, const std::string& arguments,
                            const std::string& temp) {
    StartedSetup setup;
    if (!setup.Start(program, arguments, temp)) {
        ADD_FAILURE() << "CreateProcessA failed for " << program << ": " << GetLastError();
        return std::nullopt;
    }
    return setup.Finish();
}

// Lines are split at the first '=', so "A=b=c" gives A = "b=c". Lines without '=' are skipped, a
// name seen twice keeps its last value, and a trailing '\r' is dropped for CRLF files.
std::map<std::string, std::string> ReadRecord(const std::string& path) {
    std::map<std::string, std::string> record;
    std::istringstream lines(ReadFile(path));
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        record[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return record;
}

// True for folders as well as files.
bool PathExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WriteText(const std::string& path, const std::string& text) {
    return WriteNewFile(path, text).ok;
}

std::vector<std::string> SupportFolders(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry{};
    // "qor*" also matches files, so only entries with the directory attribute are kept. A folder
    // with no match returns an empty list.
    const HANDLE find = FindFirstFileA((folder + "qor*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) names.emplace_back(entry.cFileName);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return names;
}

std::string RecordStatement(const std::string& record_path) {
    // Declares the plugin and then the statement that calls record.dll with the record path.
    return "@plugin Record Variables\nRecord Variables | " + record_path + " | record.dll\n";
}

}  // namespace setuptest
