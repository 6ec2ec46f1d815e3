// The web download under Wine against the test HTTP server (scripts/with-http-server): both
// transports, the hostile answers (an error page, a body cut off or too long, a redirection
// loop, a wrong or missing length), resuming a partial file, the cache file of a fresh copy,
// a cancel and a silent failure.
#include <windows.h>

#include <wininet.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "file_system.h"
#include "http_transport.h"
#include "web_download.h"

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Answers the retry questions from a list, and counts them.
class ScriptedQuestions : public DownloadRetryQuestions {
  public:
    bool AskResume(bool& resume) override {
        ++resume_asked;
        resume = resume_choice;
        return again-- > 0;
    }
    bool AskProxy(ProxySettings& proxy) override {
        ++proxy_asked;
        proxy = proxy_choice;
        return again-- > 0;
    }
    int again = 0;  // how many questions are answered with a retry
    bool resume_choice = true;
    ProxySettings proxy_choice;
    int resume_asked = 0;
    int proxy_asked = 0;
};

class NoFiles : public TranslationFiles {
  public:
    FileStamp Stamp(const std::string&) const override { return {}; }
    FileRead Read(const std::string&, std::uint64_t) const override { return {}; }
};

const char kFailure[] = "Unable to download installation data from the web";

class WebDownloadTest : public testing::Test {
  protected:
    void SetUp() override {
        port_ = Environment("QOR_HTTP_PORT");
        served_ = Environment("QOR_HTTP_FOLDER_WIN");
        ASSERT_FALSE(port_.empty()) << "run under scripts/with-http-server";
        char temp[MAX_PATH] = {};
        GetTempPathA(sizeof temp, temp);
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_ = std::string(temp) + "qor-web-" + name + "\\";
        RemoveFolderTree(folder_, 3);
        target_ = folder_ + "media\\block.7zip";
        // A message-only window of the main thread, woken by the worker.
        wake_ = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                nullptr);
    }
    void TearDown() override {
        if (wake_) DestroyWindow(wake_);
        RemoveFolderTree(folder_, 3);
    }

    std::string Address(const std::string& kind, const std::string& name) const {
        return "http://127.0.0.1:" + port_ + "/" + kind + "/" + name;
    }
    // Serves `bytes` as /KIND/name.
    void Serve(const std::string& name, const std::string& bytes) const {
        WriteFile(served_ + "\\" + name, bytes);
    }
    // The server's request lines for one file ("GET /files/x.7zip bytes=7952-"), in order.
    std::vector<std::string> Requests(const std::string& name) const {
        std::vector<std::string> lines;
        HINTERNET session = InternetOpenA("test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        HINTERNET url = InternetOpenUrlA(session, ("http://127.0.0.1:" + port_ + "/log").c_str(),
                                         nullptr, 0, INTERNET_FLAG_RELOAD, 0);
        std::string text;
        char block[4096];
        DWORD read = 0;
        while (url && InternetReadFile(url, block, sizeof block, &read) && read > 0) {
            text.append(block, read);
        }
        if (url) InternetCloseHandle(url);
        InternetCloseHandle(session);
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (line.find("/" + name + " ") != std::string::npos) lines.push_back(line);
        }
        return lines;
    }

    MediaDownload Download(std::vector<std::string> addresses) const {
        MediaDownload download;
        download.addresses = std::move(addresses);
        download.target = target_;
        download.progress_prefix = "Downloading Web Media: block\r";
        download.owner = reinterpret_cast<std::uintptr_t>(wake_);
        return download;
    }

    std::string RunWithRetry(const MediaDownload& download) {
        return DownloadWithRetry(progress_, messages_, settings_, download, questions_);
    }

    std::string port_;
    std::string served_;
    std::string folder_;
    std::string target_;
    HWND wake_ = nullptr;
    ProgressState progress_;
    NoFiles files_;
    Translations messages_{files_};
    WebDownloadSettings settings_;
    ScriptedQuestions questions_;
};

TEST_F(WebDownloadTest, ARefusedFirstAddressMovesOnToTheSecond) {
    const std::string data = RandomBytes(100000, 1);
    Serve("good.7zip", data);
    for (const bool moniker : {false, true}) {
        SCOPED_TRACE(moniker ? "moniker" : "HTTP");
        settings_ = {};
        settings_.moniker_available = moniker;
        DeleteFileA(target_.c_str());
        EXPECT_EQ(RunWithRetry(Download({"http://127.0.0.1:1/refused.7zip", "  ",
                                         Address("files", "good.7zip")})),
                  "");
        EXPECT_EQ(ReadFile(target_), data);
        EXPECT_EQ(questions_.resume_asked + questions_.proxy_asked, 0);
        EXPECT_TRUE(settings_.moniker_available == moniker);
        if (!moniker) {
            EXPECT_EQ(progress_.ReadProgress().text,
                      "Downloading Web Media: block\r100,000 bytes received, 100% complete");
        }
    }
}

TEST_F(WebDownloadTest, HostileAnswersFailAndLeaveNoFileUnderTheArchiveName) {
    const std::string data = RandomBytes(100000, 2);
    Serve("data.7zip", data);
    const struct {
        const char* kind;
        const char* what;
    } cases[] = {
        {"missing", "an error page (404)"},
        {"short", "5,000 of 100,000 announced bytes"},
        {"huge", "10 GB announced, 100,000 sent"},
    };
    for (const bool moniker : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(moniker ? "moniker: " : "HTTP: ") + c.what);
            settings_ = {};
            settings_.moniker_available = moniker;
            progress_.SetSilent(true);
            DeleteFileA(target_.c_str());
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(RunWithRetry(Download({Address(c.kind, "data.7zip")})), kFailure);
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
            EXPECT_FALSE(Exists(target_));
            EXPECT_TRUE(settings_.moniker_available == moniker);
        }
    }
    EXPECT_EQ(questions_.resume_asked + questions_.proxy_asked, 0);  // silent
}

// Both clients read exactly the announced length; what the server sends after it is not part
// of the answer and never reaches the file.
TEST_F(WebDownloadTest, BytesAfterTheAnnouncedLengthAreNotPartOfTheFile) {
    const std::string data = RandomBytes(100000, 9);
    Serve("longer.7zip", data);
    for (const bool moniker : {false, true}) {
        SCOPED_TRACE(moniker ? "moniker" : "HTTP");
        settings_ = {};
        settings_.moniker_available = moniker;
        DeleteFileA(target_.c_str());
        EXPECT_EQ(RunWithRetry(Download({Address("long", "longer.7zip")})), "");
        EXPECT_EQ(ReadFile(target_), data);
    }
}

TEST_F(WebDownloadTest, ALengthThatIsNoNumberLeavesTheTotalUnknown) {
    const std::string data = RandomBytes(300000, 3);
    Serve("odd.7zip", data);
    settings_.moniker_available = false;
    EXPECT_EQ(RunWithRetry(Download({Address("badlength", "odd.7zip")})), "");
    EXPECT_EQ(ReadFile(target_), data);
    // Without a total the status has no percentage.
    EXPECT_EQ(progress_.ReadProgress().text,
              "Downloading Web Media: block\r300,000 bytes received");
}

TEST_F(WebDownloadTest, ResumeAsksForTheRangeBeforeTheLast2048Bytes) {
    const std::string data = RandomBytes(100000, 4);
    int number = 0;
    const struct {
        const char* kind;
        std::size_t partial;
        const char* range;  // what the GET asked for
    } cases[] = {
        {"files", 10000, "bytes=7952-"},
        {"files", 2048, "-"},
        {"norange", 10000, "bytes=7952-"},  // answered whole: written again from 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.partial));
        // A file of its own for each case, so that the server's log tells the cases apart.
        const std::string name = "resume" + std::to_string(++number) + ".7zip";
        Serve(name, data);
        settings_ = {};
        settings_.moniker_available = false;
        DeleteFileA(target_.c_str());
        CreateFolderTree(FolderOfPath(target_));
        // The partial file's last 2048 bytes are damaged: they must be fetched again.
        std::string partial = data.substr(0, c.partial);
        if (c.partial > 2048) partial.replace(c.partial - 2048, 2048, 2048, 'X');
        WriteFile(PartialFileName(target_), partial);
        EXPECT_EQ(RunWithRetry(Download({Address(c.kind, name)})), "");
        EXPECT_EQ(ReadFile(target_), data);
        EXPECT_FALSE(Exists(PartialFileName(target_)));
        const std::vector<std::string> requests = Requests(name);
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0], "HEAD /" + std::string(c.kind) + "/" + name + " -");
        EXPECT_EQ(requests[1], "GET /" + std::string(c.kind) + "/" + name + " " + c.range);
    }
}

TEST_F(WebDownloadTest, AFreshCopyStartsAgain) {
    const std::string data = RandomBytes(50000, 5);
    Serve("fresh.7zip", data);
    // HTTP: the partial file goes.
    settings_.moniker_available = false;
    settings_.resume = false;
    CreateFolderTree(FolderOfPath(target_));
    WriteFile(PartialFileName(target_), RandomBytes(20000, 6));
    EXPECT_EQ(RunWithRetry(Download({Address("files", "fresh.7zip")})), "");
    EXPECT_EQ(ReadFile(target_), data);
    EXPECT_EQ(Requests("fresh.7zip").back(), "GET /files/fresh.7zip -");
    // The moniker: the cache file of the last download is deleted first.
    settings_ = {};
    settings_.resume = false;
    settings_.cache_file = folder_ + "old-cache.bin";
    WriteFile(settings_.cache_file, "old");
    DeleteFileA(target_.c_str());
    EXPECT_EQ(RunWithRetry(Download({Address("files", "fresh.7zip")})), "");
    EXPECT_EQ(ReadFile(target_), data);
    EXPECT_FALSE(Exists(folder_ + "old-cache.bin"));
    EXPECT_NE(settings_.cache_file, folder_ + "old-cache.bin");  // the new cache file
    EXPECT_EQ(ReadFile(settings_.cache_file), data);
}

TEST_F(WebDownloadTest, ACancelEndsWithTheMessageAndNoQuestion) {
    Serve("slow.7zip", RandomBytes(200000, 7));
    for (const bool moniker : {false, true}) {
        SCOPED_TRACE(moniker ? "moniker" : "HTTP");
        settings_ = {};
        settings_.moniker_available = moniker;
        progress_.SetCancelRequested(true);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(DownloadMedia(progress_, messages_, settings_,
                                Download({Address("trickle", "slow.7zip")})),
                  DownloadEnd::kCancelled);
        EXPECT_EQ(RunWithRetry(Download({Address("trickle", "slow.7zip")})), kFailure);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_FALSE(Exists(target_));
        EXPECT_EQ(questions_.resume_asked + questions_.proxy_asked, 0);
        progress_.SetCancelRequested(false);
    }
}

TEST_F(WebDownloadTest, AFailureAsksAgainUntilTheUserDeclines) {
    const std::string data = RandomBytes(10000, 8);
    Serve("asked.7zip", data);
    // HTTP: the proxy question; Yes once, then No.
    settings_.moniker_available = false;
    questions_.again = 1;
    questions_.proxy_choice = {"127.0.0.1", "1", "user", "secret"};
    EXPECT_EQ(RunWithRetry(Download({Address("missing", "asked.7zip")})), kFailure);
    EXPECT_EQ(questions_.proxy_asked, 2);
    EXPECT_EQ(questions_.resume_asked, 0);
    EXPECT_EQ(settings_.proxy, questions_.proxy_choice);
    // The moniker: the resume question; the choice becomes the resume flag.
    settings_ = {};
    questions_ = {};
    questions_.again = 1;
    questions_.resume_choice = false;
    EXPECT_EQ(RunWithRetry(Download({Address("missing", "asked.7zip")})), kFailure);
    EXPECT_EQ(questions_.resume_asked, 2);
    EXPECT_FALSE(settings_.resume);
    // A missing moniker library: HTTP for the rest of the run.
    settings_ = {};
    MediaDownload download = Download({Address("files", "asked.7zip")});
    download.moniker_library = folder_ + "no-urlmon.dll";
    EXPECT_EQ(RunWithRetry(download), "");
    EXPECT_FALSE(settings_.moniker_available);
    EXPECT_EQ(ReadFile(target_), data);
}

// A redirection to itself ends the download within seconds. Last of the program: after the
// moniker's download has ended, Wine's URL moniker service goes on following the loop on a
// thread of its own until the process ends.
TEST_F(WebDownloadTest, ZRedirectionLoopFailsWithinSeconds) {
    Serve("loop.7zip", RandomBytes(1000, 10));
    progress_.SetSilent(true);
    for (const bool moniker : {false, true}) {
        SCOPED_TRACE(moniker ? "moniker" : "HTTP");
        settings_ = {};
        settings_.moniker_available = moniker;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(RunWithRetry(Download({Address("loop", "loop.7zip")})), kFailure);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        EXPECT_FALSE(Exists(target_));
    }
    // HTTP: the HEAD and the GET each follow 20 redirections.
    EXPECT_GE(Requests("loop.7zip").size(), 42u);
}

}  // namespace
