// Run Light Mode Setup under Wine with the engine itself: a setup program runs a nested
// light-mode setup (the compiled script text alone, as `qorscript --text` writes it, with its
// resource archive and package beside it) and records the result. The light-mode file, its
// folder and any "qor.dll" there are as before afterwards, also when the runnable setup cannot
// be built, when the nested setup is not waited for, and when the file holds no script.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "script_compiler.h"
#include "setup_fixture.h"

namespace {

using setuptest::FolderOf;
using setuptest::Listing;
using setuptest::MakeSetup;
using setuptest::NewFolder;
using setuptest::PathExists;
using setuptest::ReadRecord;
using setuptest::RunSetup;

std::string ReadBytes(const std::string& path) {
    std::string bytes;
    // Shared for deletion too, so that reading never stands in the way of a rename.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(unreadable)";
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        bytes.append(buffer, read);
    }
    CloseHandle(file);
    return bytes;
}

// The names in a folder.
std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    WIN32_FIND_DATAA entry{};
    const HANDLE find = FindFirstFileA((folder + "*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        names.insert(entry.cFileName);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return names;
}

std::string ProbeProgram() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return FolderOf(path) + "probe_program.exe";
}

// The light-mode file "nested.exe" in the folder: the compiled text of the listing (or the
// bytes given), with "nested.res" and "nested.msi" beside it. Its path.
std::string WriteLightModeSetup(const std::string& folder, const std::string& listing,
                                const std::string& bytes = "") {
    const std::string file = folder + "nested.exe";
    if (bytes.empty()) {
        const qorscript::Compiled compiled = qorscript::CompileListing(listing);
        EXPECT_TRUE(compiled.ok());
        EXPECT_TRUE(setuptest::WriteText(file, compiled.script));
    } else {
        EXPECT_TRUE(setuptest::WriteText(file, bytes));
    }
    EXPECT_TRUE(CopyFileA(setuptest::FixturePath("resources.7z").c_str(),
                          (folder + "nested.res").c_str(), FALSE));
    EXPECT_TRUE(CopyFileA(QOR_SETUP_PACKAGE, (folder + "nested.msi").c_str(), FALSE));
    return file;
}

// A setup that runs the light-mode file and records RES to out + "record.txt".
std::string OuterSetup(const std::string& name, const std::string& file, const char* wait,
                       const std::string& out) {
    return MakeSetup(name, Listing("@plugin Record Variables\n"
                                   "Run Light Mode Setup | " +
                                   file + " | RES | /s | " + wait +
                                   "\n"
                                   "Record Variables | " +
                                   out + "record.txt | record.dll\n"));
}

const char kNested[] = "Terminate with Exit Code | 5\n";

TEST(LightModeSetup, NestedSetupGivesItsExitCodeAndTheFilesAreAsBefore) {
    const std::string out = NewFolder("waited-out");
    const std::string folder = NewFolder("waited-nested");
    const std::string file = WriteLightModeSetup(folder, kNested);
    const std::string bytes = ReadBytes(file);
    const std::set<std::string> before = Names(folder);
    ASSERT_EQ(before.count("qor.dll"), 0u);
    const std::string program = OuterSetup("waited", file, "TRUE", out);
    EXPECT_EQ(RunSetup(program, "/s", FolderOf(program) + "temp\\"), std::optional<int>(0));
    EXPECT_EQ(ReadRecord(out + "record.txt")["RES"], "5");
    EXPECT_EQ(ReadBytes(file), bytes);
    EXPECT_EQ(Names(folder), before);
}

// Beside the engine the light-mode file uses the engine's own "qor.dll", which stays.
TEST(LightModeSetup, BesideTheEngineItsLibraryIsUsedAndKept) {
    const std::string out = NewFolder("beside-out");
    const std::string file = NewFolder("beside") + "nested.exe";
    const std::string program = OuterSetup("beside", file, "TRUE", out);  // the folder anew
    const std::string folder = FolderOf(program);
    WriteLightModeSetup(folder, kNested);
    const std::string library = ReadBytes(folder + "qor.dll");
    const std::string bytes = ReadBytes(file);
    const std::set<std::string> before = Names(folder);
    EXPECT_EQ(RunSetup(program, "/s", out + "temp\\"), std::optional<int>(0));
    EXPECT_EQ(ReadRecord(out + "record.txt")["RES"], "5");
    EXPECT_EQ(ReadBytes(file), bytes);
    EXPECT_EQ(ReadBytes(folder + "qor.dll"), library);
    EXPECT_EQ(Names(folder), before);
}

// A file held open without delete sharing cannot be renamed: -1, and nothing changed.
TEST(LightModeSetup, FileHeldWithoutDeleteSharingGivesMinusOne) {
    const std::string out = NewFolder("held-out");
    const std::string folder = NewFolder("held-nested");
    const std::string file = WriteLightModeSetup(folder, kNested);
    const std::string bytes = ReadBytes(file);
    const std::set<std::string> before = Names(folder);
    const HANDLE held = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::string program = OuterSetup("held", file, "TRUE", out);
    EXPECT_EQ(RunSetup(program, "/s", FolderOf(program) + "temp\\"), std::optional<int>(0));
    CloseHandle(held);
    EXPECT_EQ(ReadRecord(out + "record.txt")["RES"], "-1");
    EXPECT_EQ(ReadBytes(file), bytes);
    EXPECT_EQ(Names(folder), before);
}

// Not waited for: the file is put back once the nested setup has ended (its last act, the mark,
// is there), and at every moment before that the light-mode bytes are at the file or beside it.
TEST(LightModeSetup, NotWaitedForTheFileIsRestoredAfterTheNestedSetupEnded) {
    const std::string out = NewFolder("later-out");
    const std::string folder = NewFolder("later-nested");
    const std::string mark = out + "nested-ended.mark";
    const std::string file = WriteLightModeSetup(
        folder, "Run Program | " + ProbeProgram() + " | TRUE | sleep 2000 touch \"" + mark +
                    "\" | TRUE\n" + kNested);
    const std::string bytes = ReadBytes(file);
    const std::set<std::string> before = Names(folder);
    const std::string program = OuterSetup("later", file, "FALSE", out);
    setuptest::StartedSetup setup;
    ASSERT_TRUE(setup.Start(program, "/s", FolderOf(program) + "temp\\"));
    // Two reads are not one moment: a rename between them is looked at again at once.
    const auto kept = [&file, &bytes] {
        for (int look = 0; look < 3; ++look) {
            if (ReadBytes(file) == bytes || ReadBytes(file + ".nox") == bytes) return true;
        }
        return false;
    };
    bool seen_running = false;
    int lost = 0;
    while (WaitForSingleObject(setup.Process(), 50) == WAIT_TIMEOUT) {
        if (!kept()) ++lost;
        seen_running = seen_running || PathExists(file + ".nox");
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(setup.Finish(), std::optional<int>(0));
    EXPECT_TRUE(seen_running);
    EXPECT_EQ(ReadRecord(out + "record.txt")["RES"], "259");
    EXPECT_TRUE(PathExists(mark));
    EXPECT_EQ(ReadBytes(file), bytes);
    EXPECT_EQ(Names(folder), before);
}

// A file that holds no script: the nested engine ends with its runtime-error code 11.
TEST(LightModeSetup, FileWithoutScriptGivesTheNestedEnginesCode) {
    const std::string out = NewFolder("noscript-out");
    const std::string folder = NewFolder("noscript-nested");
    const std::string file = WriteLightModeSetup(folder, "", "This is no setup script.\r\n");
    const std::set<std::string> before = Names(folder);
    const std::string program = OuterSetup("noscript", file, "TRUE", out);
    EXPECT_EQ(RunSetup(program, "/s", FolderOf(program) + "temp\\"), std::optional<int>(0));
    EXPECT_EQ(ReadRecord(out + "record.txt")["RES"], "11");
    EXPECT_EQ(ReadBytes(file), "This is no setup script.\r\n");
    EXPECT_EQ(Names(folder), before);
}

}  // namespace
