// EnsureMedia through the real runner on compiled listings, over a media system in memory: the
// cache relocation, REMOVE, the completion marker, the offline copy, a web block's local copy,
// download and extraction with the retry question, and media folders or file lists that would
// leave the data folder.
#include "media_acquisition.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "runner_fixture.h"

namespace {

using runnertest::RunFixture;

// Revision code written into each listing's header. Both cache folders below end in it, and the
// completion marker is a file named after it inside the media folder.
constexpr char kRevision[] = "{0A1B2C3D-0000-4000-8000-00000000CAFE}";
// Given to the runner as exe_folder. The offline copy's source and the block's local archive are
// looked up relative to it.
constexpr char kSetupFolder[] = "C:\\Setup\\";
// What the folder function in MediaSteps returns for this revision: kUserCache when all_users is
// false, kMachineCache when it is true.
constexpr char kUserCache[] = "C:\\User\\{0A1B2C3D-0000-4000-8000-00000000CAFE}\\";
constexpr char kMachineCache[] = "C:\\Machine\\{0A1B2C3D-0000-4000-8000-00000000CAFE}\\";
// Queued as a Download answer: a non-empty return is failure text, and the run shows it verbatim
// as the message.
constexpr char kDownloadFailed[] = "Unable to download installation data from the web";
// Shown when an extraction ends without a successful retry, and also when a media folder or
// file-list target would leave the data folder.
constexpr char kExtractFailed[] = "Unable to extract installation data downloaded from the web";
// Shown for a failed or cancelled offline copy, whatever text the copy itself returned.
constexpr char kCopyFailed[] = "Unable to copy installation data to local folders";
// A failure with exactly this text is retried silently before the user is asked, as
// WhenTheRetryQuestionIsAsked counts.
constexpr char kWrongPassword[] =
    "The archive cannot be opened: unsupported archive or incorrect password";

// Files and folders by full path; every operation is recorded as one line in `calls`.
class MemoryMedia : public MediaSystem {
  public:
    // FileExists answers from this set. WriteEmptyFile adds to it and DeleteFile removes from it,
    // so a written marker is found by later statements.
    std::set<std::string> files;
    // A folder exists only if listed here. RemoveFolder erases it, and writing a marker adds the
    // marker's parent folder.
    std::set<std::string> folders;
    // Read with operator[], so an unlisted folder gains an empty entry and has no subfolders.
    std::map<std::string, std::vector<std::string>> sub_folders;
    // Only mutating and fetching operations are recorded. The lookups and Log leave no line, so
    // tests can compare whole sequences.
    std::vector<std::string> calls;
    std::deque<std::string> download_answers;  // none left: success
    std::deque<MediaOperationEnd> extraction_answers;  // none left: success
    std::vector<MediaExtraction> extractions;
    std::vector<OfflineCopy> copies;
    // The same answer is returned for every copy.
    MediaOperationEnd copy_answer{MediaOperationEnd::End::kSuccess, {}};
    std::deque<ExtractionRetry> retry_answers;  // none left: cancel
    // The settings.resume flag seen by each Download call, in call order.
    std::vector<bool> resume_at_download;

    bool FileExists(const std::string& path) override { return files.count(path) != 0; }
    bool FolderExists(const std::string& path) override { return folders.count(path) != 0; }
    std::vector<std::string> SubFolders(const std::string& folder) override {
        return sub_folders[folder];
    }
    bool MoveFolderFiles(const std::string& source, const std::string& target) override {
        calls.push_back("move " + source + " " + target);
        return true;
    }
    void EmptyFolder(const std::string& folder) override { calls.push_back("empty " + folder); }
    void RemoveFolder(const std::string& folder) override {
        calls.push_back("remove " + folder);
        folders.erase(folder);
    }
    bool WriteEmptyFile(const std::string& path) override {
        calls.push_back("marker " + path);
        files.insert(path);
        // Parent folder including its trailing backslash. For example, a marker at
        // C:\User\{rev}\OFFLINE\{rev} adds C:\User\{rev}\OFFLINE\, so the media folder counts as
        // existing afterwards.
        folders.insert(path.substr(0, path.rfind('\\') + 1));
        return true;
    }
    bool DeleteFile(const std::string& path) override {
        calls.push_back("delete " + path);
        // Reports whether the path was present, so deleting an unknown file returns false.
        return files.erase(path) != 0;
    }
    void Log(const std::string&) override {}
    std::string Download(const std::vector<std::string>& addresses, const std::string& archive,
                         const std::string& prefix, WebDownloadSettings& settings) override {
        // Produces lines like "download <archive> [<prefix>] <address> <address>", with the
        // addresses in the order received.
        std::string line = "download " + archive + " [" + prefix + "]";
        for (const std::string& address : addresses) line += " " + address;
        calls.push_back(line);
        resume_at_download.push_back(settings.resume);
        if (download_answers.empty()) return {};
        std::string answer = download_answers.front();
        download_answers.pop_front();
        return answer;
    }
    MediaOperationEnd ExtractMedia(const MediaExtraction& extraction) override {
        calls.push_back("extract " + extraction.archive);
        extractions.push_back(extraction);
        if (extraction_answers.empty()) return {MediaOperationEnd::End::kSuccess, {}};
        MediaOperationEnd answer = extraction_answers.front();
        extraction_answers.pop_front();
        return answer;
    }
    MediaOperationEnd CopyOfflineMedia(const OfflineCopy& copy) override {
        calls.push_back("copy " + copy.source + " " + copy.data_folder);
        copies.push_back(copy);
        return copy_answer;
    }
    ExtractionRetry AskExtractionRetry() override {
        calls.push_back("ask");
        if (retry_answers.empty()) return ExtractionRetry::kCancel;
        const ExtractionRetry answer = retry_answers.front();
        retry_answers.pop_front();
        return answer;
    }
};

// The recording steps with EnsureMedia of the media acquisition over the memory media.
class MediaSteps : public runnertest::RecordingSteps {
  public:
    // The folder function appends the revision and a backslash to a root chosen by all_users. For
    // example, (false, kRevision) gives kUserCache.
    explicit MediaSteps(MediaSystem& system)
        : media_(system, [](bool all_users, const std::string& revision) {
              return std::string(all_users ? "C:\\Machine\\" : "C:\\User\\") + revision + "\\";
          }) {}
    // Each statement's MediaFolder is passed straight to the acquisition, which therefore sees one
    // call per statement that names media.
    std::string EnsureMedia(RunContext& run, const Statement& statement) override {
        return media_.EnsureMedia(run, statement.MediaFolder);
    }

  private:
    MediaAcquisition media_;
};

// steps keeps a reference to media. Members are constructed in declaration order, so media must
// stay declared before steps.
struct MediaRun {
    MemoryMedia media;
    MediaSteps steps{media};
    RunFixture f;

    MediaRun() {
        f.session_steps = &steps;
        f.facts.exe_folder = kSetupFolder;
        // Starts with the per-user cache. The ALLUSERS test switches to the machine cache mid-run.
        f.facts.all_users = "FALSE";
        // As Bootstrap leaves a layout-2 setup: the cache folder is the data folder.
        f.session.data_folder = kUserCache;
        f.session.previous_data_folder = std::string(kSetupFolder) + "data\\";
    }
    // Runs the statements after the header lines of a layout-2 setup with block "Block1".
    void Run(const std::string& statements, const std::string& headers = {}) {
        ASSERT_TRUE(f.Run(std::string("@media-layout 2\n@revision-code ") + kRevision + "\n" +
                          "@file Block1 | CB28C751\\userManual.css | docs\\\n" +
                          "@file Block1 | CB28C751\\userManual.css | help\\\n" +
                          "@file Other | x.txt | other\\\n" + headers + statements));
    }
    // Texts of the messages the run showed, in order. Silent runs are expected to show none.
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const auto& message : f.platform.messages) texts.push_back(message.text);
        return texts;
    }
};

// Builds an Install Files statement that names a media folder. For example,
// InstallFrom("OFFLINE\\", 1) starts with "[header 51A0F001] [media OFFLINE\]", and distinct
// numbers keep two statements apart.
std::string InstallFrom(const std::string& media_folder, int header) {
    return "[header 51A0F00" + std::to_string(header) + "] [media " + media_folder +
           "] Install Files | *.* | a | C:\\App\\\n";
}

// The two addresses are joined by $NEWLINE$ and reach Download as two separate addresses in the
// same order.
constexpr char kBlock[] = "Web Media Block | Block1 | http://one/b.7zip$NEWLINE$http://two/b.7zip\n";

// Two statements need the same media, but the second finds the marker written after the first
// copy, so only one copy and one marker are recorded.
TEST(MediaAcquisition, OfflineMediaAreCopiedOnceAndMarkedComplete) {
    MediaRun run;
    run.media.folders.insert(std::string(kSetupFolder) + "data\\offline\\");
    run.Run(InstallFrom("OFFLINE\\", 1) + InstallFrom("OFFLINE\\", 2));
    EXPECT_EQ(run.media.calls,
              (std::vector<std::string>{
                  std::string("copy C:\\Setup\\data\\ ") + kUserCache,
                  std::string("marker ") + kUserCache + "OFFLINE\\" + kRevision}));
    ASSERT_EQ(run.media.copies.size(), 1u);
    EXPECT_FALSE(run.media.copies[0].move_allowed);  // the user's setup folder keeps its files
    EXPECT_EQ(run.f.session.data_folder, kUserCache);
    EXPECT_TRUE(run.Shown().empty());
}

TEST(MediaAcquisition, OfflineSourceIsTheSetupFolderWithoutAnOfflineDataFolder) {
    struct Case {
        const char* name;
        const char* sfx_path;
        bool move_allowed;
    };
    // With no offline data folder, the source is the setup folder. An empty sfx_path forbids
    // moving its files, while a self-extraction path allows it.
    const Case cases[] = {{"setup folder of the user", "", false},
                          {"self-extraction folder", "C:\\", true}};
    for (const Case& c : cases) {
        MediaRun run;
        run.f.facts.sfx_path = c.sfx_path;
        run.Run(InstallFrom("OFFLINE\\", 1));
        ASSERT_EQ(run.media.copies.size(), 1u) << c.name;
        EXPECT_EQ(run.media.copies[0].source, kSetupFolder) << c.name;
        EXPECT_EQ(run.media.copies[0].move_allowed, c.move_allowed) << c.name;
    }
}

// Both endings show kCopyFailed instead of the worker's "disk full". Only a failure ends with a
// RemoveFolder call; a cancellation does not.
TEST(MediaAcquisition, FailedOrCancelledOfflineCopyEndsTheRunWithItsMessage) {
    for (const auto end : {MediaOperationEnd::End::kFailure, MediaOperationEnd::End::kCancelled}) {
        MediaRun run;
        run.media.copy_answer = {end, "disk full"};
        run.Run(InstallFrom("OFFLINE\\", 1));
        EXPECT_EQ(run.Shown(), std::vector<std::string>{kCopyFailed});
        // The empty check guards back(), and rfind with position 0 tests whether the last call
        // starts with "remove".
        const bool removed = !run.media.calls.empty() && run.media.calls.back().rfind("remove", 0) == 0;
        EXPECT_EQ(removed, end == MediaOperationEnd::End::kFailure);
    }
}

// While REMOVE is TRUE, neither the offline nor the web media statement records any operation, not
// even a cache check.
TEST(MediaAcquisition, NothingIsFetchedWhileRemoveIsTrue) {
    MediaRun run;
    run.Run("Set Variable | REMOVE | TRUE\n" + std::string(kBlock) + InstallFrom("OFFLINE\\", 1) +
            InstallFrom("BLOCK1\\", 2));
    EXPECT_TRUE(run.media.calls.empty());
}

// A media folder that exists without its revision marker is treated as partial: it is emptied
// before the download starts again.
TEST(MediaAcquisition, FolderWithoutMarkerIsEmptiedAndAcquiredAgain) {
    MediaRun run;
    const std::string folder = std::string(kUserCache) + "BLOCK1\\";
    run.media.folders.insert(folder);
    run.Run(kBlock + InstallFrom("BLOCK1\\", 1));
    ASSERT_GE(run.media.calls.size(), 2u);
    EXPECT_EQ(run.media.calls[0], "empty " + folder);
    EXPECT_EQ(run.media.calls[1].rfind("download ", 0), 0u);
}

TEST(MediaAcquisition, WebBlockIsDownloadedExtractedAndMarked) {
    MediaRun run;
    run.Run(std::string(kBlock) + InstallFrom("BLOCK1\\", 1) + InstallFrom("BLOCK1\\", 2));
    // A downloaded archive goes into the data folder as the block name plus ".7zip".
    const std::string archive = std::string(kUserCache) + "Block1.7zip";
    // Progress prefixes use the media folder name without its backslash. No delete call appears,
    // so the marker follows extraction directly.
    EXPECT_EQ(run.media.calls,
              (std::vector<std::string>{
                  "download " + archive +
                      " [Downloading Web Media: BLOCK1\r] http://one/b.7zip http://two/b.7zip",
                  "extract " + archive,
                  std::string("marker ") + kUserCache + "BLOCK1\\" + kRevision}));
    ASSERT_EQ(run.media.extractions.size(), 1u);
    const MediaExtraction& extraction = run.media.extractions[0];
    EXPECT_TRUE(extraction.downloaded);
    EXPECT_EQ(extraction.data_folder, kUserCache);
    EXPECT_EQ(extraction.progress_prefix, "Extracting Web Media: BLOCK1\r");
    ASSERT_EQ(extraction.placements.size(), 2u);  // the block's triples only, in order
    EXPECT_EQ(extraction.placements[0].TargetFolder, "docs\\");
    EXPECT_EQ(extraction.placements[1].TargetFolder, "help\\");
}

// The archive beside the setup is extracted first, with downloaded false. Its failure ("#2") leads
// to the question; answering kDownload makes a fresh download into the cache, which succeeds
// because no failure is left queued.
TEST(MediaAcquisition, LocalCopyBesideTheSetupIsUsedUntilTheUserAsksForADownload) {
    MediaRun run;
    const std::string local = std::string(kSetupFolder) + "Block1.7zip";
    const std::string archive = std::string(kUserCache) + "Block1.7zip";
    run.media.files.insert(local);
    run.media.extraction_answers = {{MediaOperationEnd::End::kFailure, "#2"}};
    run.media.retry_answers = {ExtractionRetry::kDownload};
    run.Run(std::string(kBlock) + InstallFrom("BLOCK1\\", 1));
    ASSERT_EQ(run.media.extractions.size(), 2u);
    EXPECT_EQ(run.media.extractions[0].archive, local);
    EXPECT_FALSE(run.media.extractions[0].downloaded);
    EXPECT_EQ(run.media.extractions[1].archive, archive);
    EXPECT_TRUE(run.media.extractions[1].downloaded);
    EXPECT_TRUE(run.media.files.count(local));  // the local copy is kept
    ASSERT_EQ(run.media.resume_at_download.size(), 1u);
    // A download after the user's request starts over rather than resuming.
    EXPECT_FALSE(run.media.resume_at_download[0]);  // a fresh copy
    EXPECT_TRUE(run.Shown().empty());
}

// When a downloaded archive fails to extract and the user asks for a download, that archive is
// deleted first. The first download resumes and the second does not.
TEST(MediaAcquisition, DownloadAfterAFailedDownloadedExtractionDeletesTheArchive) {
    MediaRun run;
    const std::string archive = std::string(kUserCache) + "Block1.7zip";
    run.media.extraction_answers = {{MediaOperationEnd::End::kFailure, "#2"}};
    run.media.retry_answers = {ExtractionRetry::kDownload};
    run.Run(std::string(kBlock) + InstallFrom("BLOCK1\\", 1));
    const std::vector<std::string>& calls = run.media.calls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "delete " + archive), calls.end());
    EXPECT_EQ(run.media.resume_at_download, (std::vector<bool>{true, false}));
}

TEST(MediaAcquisition, WhenTheRetryQuestionIsAsked) {
    struct Case {
        const char* name;
        std::deque<MediaOperationEnd> answers;
        bool silent;
        int extractions;
        int questions;
    };
    // Twelve wrong-password answers are queued but only ten are consumed. The first nine failures
    // are retried without a question; on the tenth the question is asked, or the run ends if
    // silent. Any other failure or a cancellation asks at once.
    const MediaOperationEnd wrong{MediaOperationEnd::End::kFailure, kWrongPassword};
    const MediaOperationEnd damaged{MediaOperationEnd::End::kFailure, "#1"};
    const MediaOperationEnd cancelled{MediaOperationEnd::End::kCancelled, {}};
    const Case cases[] = {
        {"wrong password: nine silent retries, asked on the tenth",
         std::deque<MediaOperationEnd>(12, wrong), false, 10, 1},
        {"another failure: asked at once", {damaged, damaged}, false, 1, 1},
        {"cancelled: asked at once", {cancelled, cancelled}, false, 1, 1},
        {"silent: never asked", {damaged, damaged}, true, 1, 0},
        {"silent wrong password: ten tries", std::deque<MediaOperationEnd>(12, wrong), true, 10,
         0},
    };
    for (const Case& c : cases) {
        MediaRun run;
        // The silent fact is a "TRUE"/"FALSE" string, like all_users.
        run.f.facts.silent = c.silent ? "TRUE" : "FALSE";
        run.media.extraction_answers = c.answers;
        run.Run(std::string(kBlock) + InstallFrom("BLOCK1\\", 1));
        EXPECT_EQ(static_cast<int>(run.media.extractions.size()), c.extractions) << c.name;
        // With no retry answers queued, the question returns kCancel, so each non-silent case ends
        // with kExtractFailed.
        EXPECT_EQ(std::count(run.media.calls.begin(), run.media.calls.end(), "ask"), c.questions)
            << c.name;
        EXPECT_EQ(run.Shown(), c.silent ? std::vector<std::string>{}
                                        : std::vector<std::string>{kExtractFailed})
            << c.name;
    }
}

// kExtract repeats the extraction on the archive already present. Only one download call is
// recorded, and the second extraction's success leaves no message.
TEST(MediaAcquisition, ExtractAgainRepeatsWithoutADownload) {
    MediaRun run;
    run.media.extraction_answers = {{MediaOperationEnd::End::kFailure, "#1"}};
    run.media.retry_answers = {ExtractionRetry::kExtract};
    run.Run(std::string(kBlock) + InstallFrom("BLOCK1\\", 1));
    EXPECT_EQ(run.media.extractions.size(), 2u);
    EXPECT_EQ(std::count_if(run.media.calls.begin(), run.media.calls.end(),
                            [](const std::string& call) { return call.rfind("download", 0) == 0; }),
              1);
    EXPECT_TRUE(run.Shown().empty());
}

// A failed download stops before any extraction, and its text becomes the message.
TEST(MediaAcquisition, FailedDownloadEndsTheRunWithItsMessage) {
    MediaRun run;
    run.media.download_answers = {kDownloadFailed};
    run.Run(std::string(kBlock) + InstallFrom("BLOCK1\\", 1));
    EXPECT_TRUE(run.media.extractions.empty());
    EXPECT_EQ(run.Shown(), std::vector<std::string>{kDownloadFailed});
}

// Setting ALLUSERS moves each subfolder of the user cache to the same name below the machine
// cache, and the data folder follows.
TEST(MediaAcquisition, SwitchingAllUsersMovesTheCachedMediaFolders) {
    MediaRun run;
    run.media.sub_folders[kUserCache] = {"OFFLINE", "BLOCK1"};
    run.Run(InstallFrom("OFFLINE\\", 1) + "Set Variable | ALLUSERS | TRUE\n" +
            InstallFrom("OFFLINE\\", 2));
    const std::vector<std::string>& calls = run.media.calls;
    // Takes the calls from the first move up to index 4 exclusive. With the first statement's copy
    // and marker at indexes 0 and 1, that leaves just the two moves. std::min keeps the end within
    // a shorter list.
    const std::vector<std::string> moves(std::find_if(calls.begin(), calls.end(),
                                                      [](const std::string& call) {
                                                          return call.rfind("move", 0) == 0;
                                                      }),
                                         calls.begin() + std::min<std::size_t>(calls.size(), 4));
    // The expected order is BLOCK1 then OFFLINE, although SubFolders lists OFFLINE first.
    EXPECT_EQ(moves, (std::vector<std::string>{
                         std::string("move ") + kUserCache + "BLOCK1\\ " + kMachineCache +
                             "BLOCK1\\",
                         std::string("move ") + kUserCache + "OFFLINE\\ " + kMachineCache +
                             "OFFLINE\\"}));
    EXPECT_EQ(run.f.session.data_folder, kMachineCache);
}

// A media folder with "..", a drive or only "\", a file-list target with ".." or a drive, and a
// media folder with no Web Media Block all fail before any media operation and show
// kExtractFailed.
TEST(MediaAcquisition, NamesThatLeaveTheDataFolderFailWithoutTouchingAnything) {
    struct Case {
        const char* name;
        std::string statements;
        std::string headers;
    };
    const Case cases[] = {
        {"media folder with ..", std::string(kBlock) + InstallFrom("..\\x\\", 1), ""},
        {"media folder with a drive", std::string(kBlock) + InstallFrom("C:\\x\\", 1), ""},
        {"media folder \\", std::string(kBlock) + InstallFrom("\\", 1), ""},
        {"file-list target with ..", std::string(kBlock) + InstallFrom("BLOCK1\\", 1),
         "@file Block1 | a.txt | ..\\x\\\n"},
        {"file-list target with a drive", std::string(kBlock) + InstallFrom("BLOCK1\\", 1),
         "@file Block1 | a.txt | C:\\x\\\n"},
        {"no web media block", InstallFrom("BLOCK1\\", 1), ""},
    };
    for (const Case& c : cases) {
        MediaRun run;
        run.Run(c.statements, c.headers);
        EXPECT_TRUE(run.media.calls.empty()) << c.name;
        EXPECT_EQ(run.Shown(), std::vector<std::string>{kExtractFailed}) << c.name;
    }
}

}  // namespace
