// Find All Files, Delete Files Recursive, clear-folder-tree and delete-at-restart on the real file
// system under Wine, run by the real runner where a command is involved.
//
// Every tree lives on a drive of the test's own (QOR_TEST_DRIVE, made by file-tree-drive.sh over
// a scratch folder), and the current folder lies on it: a deletion that goes wrong, or a pattern
// that means "the current drive", can only reach scratch files. Each test first checks that the
// drive is the scratch folder (its marker file is there) and stops otherwise. The links inside
// the trees are Linux symbolic links made by the script and point at scratch folders only.
#include <windows.h>

#include <gtest/gtest.h>

#include <winioctl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "comma_text.h"
#include "file_search.h"
#include "file_system.h"
#include "recursive_delete.h"
#include "runner_fixture.h"
#include "runner_platform_windows.h"
#include "windows_version.h"

namespace {

using runnertest::RunFixture;

const std::string kDrive = QOR_TEST_DRIVE;  // "Q:"
const std::string kRoot = kDrive + "\\";

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

DWORD Attributes(const std::string& path) {
    return GetFileAttributesA(path.c_str());
}

void MakeFile(const std::string& path, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
    ASSERT_TRUE(CreateFolderTree(FolderOfPath(path)).ok) << path;
    ASSERT_TRUE(WriteNewFile(path, "x").ok) << path;
    if (attributes != FILE_ATTRIBUTE_NORMAL) SetFileAttributesA(path.c_str(), attributes);
}

// The names in a folder (not "." and ".."), in the order the file system gives them.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry{};
    const HANDLE find = FindFirstFileA((folder + "\\*.*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = entry.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return names;
}

// The runner's fakes, with the search and the deletion of Windows; the guard records the thread
// that makes it.
class TreePlatform : public runnertest::FakePlatform {
  public:
    explicit TreePlatform(const ProgressState& flags) : windows_(flags) {}

    std::vector<DWORD> guard_threads;

    std::unique_ptr<FileSystemScope> GuardRedirection(std::string_view mode) override {
        guard_threads.push_back(GetCurrentThreadId());
        return windows_.GuardRedirection(mode);
    }
    std::vector<std::string> FindAllFiles(ProgressState& progress, const FileSearchRequest& request,
                                          const GuardMaker& guard) override {
        return windows_.FindAllFiles(progress, request, guard);
    }
    void DeleteFilesRecursive(const std::string& pattern) override {
        windows_.DeleteFilesRecursive(pattern);
    }

  private:
    WindowsRunnerPlatform windows_;
};

struct TreeRun {
    RunFixture fixture;
    TreePlatform platform{fixture.progress};

    TreeRun() { fixture.runner_platform = &platform; }

    bool Run(const std::string& listing) {
        if (!fixture.Run(listing)) return false;
        EXPECT_TRUE(platform.messages.empty()) << platform.messages.front().text;
        return true;
    }
    std::string Value(const std::string& name) const {
        return fixture.Value(name).value_or("<undefined>");
    }
};

class FileTreeTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Exists(kRoot + "drive-marker.txt"))
            << kDrive << " is not the scratch drive of file-tree-drive.sh: nothing is run";
        ASSERT_TRUE(CreateFolderTree(kRoot + "work").ok);
        ASSERT_TRUE(SetCurrentDirectoryA((kRoot + "work").c_str()));
        char current[MAX_PATH] = {};
        GetFullPathNameA("\\", MAX_PATH, current, nullptr);
        ASSERT_EQ(std::string(current), kRoot) << "the current drive must be the scratch drive";
    }
};

// ---- Find All Files ----------------------------------------------------------------------

TEST_F(FileTreeTest, FindAllFilesListsAFolder) {
    const std::string folder = kRoot + "list";
    MakeFile(folder + "\\a.txt");
    MakeFile(folder + "\\b c.txt");
    MakeFile(folder + "\\sub\\deep.txt");
    TreeRun run;
    ASSERT_TRUE(run.Run("Find All Files | " + folder + "\\*.* | FALSE | FALSE | FOUND"));
    EXPECT_EQ(run.Value("FOUND"), folder + "\\a.txt|\"" + folder + "\\b c.txt\"");
}

struct SearchCase {
    const char* what;
    const char* pattern;  // under the tree
    const char* recurse;
    const char* folders;
    std::vector<std::string> found;  // under the tree
};

TEST_F(FileTreeTest, FindAllFilesListsEachFolderAfterItsContents) {
    const std::string tree = kRoot + "search\\";
    for (const char* file : {"top.txt", "top.log", "a\\one.txt", "a\\b\\two.txt", "c\\three.txt"}) {
        MakeFile(tree + file);
    }
    ASSERT_TRUE(CreateFolderTree(tree + "empty").ok);
    const SearchCase cases[] = {
        {"recursion and folders",
         "*.*",
         "TRUE",
         "TRUE",
         {"a\\b\\two.txt", "a\\b", "a\\one.txt", "a", "c\\three.txt", "c", "empty", "top.log",
          "top.txt"}},
        {"recursion without folders",
         "*.*",
         "TRUE",
         "FALSE",
         {"a\\b\\two.txt", "a\\one.txt", "c\\three.txt", "top.log", "top.txt"}},
        {"folders without recursion", "*.*", "FALSE", "TRUE", {"a", "c", "empty", "top.log", "top.txt"}},
        {"a mask is applied in every folder, folders are listed whatever their names",
         "*.txt",
         "TRUE",
         "TRUE",
         {"a\\b\\two.txt", "a\\b", "a\\one.txt", "a", "c\\three.txt", "c", "empty", "top.txt"}},
        {"a mask that nothing matches", "*.none", "TRUE", "FALSE", {}},
        {"a folder that does not exist", "missing\\*.*", "TRUE", "TRUE", {}},
    };
    for (const SearchCase& c : cases) {
        TreeRun run;
        ASSERT_TRUE(run.Run(std::string("Find All Files | ") + tree + c.pattern + " | " +
                            c.recurse + " | " + c.folders + " | FOUND"))
            << c.what;
        std::vector<std::string> expected;
        for (const std::string& path : c.found) expected.push_back(tree + path);
        EXPECT_EQ(run.Value("FOUND"), ToDelimitedText(expected, '|')) << c.what;
    }
}


TEST_F(FileTreeTest, FindAllFilesListsALinkToAnAncestorOnceAndEnds) {
    // cycle\a\b\up leads back to cycle (a Linux symbolic link, a reparse point under Wine).
    const std::string tree = kRoot + "cycle\\";
    ASSERT_NE(Attributes(tree + "a\\b\\up") & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    TreeRun run;
    ASSERT_TRUE(run.Run("Find All Files | " + tree + "*.* | TRUE | TRUE | FOUND"));
    EXPECT_EQ(run.Value("FOUND"), tree + "a\\b\\up|" + tree + "a\\b|" + tree + "a\\f.txt|" +
                                      tree + "a");
}

// A tree of ten folders of ten files: 110 entries with recursion and folders.
std::string MakeWideTree(const std::string& name) {
    const std::string tree = kRoot + name + "\\";
    for (int folder = 0; folder < 10; ++folder) {
        for (int file = 0; file < 10; ++file) {
            MakeFile(tree + "f" + std::to_string(folder) + "\\" + std::to_string(file) + ".txt");
        }
    }
    return tree;
}

// A message-only window of the main thread that counts the worker's wake-ups and, while
// `cancel_on_wake` is set, answers the first one with a cancel request, as a Cancel button would.
ProgressState* cancel_on_wake = nullptr;
std::atomic<int> wakes{0};

LRESULT CALLBACK WakeWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NULL) {
        ++wakes;
        if (cancel_on_wake) cancel_on_wake->SetCancelRequested(true);
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

class WakeWindow {
  public:
    WakeWindow() {
        WNDCLASSA window_class{};
        window_class.lpfnWndProc = WakeWindowProc;
        window_class.hInstance = GetModuleHandleA(nullptr);
        window_class.lpszClassName = "QorFileTreeWake";
        RegisterClassA(&window_class);
        window_ = CreateWindowExA(0, window_class.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, window_class.hInstance, nullptr);
        wakes = 0;
    }
    ~WakeWindow() {
        cancel_on_wake = nullptr;
        if (window_) DestroyWindow(window_);
    }
    std::uintptr_t Handle() const { return reinterpret_cast<std::uintptr_t>(window_); }

  private:
    HWND window_ = nullptr;
};

TEST_F(FileTreeTest, FindAllFilesCancelledKeepsWhatWasFoundAndTheRunGoesOn) {
    const std::string tree = MakeWideTree("wide");
    const std::string listing =
        "Find All Files | " + tree + "*.* | TRUE | TRUE | FOUND\nSet Variable | AFTER | yes";
    TreeRun whole;
    ASSERT_TRUE(whole.Run(listing));
    const std::string all = whole.Value("FOUND");
    ASSERT_EQ(std::count(all.begin(), all.end(), '|'), 109);

    TreeRun cancelled;
    const WakeWindow window;
    ASSERT_NE(window.Handle(), 0u);
    cancelled.fixture.session.dialog_window = window.Handle();
    cancel_on_wake = &cancelled.fixture.progress;
    ASSERT_TRUE(cancelled.Run(listing));
    // The cancel is asked for at the first folder; the main thread hands it on at its next pass,
    // at the latest while the worker wakes it for the third folder.
    const std::string part = cancelled.Value("FOUND");
    EXPECT_LT(part.size(), all.size());
    EXPECT_EQ(all.substr(0, part.size()), part);
    EXPECT_GE(wakes.load(), 1);
    EXPECT_EQ(cancelled.Value("AFTER"), "yes");
}

TEST_F(FileTreeTest, FindAllFilesInASilentRunEndsWithEverything) {
    const std::string tree = MakeWideTree("silent");
    TreeRun run;
    const WakeWindow window;
    run.fixture.session.dialog_window = window.Handle();
    ASSERT_TRUE(run.Run("Set Variable | SILENT | TRUE\nFind All Files | " + tree +
                        "*.* | TRUE | FALSE | FOUND"));
    const std::string found = run.Value("FOUND");
    EXPECT_EQ(std::count(found.begin(), found.end(), '|'), 99);
    EXPECT_EQ(wakes.load(), 11);  // the tree's folder and its ten folders
}

TEST_F(FileTreeTest, TheSearchTakesTheGuardOnItsWorkerAndTheDeletionOnTheMainThread) {
    MakeFile(kRoot + "guarded\\a.txt");
    TreeRun run;
    ASSERT_TRUE(run.Run("Find All Files | " + kRoot + "guarded\\*.* | TRUE | TRUE | FOUND\n" +
                        "Delete Files Recursive | " + kRoot + "guarded\\*.*"));
    ASSERT_EQ(run.platform.guard_threads.size(), 2u);
    EXPECT_NE(run.platform.guard_threads[0], GetCurrentThreadId());
    EXPECT_EQ(run.platform.guard_threads[1], GetCurrentThreadId());
    EXPECT_EQ(run.Value("FOUND"), kRoot + "guarded\\a.txt");
    EXPECT_FALSE(Exists(kRoot + "guarded\\a.txt"));
}

// ---- Delete Files Recursive --------------------------------------------------------------

// What the links of hostile\ point at, unchanged.
void ExpectOutsideIntact() {
    const std::string outside = kRoot + "outside\\";
    EXPECT_TRUE(Exists(outside + "keep.txt"));
    EXPECT_TRUE(Exists(outside + "deep\\keep.txt"));
    EXPECT_TRUE(Exists(outside + "empty"));
    EXPECT_NE(Attributes(outside + "ro.txt") & FILE_ATTRIBUTE_READONLY, 0u);
}

// The reparse data of a junction (a mount point) to `target`, an absolute path.
std::vector<BYTE> JunctionData(const std::string& target) {
    const std::wstring substitute = L"\\??\\" + std::wstring(target.begin(), target.end());
    const std::wstring print(target.begin(), target.end());
    const std::size_t names = (substitute.size() + 1 + print.size() + 1) * sizeof(wchar_t);
    std::vector<BYTE> data(8 + 8 + names, 0);
    const auto put16 = [&data](std::size_t at, std::size_t value) {
        data[at] = static_cast<BYTE>(value & 0xFF);
        data[at + 1] = static_cast<BYTE>(value >> 8);
    };
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(data.data(), &tag, sizeof tag);
    put16(4, 8 + names);                                      // ReparseDataLength
    put16(8, 0);                                              // SubstituteNameOffset
    put16(10, substitute.size() * sizeof(wchar_t));           // SubstituteNameLength
    put16(12, (substitute.size() + 1) * sizeof(wchar_t));     // PrintNameOffset
    put16(14, print.size() * sizeof(wchar_t));                // PrintNameLength
    std::memcpy(data.data() + 16, substitute.c_str(), (substitute.size() + 1) * sizeof(wchar_t));
    std::memcpy(data.data() + 16 + (substitute.size() + 1) * sizeof(wchar_t), print.c_str(),
                (print.size() + 1) * sizeof(wchar_t));
    return data;
}

// The links that Windows calls make, to the folder and file the Linux links of the tree point
// at. Under Wine CreateSymbolicLinkA reports success and makes nothing, and setting the
// junction's reparse point fails (error 50), leaving an empty folder: whatever they make must
// not lead the deletion outside. Their names.
std::vector<std::string> TryWindowsLinks(const std::string& tree) {
    CreateSymbolicLinkA((tree + "winlink").c_str(), (kRoot + "outside").c_str(),
                        SYMBOLIC_LINK_FLAG_DIRECTORY);
    CreateSymbolicLinkA((tree + "winfilelink").c_str(), (kRoot + "outside\\keep.txt").c_str(), 0);
    const std::string junction = tree + "junction";
    CreateDirectoryA(junction.c_str(), nullptr);
    const HANDLE folder = CreateFileA(junction.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                      nullptr);
    if (folder != INVALID_HANDLE_VALUE) {
        std::vector<BYTE> data = JunctionData(kRoot + "outside");
        DWORD returned = 0;
        DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, data.data(),
                        static_cast<DWORD>(data.size()), nullptr, 0, &returned, nullptr);
        CloseHandle(folder);
    }
    return {"junction", "winfilelink", "winlink"};
}

TEST_F(FileTreeTest, DeleteFilesRecursiveEmptiesATreeButNeverFollowsItsLinks) {
    const std::string tree = kRoot + "hostile\\";
    ASSERT_TRUE(Exists(tree + "dirlink\\keep.txt")) << "the links of file-tree-drive.sh";
    MakeFile(tree + "top.txt");
    MakeFile(tree + "read-only.txt", FILE_ATTRIBUTE_READONLY);
    MakeFile(tree + "nested\\deep\\deeper\\x.txt");
    MakeFile(tree + "nested\\deep\\read-only.txt", FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA((tree + "nested\\deep").c_str(), FILE_ATTRIBUTE_READONLY);
    const std::vector<std::string> windows_links = TryWindowsLinks(tree);

    TreeRun run;
    ASSERT_TRUE(run.Run("Set Variable | DIR | " + tree + "\nDelete Files Recursive | $DIR$*.*"));

    EXPECT_TRUE(Exists(tree)) << "the pattern's folder stays";
    // Wine follows a Linux symbolic link in every deletion call, so these cannot be removed
    // without touching what they point at: they stay. Everything else is gone.
    std::vector<std::string> left;
    for (const std::string& name : Names(tree)) {
        const bool windows_link =
            std::find(windows_links.begin(), windows_links.end(), name) != windows_links.end();
        if (!windows_link) left.push_back(name);
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"dirlink", "emptylink", "filelink", "rolink"}));
    ExpectOutsideIntact();
}

TEST_F(FileTreeTest, DeleteFilesRecursiveSkipsABusyFileAndEnds) {
    const std::string tree = kRoot + "busy\\";
    MakeFile(tree + "a.txt");
    MakeFile(tree + "sub\\b.txt");
    MakeFile(tree + "held\\held.txt");
    MakeFile(tree + "held\\other.txt");
    const HANDLE held = CreateFileA((tree + "held\\held.txt").c_str(), GENERIC_READ,
                                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    DeleteFilesRecursive(tree + "*.*");
    CloseHandle(held);
    std::vector<std::string> left = Names(tree);
    EXPECT_EQ(left, std::vector<std::string>{"held"});
    EXPECT_EQ(Names(tree + "held"), std::vector<std::string>{"held.txt"});
}

TEST_F(FileTreeTest, AWholeDriveIsNeverDeleted) {
    MakeFile(kRoot + "canary.txt");
    MakeFile(kRoot + "x\\canary.txt");
    const char* patterns[] = {"", "$EMPTY$\\*.*", "*.*", "$DRIVE$\\*.*", "$DRIVE$*.*",
                              "$DRIVE$\\x\\..\\*.*", "$DRIVE$\\x\\.\\..\\*.*"};
    for (const char* pattern : patterns) {
        TreeRun run;
        ASSERT_TRUE(run.Run("Set Variable | EMPTY |\nSet Variable | DRIVE | " + kDrive +
                            "\nDelete Files Recursive | " + pattern))
            << pattern;
        EXPECT_TRUE(Exists(kRoot + "canary.txt")) << pattern;
        EXPECT_TRUE(Exists(kRoot + "x\\canary.txt")) << pattern;
        EXPECT_TRUE(Exists(kRoot + "drive-marker.txt")) << pattern;
    }
    for (const std::string& folder : {std::string(), kDrive, kRoot, kRoot + "x\\.."}) {
        ClearFolderTree(folder, true);
        EXPECT_FALSE(RemoveFolderTree(folder, 1)) << folder;
        EXPECT_TRUE(Exists(kRoot + "canary.txt")) << folder;
        EXPECT_TRUE(Exists(kRoot + "x\\canary.txt")) << folder;
    }
}

struct DriveCase {
    std::string folder;
    bool whole;
};

TEST_F(FileTreeTest, AWholeDriveIsJudgedOnTheFullPath) {
    const DriveCase cases[] = {
        {"", true},
        {"\\", true},
        {kDrive, true},
        {kRoot, true},
        {kRoot + "x\\..", true},
        {kRoot + "x\\..\\.\\", true},
        {"..\\..\\..", true},  // from the current folder, above the root
        {"\\\\server\\share", true},
        {"\\\\server\\share\\", true},
        {"\\\\?\\" + kRoot, true},
        {"\\\\?\\UNC\\server\\share\\", true},
        {kRoot + "x", false},
        {"x", false},  // in the current folder
        {"\\\\server\\share\\dir", false},
        {"\\\\?\\" + kRoot + "x", false},
    };
    for (const DriveCase& c : cases) EXPECT_EQ(IsWholeDrive(c.folder), c.whole) << c.folder;
}

// ---- delete-at-restart -------------------------------------------------------------------

constexpr char kSessionManager[] = "System\\CurrentControlSet\\Control\\Session Manager";
constexpr char kPendingValue[] = "PendingFileRenameOperations";

// The strings of the pending-rename value (source, destination, source, ...).
std::vector<std::string> PendingRenames() {
    std::vector<std::string> strings;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return strings;
    }
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key, kPendingValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_MULTI_SZ) {
        std::string data(size, '\0');
        RegQueryValueExA(key, kPendingValue, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &size);
        data.resize(size);
        // Pairs of strings; an empty destination is an empty string, so the list ends with the
        // terminator of the last string and the one of the list.
        std::size_t start = 0;
        while (start < data.size()) {
            const std::size_t end = data.find('\0', start);
            if (end == std::string::npos) break;
            strings.push_back(data.substr(start, end - start));
            start = end + 1;
        }
        while (!strings.empty() && strings.size() % 2 != 0) strings.pop_back();
    }
    RegCloseKey(key);
    return strings;
}

void WritePendingRenames(const std::vector<std::string>& strings) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &key),
              ERROR_SUCCESS);
    if (strings.empty()) {
        RegDeleteValueA(key, kPendingValue);
    } else {
        std::string data;
        for (const std::string& text : strings) data += text + '\0';
        data += '\0';
        RegSetValueExA(key, kPendingValue, 0, REG_MULTI_SZ,
                       reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
    }
    RegCloseKey(key);
}

TEST_F(FileTreeTest, DeleteAtRestartOnTheNtFamilyRecordsAPendingRename) {
    const std::string file = kRoot + "restart\\gone.txt";
    MakeFile(file);
    ASSERT_TRUE(DeleteAtRestart(file, WindowsVersion{6, 1, true, 0, {}}));
    std::vector<std::string> pending = PendingRenames();
    // Removed again at once: Wine carries the entries out when it next starts.
    const std::string source = "\\??\\" + file;
    bool recorded = false;
    for (std::size_t i = 0; i + 1 < pending.size();) {
        if (lstrcmpiA(pending[i].c_str(), source.c_str()) == 0) {
            recorded = recorded || pending[i + 1].empty();
            pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i),
                          pending.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        } else {
            i += 2;
        }
    }
    WritePendingRenames(pending);
    EXPECT_TRUE(recorded) << source;
    EXPECT_TRUE(Exists(file));
}

struct WininitCase {
    const char* what;
    bool exists;
};

TEST_F(FileTreeTest, DeleteAtRestartOnWindows9xWritesWininit) {
    char windows[MAX_PATH] = {};
    ASSERT_GT(GetWindowsDirectoryA(windows, MAX_PATH), 0u);
    const std::string ini = std::string(windows) + "\\wininit.ini";
    const bool ini_existed = Exists(ini);
    const WininitCase cases[] = {{"an existing file: its short path", true},
                                 {"a missing file: the path as given", false}};
    for (const WininitCase& c : cases) {
        const std::string file = kRoot + "restart 9x\\long file name.txt";
        if (c.exists) MakeFile(file);
        if (!c.exists) DeleteFileA(file.c_str());
        std::string expected = file;
        char short_path[MAX_PATH] = {};
        if (c.exists && GetShortPathNameA(file.c_str(), short_path, MAX_PATH) > 0) {
            expected = short_path;
        }
        ASSERT_TRUE(DeleteAtRestart(file, WindowsVersion{4, 10, false, 0, {}})) << c.what;
        char value[MAX_PATH] = {};
        GetPrivateProfileStringA("Rename", "NUL", "", value, MAX_PATH, ini.c_str());
        // Removed again at once: Wine carries the entries out when it next starts.
        WritePrivateProfileStringA("Rename", "NUL", nullptr, ini.c_str());
        EXPECT_EQ(std::string(value), expected) << c.what;
    }
    if (!ini_existed) DeleteFileA(ini.c_str());
}

}  // namespace
