// The file, folder, text-file and INI commands on the real file system under Wine, run by the
// real runner (its own operations stay the fixture's fakes): version resources of programs built
// for the test (versioned.rc and two damaged ones), truncated programs, files dated before 1980,
// free space of a folder not created yet, long INI values, text files with every kind of line
// break, read-only and locked files, and the redirection guard with WOW64 injected.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_system.h"
#include "redirection_guard.h"
#include "runner_fixture.h"
#include "runner_platform_windows.h"
#include "wow64.h"

namespace {

using runnertest::RunFixture;
using runnertest::ScriptErrors;

// The fixture's fakes, with the file operations of Windows.
class FilesPlatform : public runnertest::FakePlatform {
  public:
    // The real Windows platform is built with the fixture's progress flags. Only the methods
    // overridden below go to it, and every other operation stays the fake's.
    explicit FilesPlatform(const ProgressState& flags) : windows_(flags) {}

    // The guard is the real one from the Windows platform, so redirection really changes while the
    // commands run.
    std::unique_ptr<FileSystemScope> GuardRedirection(std::string_view mode) override {
        return windows_.GuardRedirection(mode);
    }
    FileVersion FileVersionOf(const std::string& path) override {
        return windows_.FileVersionOf(path);
    }
    bool FirstMatchIsFile(const std::string& path) override {
        return windows_.FirstMatchIsFile(path);
    }
    bool FolderExists(const std::string& path) override { return windows_.FolderExists(path); }
    DiskFigures DiskSpace(const std::string& path) override { return windows_.DiskSpace(path); }
    std::string IniValue(const std::string& file, const std::string& section,
                         const std::string& key) override {
        return windows_.IniValue(file, section, key);
    }
    FileOpening OpenForReading(const std::string& path) override {
        return windows_.OpenForReading(path);
    }
    void SetNormalAttributes(const std::string& path) override {
        windows_.SetNormalAttributes(path);
    }
    std::string WriteNewFile(const std::string& path, std::string_view bytes) override {
        return windows_.WriteNewFile(path, bytes);
    }
    std::string UpperCase(std::string_view text) override { return windows_.UpperCase(text); }
    std::string LowerCase(std::string_view text) override { return windows_.LowerCase(text); }

  private:
    // The real Windows platform that each override below forwards to.
    WindowsRunnerPlatform windows_;
};

// The platform is declared after the fixture, and members are built in declaration order, so
// fixture.progress already exists when the platform is built from it.
struct FilesRun {
    RunFixture fixture;
    FilesPlatform platform{fixture.progress};

    // Points the fixture's runner at this platform instead of the plain fake.
    FilesRun() { fixture.runner_platform = &platform; }

    // Runs the listing; the script errors it showed.
    std::vector<std::string> Run(const std::string& listing) {
        // The marker "<no run>" sets a run that failed to start apart from an empty list of
        // errors.
        if (!fixture.Run(listing)) return {"<no run>"};
        return ScriptErrors(fixture);
    }
    std::string Value(const std::string& name) const {
        // An undefined variable reads as "<undefined>", so it never equals an expected empty
        // string.
        return fixture.Value(name).value_or("<undefined>");
    }
};

// The folder of this test program, with a trailing backslash.
std::string ProgramFolder() {
    char path[MAX_PATH] = {};
    // GetModuleFileNameA with a null module gives this executable's path. The helper programs the
    // tests run, such as version_sample.exe, are looked up beside it.
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return FolderOfPath(path) + "\\";
}

// A new, empty folder under the system's temporary folder, with a trailing backslash.
std::string NewFolder(const std::string& name) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // The process id in the name keeps test processes running at the same time out of each other's
    // folders. Whatever a previous run left is cleared before the folder is created.
    const std::string folder =
        std::string(temp) + "qor-files-" + name + "." + std::to_string(GetCurrentProcessId()) + "\\";
    ClearFolderTree(folder, true);
    CreateFolderTree(folder);
    return folder;
}

std::string Contents(const std::string& path) {
    // Reads are capped at 1 << 24 bytes, which is 16 MiB. A failure returns its error in angle
    // brackets, so it cannot match any expected content.
    const FileRead read = ReadWholeFile(path, 1 << 24);
    return read.ok ? read.bytes : "<" + read.error + ">";
}

void Write(const std::string& path, const std::string& bytes) {
    // ASSERT_TRUE in a void helper only leaves the helper, so the calling test goes on after
    // reporting the failure.
    ASSERT_TRUE(WriteNewFile(path, bytes).ok) << path;
}

// The names in a folder (not "." and "..").
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry{};
    // The pattern folder + "*" needs the trailing backslash that NewFolder gives. A folder that
    // cannot be searched yields an empty list.
    const HANDLE find = FindFirstFileA((folder + "*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = entry.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return names;
}

TEST(FileVersionOnWindows, ReadsTheVersionResourceOfAProgram) {
    const std::string sample = ProgramFolder() + "version_sample.exe";
    struct Case {
        const char* text;
        const char* newer;
    } cases[] = {{"2.1", "TRUE"}, {"2.1.0.5", "FALSE"}, {"3", "FALSE"}, {"2.0.9.9", "TRUE"}};
    for (const Case& c : cases) {
        FilesRun run;
        EXPECT_EQ(run.Run("Get File Version | " + sample + " | VERSION\n"
                          "Check File Version | NEWER | " + sample + " | FALSE | | " + c.text),
                  std::vector<std::string>{});
        EXPECT_EQ(run.Value("VERSION"), "2.1.0.5");
        EXPECT_EQ(run.Value("NEWER"), c.newer) << c.text;
    }
    // The error message must also name the part that failed, which here is x.
    FilesRun run;
    const std::vector<std::string> errors =
        run.Run("Check File Version | NEWER | " + sample + " | FALSE | | x.1");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'x' is not a valid integer value"), std::string::npos) << errors[0];
}

TEST(FileVersionOnWindows, DamagedMissingOrTruncatedVersionsAreZeros) {
    const std::string folder = NewFolder("versions");
    const std::string sample = Contents(ProgramFolder() + "version_sample.exe");
    // The sample must be larger than every cut made from its headers below.
    ASSERT_GT(sample.size(), 4096u);
    std::vector<std::string> paths = {
        ProgramFolder() + "version_bad_signature.exe",  // the signature is missing
        ProgramFolder() + "version_short_value.exe",    // the value is shorter than the info
        ProgramFolder() + "file_commands_windows_test.exe",  // no version resource
        folder + "none.exe",                                // no file
        folder,                                             // a folder
    };
    // Truncated copies of the versioned program: within its headers, and within its version
    // resource (the resource directory still promises the whole of it).
    const std::string key("V\0S\0_\0V\0E\0R\0S\0I\0O\0N\0_\0I\0N\0F\0O\0", 30);
    // The key is a UTF-16 name, so it holds NUL bytes and is built with an explicit length of 30.
    // Finding it gives the offset inside the file where the version resource's data begins.
    const std::size_t resource = sample.find(key);
    ASSERT_NE(resource, std::string::npos);
    // Each copy is named after its size, such as cut400.exe, so a failing path shows where the
    // file was cut.
    for (std::size_t size : {std::size_t{0}, std::size_t{2}, std::size_t{64}, std::size_t{400},
                             std::size_t{1024}, resource, resource + 40, resource + 70}) {
        const std::string path = folder + "cut" + std::to_string(size) + ".exe";
        Write(path, sample.substr(0, size));
        paths.push_back(path);
    }
    // Each path gets a new run, so a value left by an earlier path cannot stand in for a zero
    // version.
    for (const std::string& path : paths) {
        FilesRun run;
        EXPECT_EQ(run.Run("Get File Version | " + path + " | VERSION\n"
                          "Check File Version | NEWER | " + path + " | FALSE | | 0.0.0.0"),
                  std::vector<std::string>{});
        EXPECT_EQ(run.Value("VERSION"), "0.0.0.0") << path;
        EXPECT_EQ(run.Value("NEWER"), "FALSE") << path;
    }
}

TEST(DoesFileFolderExistOnWindows, FilesOfAnyDateAndFolders) {
    const std::string folder = NewFolder("exist");
    Write(folder + "new.txt", "x");
    Write(folder + "old.txt", "x");
    // 1 January 1970, as files unpacked on Linux often are dated: before the MS-DOS dates.
    const HANDLE old = CreateFileA((folder + "old.txt").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(old, INVALID_HANDLE_VALUE);
    FILETIME epoch{};
    // The constant is the epoch of the comment counted in FILETIME's 100-nanosecond ticks. It is
    // split into the low and high 32-bit halves that FILETIME stores.
    const ULONGLONG ticks = 116444736000000000ull;
    epoch.dwLowDateTime = static_cast<DWORD>(ticks);
    epoch.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    EXPECT_TRUE(SetFileTime(old, &epoch, &epoch, &epoch));
    CloseHandle(old);
    // A subfolder, for the cases where a folder is tested as a file and as a folder.
    CreateDirectoryA((folder + "sub").c_str(), nullptr);

    struct Case {
        std::string path;
        const char* file_test;
        const char* found;
    } cases[] = {
        {folder + "new.txt", "TRUE", "TRUE"},   {folder + "old.txt", "TRUE", "TRUE"},
        {folder + "sub", "TRUE", "FALSE"},      {folder + "sub", "FALSE", "TRUE"},
        {folder + "sub\\", "FALSE", "TRUE"},    {folder + "new.txt", "FALSE", "FALSE"},
        {folder + "*.txt", "TRUE", "TRUE"},     {folder + "none.txt", "TRUE", "FALSE"},
        {folder + "none", "FALSE", "FALSE"},
    };
    for (const Case& c : cases) {
        FilesRun run;
        EXPECT_EQ(run.Run("Does File/Folder Exist | FOUND | " + c.path + " | " + c.file_test),
                  std::vector<std::string>{});
        EXPECT_EQ(run.Value("FOUND"), c.found) << c.path << " " << c.file_test;
    }
}

// A path whose folders do not exist yet gives the figures of its drive, so TOTAL and HERE both
// equal the total of the temporary folder. FREE is checked only for being non-zero, because free
// space can change between the calls. A server that cannot be reached gives 0.
TEST(CheckDiskSpaceOnWindows, AFolderNotCreatedYetGivesItsDrivesFigures) {
    const std::string folder = NewFolder("space");
    ULARGE_INTEGER available{}, total{};
    ASSERT_TRUE(GetDiskFreeSpaceExA(folder.c_str(), &available, &total, nullptr));
    FilesRun run;
    EXPECT_EQ(run.Run("Check Disk Space | TOTAL | " + folder + "Not\\Made\\Yet | FALSE\n"
                      "Check Disk Space | FREE | " + folder + "Not\\Made\\Yet\\ | TRUE\n"
                      "Check Disk Space | HERE | " + folder + " | FALSE\n"
                      "Check Disk Space | NOWHERE | \\\\no-such-server\\share\\x | FALSE"),
              std::vector<std::string>{});
    EXPECT_EQ(run.Value("TOTAL"), std::to_string(total.QuadPart));
    EXPECT_EQ(run.Value("HERE"), std::to_string(total.QuadPart));
    EXPECT_NE(run.Value("FREE"), "0");
    EXPECT_EQ(run.Value("NOWHERE"), "0");
}

// Each value must come back whole, whatever its length. Section and key are matched regardless of
// case, so paths and DATA find Paths and Data. The doubled backslash before app.ini is normalised.
// A missing key or file gives an empty string.
TEST(GetIniFileSettingsOnWindows, ReadsValuesOfAnyLength) {
    const std::string folder = NewFolder("ini");
    const std::string thousand(1000, 'v');
    const std::string exact(259, 'w');  // fills the first buffer exactly
    Write(folder + "app.ini", "[Paths]\r\nLong=" + thousand + "\r\nExact=" + exact +
                                  "\r\nData=C:\\Data\r\n");
    FilesRun run;
    EXPECT_EQ(run.Run("Get INI File Settings | LONG | " + folder + "app.ini | Paths | Long\n"
                      "Get INI File Settings | EXACT | " + folder + "app.ini | Paths | Exact\n"
                      "Get INI File Settings | DATA | " + folder + "\\app.ini | paths | DATA\n"
                      "Get INI File Settings | NOKEY | " + folder + "app.ini | Paths | None\n"
                      "Get INI File Settings | NOFILE | " + folder + "none.ini | Paths | Data"),
              std::vector<std::string>{});
    EXPECT_EQ(run.Value("LONG"), thousand);
    EXPECT_EQ(run.Value("EXACT"), exact);
    EXPECT_EQ(run.Value("DATA"), "C:\\Data");
    EXPECT_EQ(run.Value("NOKEY"), "");
    EXPECT_EQ(run.Value("NOFILE"), "");
}

TEST(TextFilesOnWindows, ReadEveryLineOfOddFiles) {
    const std::string folder = NewFolder("read");
    // A single line of 1 MiB, far longer than any fixed buffer a reader might use.
    const std::string long_line(1 << 20, 'L');
    // The explicit length 21 keeps the NUL byte. The lines end in \r, \n and \r\n, and the last
    // line has no break at all.
    Write(folder + "odd.txt", std::string("one\rtwo\nthree\r\n\0nul\r\n", 21) + long_line +
                                  "\r\nlast");
    FilesRun run;
    std::string listing = "Set Variable | COUNT |\n"
                          "Label | again\n"
                          "Read from Text File | " + folder + "odd.txt | LINE | EOF\n"
                          "Set Variable | COUNT | $COUNT$x\n"
                          "If | COUNT | 0 | x | FALSE\n  Set Variable | FIRST | $LINE$\nEnd\n"
                          "If | COUNT | 0 | xxxx | FALSE\n  Set Variable | FOURTH | $LINE$\nEnd\n"
                          "If | COUNT | 0 | xxxxx | FALSE\n  Set Variable | FIFTH | $LINE$\nEnd\n"
                          "If | EOF | 0 | FALSE | FALSE\n  GoTo Label | again\nEnd\n"
                          "Read from Text File | #READALL\\" + folder + "odd.txt | ALL | ALLEOF\n";
    EXPECT_EQ(run.Run(listing), std::vector<std::string>{});
    // Six reads cover one, two, three, the line with the NUL, the long line and last, so no line
    // was split or lost.
    EXPECT_EQ(run.Value("COUNT"), "xxxxxx");
    EXPECT_EQ(run.Value("FIRST"), "one");
    EXPECT_EQ(run.fixture.Value("FOURTH"), std::string("\0nul", 4));
    // EXPECT_TRUE rather than EXPECT_EQ, so a failure does not print the megabyte line.
    EXPECT_TRUE(run.fixture.Value("FIFTH") == long_line) << "the line of a megabyte, whole";
    EXPECT_EQ(run.Value("LINE"), "last");
    // The length 51 counts one$NEWLINE$ (12), two$NEWLINE$ (12), three$NEWLINE$ (14) and the NUL
    // line with its $NEWLINE$ (13), keeping the NUL byte.
    EXPECT_TRUE(run.fixture.Value("ALL") == std::string("one$NEWLINE$two$NEWLINE$three$NEWLINE$"
                                                         "\0nul$NEWLINE$",
                                                         51) +
                                                 long_line + "$NEWLINE$last")
        << "every line joined";
    EXPECT_EQ(run.Value("ALLEOF"), "TRUE");
    // Reading creates no file of its own in the folder.
    EXPECT_EQ(Names(folder), std::vector<std::string>{"odd.txt"});
}

// Parameter 4 TRUE inserts the line at the top and FALSE appends it. A missing file is created,
// and a read-only file is made writable. A bare \r in odd.txt becomes \r\n, and the NUL byte is
// kept. A path whose folder does not exist gives no error and no file.
TEST(TextFilesOnWindows, WriteCreatesAppendsAndInserts) {
    const std::string folder = NewFolder("write");
    Write(folder + "read-only.txt", "a\r\nb");
    SetFileAttributesA((folder + "read-only.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    Write(folder + "odd.txt", std::string("x\ry\0z", 5));
    FilesRun run;
    EXPECT_EQ(run.Run("Write to Text File | " + folder + "new.txt | first | TRUE\n"
                      "Write to Text File | " + folder + "new.txt | second | FALSE\n"
                      "Write to Text File | " + folder + "read-only.txt | top | TRUE\n"
                      "Write to Text File | " + folder + "odd.txt | end | FALSE\n"
                      "Write to Text File | " + folder + "no\\such\\folder.txt | x | FALSE"),
              std::vector<std::string>{});
    EXPECT_EQ(Contents(folder + "new.txt"), "first\r\nsecond\r\n");
    EXPECT_EQ(Contents(folder + "read-only.txt"), "top\r\na\r\nb\r\n");
    EXPECT_EQ(GetFileAttributesA((folder + "read-only.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    // The length 13 keeps the NUL byte. A break is added after z before end is appended.
    EXPECT_EQ(Contents(folder + "odd.txt"), std::string("x\r\ny\0z\r\nend\r\n", 13));
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"new.txt", "odd.txt", "read-only.txt"}));
}

// A file that another program holds without sharing cannot be read: it is not overwritten, since
// writing the new line alone would lose every line the file had. (A range locked with LockFile
// through another handle of the same process does not stop ReadFile under Wine 8: measured.)
TEST(TextFilesOnWindows, AFileThatCannotBeReadKeepsItsContent) {
    const std::string folder = NewFolder("locked");
    const std::string path = folder + "locked.txt";
    Write(path, "line one\r\nline two\r\n");
    // Share mode 0 means no other open of the file succeeds while this handle is held.
    const HANDLE held = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    FilesRun run;
    // Neither command shows an error. The read leaves LINE at kept and sets EOF to TRUE, just as
    // it would for an empty file.
    EXPECT_EQ(run.Run("Write to Text File | " + path + " | new | FALSE\n"
                      "Set Variable | LINE | kept\n"
                      "Read from Text File | " + path + " | LINE | EOF"),
              std::vector<std::string>{});
    EXPECT_EQ(run.Value("LINE"), "kept");
    EXPECT_EQ(run.Value("EOF"), "TRUE");
    CloseHandle(held);
    // The content is checked only after the handle is closed, because it cannot be read while the
    // handle is held.
    EXPECT_EQ(Contents(path), "line one\r\nline two\r\n");
}

// Each line read is inserted at the top of out.txt, so the output is reversed. The last input
// line, 5, gets a line break as well.
TEST(TextFilesOnWindows, ASetupReadsAFileAndWritesItReversed) {
    const std::string folder = NewFolder("reverse");
    Write(folder + "in.txt", "1\r\n2\r\n3\r\n4\r\n5");
    FilesRun run;
    EXPECT_EQ(run.Run("Label | again\n"
                      "Read from Text File | " + folder + "in.txt | LINE | EOF\n"
                      "Write to Text File | " + folder + "out.txt | $LINE$ | TRUE\n"
                      "If | EOF | 0 | FALSE | FALSE\n  GoTo Label | again\nEnd"),
              std::vector<std::string>{});
    EXPECT_EQ(Contents(folder + "out.txt"), "5\r\n4\r\n3\r\n2\r\n1\r\n");
}

// With WOW64 injected and the platform "x64", the guard tries to switch redirection off: a 64-bit
// process is refused (error 1) and holds no guard; a 32-bit one under Wine's WOW64 gets it. The
// commands work either way.
TEST(RedirectionGuardOnWindows, WithWow64InjectedTheCommandsWork) {
    const std::string folder = NewFolder("wow64");
    Write(folder + "a.txt", "line\r\n");
    // From here on, every check for WOW64 in the process answers true.
    InjectWow64Answer([] { return true; });
    {
        RedirectionGuard guard(true);
        // The guard is active only when pointers are 4 bytes, meaning a 32-bit build.
        EXPECT_EQ(guard.Active(), sizeof(void*) == 4);
    }
    FilesRun run;
    const std::vector<std::string> errors =
        run.Run("Set 64 Bit Mode | FALSE | FALSE | TRUE\n"
                "Does File/Folder Exist | FOUND | " + folder + "a.txt | TRUE\n"
                "Read from Text File | " + folder + "a.txt | LINE | EOF\n"
                "Write to Text File | " + folder + "b.txt | written | FALSE\n"
                "Get File Version | " + ProgramFolder() + "version_sample.exe | VERSION");
    // The injected answer is removed before the checks, so later tests in the process see the real
    // answer.
    InjectWow64Answer(nullptr);
    EXPECT_EQ(errors, std::vector<std::string>{});
    EXPECT_EQ(run.fixture.session.platform_mode, "x64");
    EXPECT_EQ(run.Value("FOUND"), "TRUE");
    EXPECT_EQ(run.Value("LINE"), "line");
    EXPECT_EQ(Contents(folder + "b.txt"), "written\r\n");
    EXPECT_EQ(run.Value("VERSION"), "2.1.0.5");
}

}  // namespace
