// Register Library with the Windows ProgramAccess, run by the real runner (the fixture's other
// operations stay fakes), on the tests' self-registering library (register_probe_library.cpp),
// program (register_probe_program.cpp) and type library (register_probe.idl, built by widl),
// copied into this test's work folder. What they registered is read from the Wine prefix's
// registry, which each test leaves as it found it.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "program_access_windows.h"
#include "program_run_support.h"
#include "register_probe_support.h"
#include "runner_fixture.h"

namespace {

using runnertest::RunFixture;
using runnertest::ScriptErrors;

const std::vector<std::string> kNoErrors;
using registerprobe::KeyExists;
using registerprobe::kMarkerKey;
using registerprobe::kTypeLibraryKey;
using registerprobe::StringValue;
// The system kind of the type library widl built for this build's architecture.
constexpr const char* kSystemKind = sizeof(void*) == 8 ? "win64" : "win32";

// Copies a file of the build; a library that an earlier test of this process left loaded (it was
// registered) stays as it is, since it cannot be replaced.
bool Copy(const std::string& from, const std::string& to) {
    return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0 || GetModuleHandleA(to.c_str());
}

bool WriteText(const std::string& path, const std::string& text) {
    const HANDLE file =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok =
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == text.size();
}

class LibraryRegistration : public ::testing::Test {
  protected:
    void SetUp() override {
        Clean();
        CreateDirectoryA(folder_.c_str(), nullptr);
        CreateDirectoryA((folder_ + "with blanks").c_str(), nullptr);
        const std::string built = programtest::ThisFolder();
        ASSERT_TRUE(Copy(built + "register_probe.dll", folder_ + "probe.dll"));
        ASSERT_TRUE(Copy(built + "register_probe.dll", folder_ + "probe fail.dll"));
        ASSERT_TRUE(Copy(built + "register_probe_bare.dll", folder_ + "no exports.dll"));
        ASSERT_TRUE(Copy(built + "register_probe.tlb", folder_ + "probe.tlb"));
        ASSERT_TRUE(Copy(built + "register_probe_program.exe", Program()));
        DeleteFileA((Program() + ".args").c_str());
        // Wine keeps a damaged type library open after its reader gave up on it: a file that
        // an earlier test of this process read stays as it is.
        for (const auto& [name, text] : {std::pair{"garbage.dll", "MZ but no image at all"},
                                         {"garbage.tlb", "MSFT and then nothing of a type library"}}) {
            ASSERT_TRUE(WriteText(folder_ + name, text) || programtest::Exists(folder_ + name))
                << name;
        }
    }
    void TearDown() override { Clean(); }

    static void Clean() { registerprobe::RemoveEntries(); }

    std::string Program() const { return folder_ + "with blanks\\reg probe.exe"; }

    // Runs the statements; the result variables R1, R2, ... as the run left them.
    std::vector<std::string> Run(const std::vector<std::string>& statements) {
        std::string listing = "Set Variable | DIR | " + folder_ + "\n";
        for (std::size_t index = 0; index < statements.size(); ++index) {
            listing += statements[index] + " | R" + std::to_string(index + 1) + "\n";
        }
        RunFixture fixture;
        WindowsProgramAccess programs;
        fixture.program_access = &programs;
        EXPECT_TRUE(fixture.Run(listing));
        EXPECT_EQ(ScriptErrors(fixture), kNoErrors);
        std::vector<std::string> results;
        for (std::size_t index = 0; index < statements.size(); ++index) {
            results.push_back(fixture.Value("R" + std::to_string(index + 1)).value_or("<none>"));
        }
        return results;
    }

    static bool Loaded(const std::string& path) {
        return GetModuleHandleA(path.c_str()) != nullptr;
    }

    std::string folder_ = programtest::WorkFolder();
};

TEST_F(LibraryRegistration, EntryPointsAnswerAndOnlyARegisteredLibraryStaysLoaded) {
    const std::vector<std::string> results = Run({
        "Register Library | $DIR$probe.dll | TRUE",
        "Register Library | $DIR$probe fail.dll | TRUE",
        "Register Library | $DIR$no exports.dll | TRUE",
        "Register Library | $DIR$garbage.dll | TRUE",
        "Register Library | $DIR$missing.dll | TRUE",
    });
    EXPECT_EQ(results, (std::vector<std::string>{"TRUE", "FALSE", "FALSE", "FALSE", "FALSE"}));
    EXPECT_EQ(StringValue(HKEY_CURRENT_USER, kMarkerKey, "probe.dll"), "registered");
    EXPECT_EQ(StringValue(HKEY_CURRENT_USER, kMarkerKey, "probe fail.dll"), std::nullopt);
    EXPECT_TRUE(Loaded(folder_ + "probe.dll"));
    EXPECT_FALSE(Loaded(folder_ + "probe fail.dll"));
    EXPECT_FALSE(Loaded(folder_ + "no exports.dll"));

    EXPECT_EQ(Run({"Register Library | $DIR$probe.dll | FALSE",
                   "Register Library | $DIR$probe fail.dll | FALSE"}),
              (std::vector<std::string>{"TRUE", "FALSE"}));
    EXPECT_EQ(StringValue(HKEY_CURRENT_USER, kMarkerKey, "probe.dll"), std::nullopt);
    EXPECT_FALSE(Loaded(folder_ + "probe fail.dll"));
}

TEST_F(LibraryRegistration, TypeLibraryEntriesAppearAndGo) {
    const std::string version_key = std::string(kTypeLibraryKey) + "\\1.2";
    EXPECT_EQ(
        Run({"Register Library | $DIR$probe.tlb | TRUE",
             "Register Library | $DIR$garbage.tlb | TRUE", "Register Library | $DIR$x.tlb | TRUE",
             "Register Library | $DIR$x.tlb | FALSE"}),
        (std::vector<std::string>{"TRUE", "FALSE", "FALSE", "FALSE"}));
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, version_key + "\\0\\" + kSystemKind, nullptr),
              folder_ + "probe.tlb");
    EXPECT_EQ(StringValue(HKEY_CLASSES_ROOT, version_key + "\\HELPDIR", nullptr), "C:\\QorHelp\\");

    EXPECT_EQ(Run({"Register Library | $DIR$PROBE.TLB | FALSE"}), std::vector<std::string>{"TRUE"});
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, version_key));
}

TEST_F(LibraryRegistration, AProgramInAFolderWithBlanksGetsItsSwitchAsOneArgument) {
    EXPECT_EQ(Run({"Register Library | $DIR$with blanks\\reg probe.exe | TRUE",
                   "Register Library | $DIR$with blanks\\missing.exe | TRUE"}),
              (std::vector<std::string>{"TRUE", "FALSE"}));
    // The program is not waited for: its record appears when it has run.
    const std::string record = Program() + ".args";
    for (int tries = 0; tries < 200 && programtest::ReadText(record).empty(); ++tries) Sleep(50);
    EXPECT_EQ(programtest::ReadText(record), "/regserver\r\n");

    EXPECT_EQ(Run({"Register Library | $DIR$with blanks\\reg probe.exe | FALSE"}),
              std::vector<std::string>{"TRUE"});
    for (int tries = 0; tries < 200 && programtest::ReadText(record).size() < 13; ++tries) {
        Sleep(50);
    }
    EXPECT_EQ(programtest::ReadText(record), "/regserver\r\n/unregserver\r\n");
}

}  // namespace
