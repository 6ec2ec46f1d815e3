// The media workers for real under Wine, through qor.dll and archives built with 7zz:
// TExtractMedia (private temporary folder, placements, moved and copied files, the rest moved
// below the data folder, wrong password and damaged archives), TCopyMedia (offline and mergemod
// files, sources kept unless moving is allowed) and Extract 7Zip Archive's worker.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "archive_fixtures.h"
#include "codec_installation.h"
#include "copy_media_thread.h"
#include "extract_media_thread.h"
#include "file_system.h"
#include "long_operation.h"
#include "runner_platform_windows.h"

namespace fs = std::filesystem;
using qortest::ArchivePath;
using qortest::FolderContents;
using qortest::ReadWholeFile;
using qortest::TScratchFolder;
using qortest::WriteWholeFile;

namespace {

// Password that opens the block.7z fixture. The wrong-password cases use another one.
constexpr char kBlockPassword[] = "Block pass";
constexpr char kCss[] = "body { margin: 0 }\r\n";

// The path GetTempPathA returns, with its trailing separator. On failure the zeroed buffer yields
// an empty string.
std::string TempFolder() {
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(sizeof temp, temp);
    return temp;
}

// The folders below the temporary folder whose names start with "media".
int PrivateFolders() {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(TempFolder())) {
        if (entry.is_directory() && entry.path().filename().string().rfind("media", 0) == 0) {
            ++count;
        }
    }
    return count;
}

// Runs the worker with no window and StoreWorkerStatus(""). The failing extractions also pass
// through here, so their failure is read from End() rather than Failure(). An ASSERT here returns
// only from this function, not from the test.
template <typename Worker>
void RunWorker(ProgressState& progress, Worker& worker) {
    std::string error;
    ASSERT_TRUE(RunLongOperation(progress, worker, nullptr, StoreWorkerStatus(""), &error))
        << error;
    ASSERT_EQ(worker.Failure(), "");
}

class MediaWorkers : public testing::Test {
  protected:
    // Installed once, before any test of the suite extracts an archive.
    static void SetUpTestSuite() { InstallCodecs(); }

    // The block archive copied into the scratch folder as "Block1.7zip".
    std::string BlockArchive() {
        // A copy in the scratch folder, so workers that delete a downloaded archive never touch
        // the fixture itself.
        const std::string archive = scratch_.text() + "Block1.7zip";
        EXPECT_TRUE(CopyFileA(ArchivePath("block.7z").c_str(), archive.c_str(), FALSE));
        return archive;
    }
    MediaExtraction Extraction(const std::string& archive) {
        MediaExtraction extraction;
        extraction.archive = archive;
        extraction.password = kBlockPassword;
        extraction.data_folder = scratch_.text() + "data\\";
        extraction.downloaded = true;
        extraction.placements = {{"Block1", "CB28C751\\userManual.css", "docs\\"},
                                 {"Block1", "CB28C751\\userManual.css", "help"}};
        return extraction;
    }
    MediaOperationEnd Extract(const MediaExtraction& extraction) {
        TExtractMedia worker(progress_, extraction, "% complete");
        RunWorker(progress_, worker);
        return worker.End();
    }

    // Every test extracts or copies below this folder; the ProgressState is shared by all workers
    // the test runs.
    TScratchFolder scratch_{"media-workers"};
    ProgressState progress_;
};

TEST_F(MediaWorkers, ExtractionPlacesTheListedFilesAndMovesTheRestBelowTheDataFolder) {
    // A folder of the temporary folder named like the block is another program's: untouched.
    const fs::path foreign = fs::path(TempFolder()) / "Block1";
    fs::create_directories(foreign);
    WriteWholeFile(foreign / "keep.txt", "not the setup's\r\n");
    const int private_before = PrivateFolders();

    const std::string archive = BlockArchive();
    const MediaOperationEnd end = Extract(Extraction(archive));
    ASSERT_TRUE(end.ok()) << end.failure;

    const std::map<std::string, std::string> expected = {
        {"Block1\\", ""},
        {"Block1\\CB28C751\\", ""},
        {"Block1\\readme.txt", "Readme of the block.\r\n"},
        {"Block1\\sub\\", ""},
        {"Block1\\sub\\deep.txt", "Deep in the block.\r\n"},
        {"docs\\", ""},
        {"docs\\userManual.css", kCss},  // moved there
        {"help\\", ""},
        {"help\\userManual.css", kCss},  // copied from docs
    };
    EXPECT_EQ(FolderContents(scratch_.path() / "data"), expected);
    EXPECT_FALSE(fs::exists(archive));  // a downloaded archive is deleted
    EXPECT_EQ(PrivateFolders(), private_before);
    EXPECT_EQ(ReadWholeFile(foreign / "keep.txt"), "not the setup's\r\n");
    // Progress reaches exactly 100 at the end of a successful extraction.
    EXPECT_EQ(progress_.ReadProgress().position, 100);
    fs::remove_all(foreign);
}

// With downloaded false, the archive stays. A read-only file already at a target is replaced by
// the archive's content.
TEST_F(MediaWorkers, ALocalCopyIsKeptAndAnExistingTargetReplaced) {
    const std::string archive = BlockArchive();
    MediaExtraction extraction = Extraction(archive);
    extraction.downloaded = false;
    WriteWholeFile(scratch_.path() / "data" / "docs" / "userManual.css", "old");
    SetFileAttributesA((scratch_.text() + "data\\docs\\userManual.css").c_str(),
                       FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(Extract(extraction).ok());
    EXPECT_TRUE(fs::exists(archive));
    EXPECT_EQ(ReadWholeFile(scratch_.path() / "data" / "docs" / "userManual.css"), kCss);
}

TEST_F(MediaWorkers, FailuresLeaveNoPrivateFolderAndNothingPlaced) {
    struct Case {
        const char* name;
        std::string archive;
        const char* password;
        const char* failure;  // empty: any text
    };
    // An empty archive means a fresh copy of block.7z, and an empty failure accepts any text. The
    // last case is picked out by its name below.
    const Case cases[] = {
        {"wrong password", "", "wrong",
         "The archive cannot be opened: unsupported archive or incorrect password"},
        {"damaged archive", ArchivePath("damaged-data.7z"), "", ""},
        {"missing archive", "C:\\nowhere\\Block1.7zip", "", "The archive file was not found"},
        {"a listed file missing from the archive", "", kBlockPassword, ""},
    };
    const int private_before = PrivateFolders();
    for (const Case& c : cases) {
        MediaExtraction extraction = Extraction(c.archive.empty() ? BlockArchive() : c.archive);
        extraction.password = c.password;
        extraction.downloaded = false;
        if (std::string(c.name).rfind("a listed", 0) == 0) {
            // Adds a third triple naming a file block.7z lacks, so the extraction fails after
            // opening the archive.
            extraction.placements.push_back({"Block1", "missing.txt", "docs\\"});
        }
        const MediaOperationEnd end = Extract(extraction);
        EXPECT_EQ(end.end, MediaOperationEnd::End::kFailure) << c.name;
        if (*c.failure != '\0') {
            EXPECT_EQ(end.failure, c.failure) << c.name;
        }
        EXPECT_EQ(PrivateFolders(), private_before) << c.name;
        // Clears the data folder between cases so one case's partial output cannot affect the
        // next.
        fs::remove_all(scratch_.path() / "data");
    }
}

TEST_F(MediaWorkers, OfflineCopyKeepsTheSourcesUnlessMovingIsAllowed) {
    for (const bool move_allowed : {false, true}) {
        TScratchFolder source("offline-source");
        WriteWholeFile(source.path() / "offline" / "a.txt", "a");
        WriteWholeFile(source.path() / "offline" / "sub" / "b.txt", "b");
        WriteWholeFile(source.path() / "mergemod" / "m.msm", "m");
        TScratchFolder data("offline-data");
        // An existing target is kept, so a.txt is not copied and its source survives even when
        // moving is allowed.
        WriteWholeFile(data.path() / "offline" / "a.txt", "already there");
        OfflineCopy copy{source.text(), data.text(), move_allowed, "Copying: "};
        TCopyMedia worker(progress_, copy, "% complete");
        RunWorker(progress_, worker);
        ASSERT_TRUE(worker.End().ok()) << worker.End().failure;
        // The offline folder keeps its structure, while mergemod files land directly in the data
        // folder's root.
        const std::map<std::string, std::string> expected = {
            {"offline\\", ""},
            {"offline\\a.txt", "already there"},  // an existing target stays
            {"offline\\sub\\", ""},
            {"offline\\sub\\b.txt", "b"},
            {"m.msm", "m"},
        };
        EXPECT_EQ(FolderContents(data.path()), expected) << move_allowed;
        // Copied sources remain only when moving is not allowed.
        EXPECT_EQ(fs::exists(source.path() / "offline" / "sub" / "b.txt"), !move_allowed);
        EXPECT_EQ(fs::exists(source.path() / "mergemod" / "m.msm"), !move_allowed);
        EXPECT_TRUE(fs::exists(source.path() / "offline" / "a.txt"));  // not copied: kept
    }
}

// A setup whose package carries its files has no offline media: nothing to copy, success.
TEST_F(MediaWorkers, OfflineCopyWithoutOfflineMediaCopiesNothing) {
    TScratchFolder source("offline-none");
    TScratchFolder data("offline-none-data");
    // The source has neither an offline nor a mergemod folder.
    TCopyMedia worker(progress_, OfflineCopy{source.text(), data.text(), false, "Copying: "},
                      "% complete");
    RunWorker(progress_, worker);
    EXPECT_TRUE(worker.End().ok());
    EXPECT_TRUE(FolderContents(data.path()).empty());
}

// The relocation of cached media: files moved one by one, read-only targets replaced, emptied
// folders removed; a file that cannot be moved stops the move and its folder stays.
TEST_F(MediaWorkers, MovingAFolderReplacesTargetsAndRemovesOnlyEmptiedFolders) {
    TScratchFolder from("move-from");
    TScratchFolder to("move-to");
    WriteWholeFile(from.path() / "BLOCK1" / "a.txt", "new a");
    WriteWholeFile(from.path() / "BLOCK1" / "sub" / "b.txt", "b");
    WriteWholeFile(to.path() / "BLOCK1" / "a.txt", "old a");
    SetFileAttributesA((to.text() + "BLOCK1\\a.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    // Read-only targets are replaced. A null third argument means the caller does not ask which
    // file failed.
    ASSERT_TRUE(MoveFilesBelow(from.text() + "BLOCK1\\", to.text() + "BLOCK1\\", nullptr));
    EXPECT_EQ(FolderContents(to.path()),
              (std::map<std::string, std::string>{{"BLOCK1\\", ""},
                                                  {"BLOCK1\\a.txt", "new a"},
                                                  {"BLOCK1\\sub\\", ""},
                                                  {"BLOCK1\\sub\\b.txt", "b"}}));
    // The source folder, emptied by the move, is removed.
    EXPECT_FALSE(fs::exists(from.path() / "BLOCK1"));

    WriteWholeFile(from.path() / "OFFLINE" / "busy.txt", "busy");
    const std::string busy = from.text() + "OFFLINE\\busy.txt";
    // Opened without FILE_SHARE_DELETE, so Windows refuses to move or delete this file while the
    // handle is open.
    HANDLE open = CreateFileA(busy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(open, INVALID_HANDLE_VALUE);
    std::string failed;
    EXPECT_FALSE(MoveFilesBelow(from.text() + "OFFLINE\\", to.text() + "OFFLINE\\", &failed));
    CloseHandle(open);
    // The full path of the file that stopped the move is reported, and the file stays in place.
    EXPECT_EQ(failed, busy);
    EXPECT_TRUE(fs::exists(busy));
}

TEST_F(MediaWorkers, ExtractArchiveKeepsOrDiscardsFoldersAndOverwritesOnRequest) {
    struct Case {
        bool keep_folders;
        bool overwrite;
        const char* deep_file;   // where deep.txt lands
        const char* readme;      // readme.txt afterwards
    };
    const Case cases[] = {{true, true, "Block1\\sub\\deep.txt", "Readme of the block.\r\n"},
                          {false, false, "deep.txt", "old readme"}};
    for (const Case& c : cases) {
        TScratchFolder target("direct-extract");
        // Where readme.txt ends up depends on keep_folders, so the old copy is written at that
        // same path.
        const std::string readme_path = c.keep_folders ? "Block1\\readme.txt" : "readme.txt";
        WriteWholeFile(target.path() / "out" / readme_path, "old readme");
        ArchiveExtraction request;
        request.archive = ArchivePath("block.7z");
        request.target = target.text() + "out";
        request.password = kBlockPassword;
        request.keep_folders = c.keep_folders;
        request.overwrite = c.overwrite;
        WindowsRunnerPlatform platform(progress_);
        WorkerProgress last;
        const std::string failure = platform.ExtractArchive(
            progress_, request, {}, [&last](const WorkerProgress& report) { last = report; });
        EXPECT_EQ(failure, "") << c.keep_folders;
        EXPECT_TRUE(fs::exists(target.path() / "out" / c.deep_file)) << c.keep_folders;
        EXPECT_EQ(ReadWholeFile(target.path() / "out" / readme_path), c.readme)
            << c.keep_folders;
        EXPECT_EQ(last.percentage, 100);
        // The final status text ends its count with ", 100% complete".
        EXPECT_NE(last.status.find(", 100% complete"), std::string::npos) << last.status;
    }
    ArchiveExtraction wrong;
    wrong.archive = ArchivePath("block.7z");
    wrong.target = TempFolder() + "direct-extract-wrong";
    wrong.password = "wrong";
    WindowsRunnerPlatform platform(progress_);
    EXPECT_EQ(platform.ExtractArchive(progress_, wrong, {}, [](const WorkerProgress&) {}),
              "The archive cannot be opened: unsupported archive or incorrect password");
    // Removes the target in case the failed extraction created it.
    RemoveDirectoryA(wrong.target.c_str());
}

}  // namespace
