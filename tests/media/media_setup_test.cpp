// Layout-2 setups for real under Wine. One whose web media block the test HTTP server serves:
// the first run downloads, extracts and places the block's files in the cache folder; the
// second finds the completion marker and fetches nothing (the server no longer has the
// archive). One with "offline" and "mergemod" folders beside it, which Install Files copies
// into the cache folder before it records, leaving the user's folder as it was.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "archive_fixtures.h"
#include "scrambled_password.h"
#include "setup_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr char kRevision[] = "{6D0E0000-0000-4000-8000-00000000B10C}";

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

using qortest::ScrambledPassword;

TEST(MediaSetup, ABlockIsDownloadedOnceAndItsFilesPlaced) {
    const std::string port = Environment("QOR_HTTP_PORT");
    const std::string served = Environment("QOR_HTTP_FOLDER_WIN") + "\\Block1.7zip";
    ASSERT_FALSE(port.empty()) << "run under with-http-server";
    ASSERT_TRUE(CopyFileA(qortest::ArchivePath("block.7z").c_str(), served.c_str(), FALSE));

    const std::string record = setuptest::NewFolder("media-setup-out") + "record.txt";
    const std::string listing = std::string("@title Media Probe\n@media-layout 2\n") +
                                "@revision-code " + kRevision + "\n" +
                                "@password Block1 | " + ScrambledPassword("Block pass") + "\n" +
                                "@file Block1 | CB28C751\\userManual.css | docs\\\n" +
                                "@file Block1 | CB28C751\\userManual.css | help\\\n" +
                                "Web Media Block | Block1 | http://127.0.0.1:" + port +
                                "/files/Block1.7zip\n" +
                                "[header 51A0F001] [media BLOCK1\\] Install Files | *.* | a | "
                                "C:\\App\\\n" +
                                "Set Variable | AFTER | ran\n" +
                                setuptest::RecordStatement(record);
    const std::string program = setuptest::MakeSetup("media-setup", setuptest::Listing(listing));
    const std::string temp = setuptest::FolderOf(program) + "temp\\";

    ASSERT_EQ(setuptest::RunSetup(program, "/s", temp), 0);
    auto values = setuptest::ReadRecord(record);
    ASSERT_EQ(values["AFTER"], "ran");
    const std::string data = values["DATADIR"];
    ASSERT_NE(data.find(kRevision), std::string::npos) << data;
    const fs::path cache(data);
    EXPECT_EQ(qortest::ReadWholeFile(cache / "docs" / "userManual.css"), "body { margin: 0 }\r\n");
    EXPECT_EQ(qortest::ReadWholeFile(cache / "help" / "userManual.css"), "body { margin: 0 }\r\n");
    EXPECT_EQ(qortest::ReadWholeFile(cache / "Block1" / "sub" / "deep.txt"),
              "Deep in the block.\r\n");
    EXPECT_TRUE(fs::exists(cache / "BLOCK1" / kRevision));  // the completion marker
    EXPECT_FALSE(fs::exists(cache / "Block1.7zip"));       // the download is deleted

    // The second run has nothing to fetch: the server's copy is gone.
    ASSERT_TRUE(DeleteFileA(served.c_str()));
    DeleteFileA(record.c_str());
    ASSERT_EQ(setuptest::RunSetup(program, "/s", temp), 0);
    values = setuptest::ReadRecord(record);
    EXPECT_EQ(values["AFTER"], "ran");
    EXPECT_TRUE(fs::exists(cache / "docs" / "userManual.css"));

    // Without the marker and without the archive the media cannot be acquired: a silent run
    // ends at the statement that needs them.
    fs::remove(cache / "BLOCK1" / kRevision);
    DeleteFileA(record.c_str());
    setuptest::RunSetup(program, "/s", temp);
    EXPECT_TRUE(setuptest::ReadRecord(record).empty());
    fs::remove_all(cache);
}

TEST(MediaSetup, OfflineMediaBesideTheSetupAreCopiedBeforeInstallFilesRecords) {
    const std::string revision = "{6D0E0000-0000-4000-8000-0000000FF11E}";
    const std::string record = setuptest::NewFolder("offline-setup-out") + "record.txt";
    const std::string listing = "@title Offline Probe\n@media-layout 2\n@revision-code " +
                                revision + "\n" +
                                "[header 51A0F001] [media OFFLINE\\] Install Files | *.* | a | "
                                "C:\\App\\\n" +
                                "Set Variable | AFTER | ran\n" + setuptest::RecordStatement(record);
    const std::string program =
        setuptest::MakeSetup("offline-setup", setuptest::Listing(listing));
    const fs::path folder(setuptest::FolderOf(program));
    const std::string temp = setuptest::FolderOf(program) + "temp\\";

    qortest::WriteWholeFile(folder / "offline" / "1" / "readme.txt", "offline readme\r\n");
    qortest::WriteWholeFile(folder / "mergemod" / "module.msm", "merge module");
    ASSERT_EQ(setuptest::RunSetup(program, "/s", temp), 0);
    auto values = setuptest::ReadRecord(record);
    ASSERT_EQ(values["AFTER"], "ran");
    const fs::path cache(values["DATADIR"]);
    ASSERT_NE(values["DATADIR"].find(revision), std::string::npos);
    EXPECT_EQ(qortest::ReadWholeFile(cache / "offline" / "1" / "readme.txt"), "offline readme\r\n");
    EXPECT_EQ(qortest::ReadWholeFile(cache / "module.msm"), "merge module");
    EXPECT_TRUE(fs::exists(cache / "OFFLINE" / revision));
    // The user's setup folder keeps its files.
    EXPECT_TRUE(fs::exists(folder / "offline" / "1" / "readme.txt"));
    EXPECT_TRUE(fs::exists(folder / "mergemod" / "module.msm"));
    fs::remove_all(cache);
}

}  // namespace
