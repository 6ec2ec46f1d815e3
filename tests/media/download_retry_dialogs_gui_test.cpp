// The two download retry dialogs and the extraction retry dialog under Xvfb, driven by the
// test from a second thread: found by caption, their texts and sizes read, a choice made or the
// edits typed, OK/Yes or Cancel/No pressed; a screenshot of each is saved.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "download_retry_dialogs.h"
#include "media_system_windows.h"
#include "qor_extract.h"
#include "qor_proxy.h"
#include "qor_proxy_ex.h"
#include "screenshot.h"

namespace {

// Captions by which WaitForDialog finds the dialogs; both download dialogs share kCaption.
constexpr char kCaption[] = "Retry Download?";
constexpr char kExtractionCaption[] = "Retry Extraction?";

// Returns at most 511 characters; the zeroed buffer makes a missing control read as "".
std::string Text(HWND dialog, int id) {
    char text[512] = {};
    GetWindowTextA(GetDlgItem(dialog, id), text, sizeof text);
    return text;
}

// Polls every 20 ms for up to 500 attempts, about 10 seconds. "#32770" is the standard dialog
// window class; the window must belong to the given thread and be visible, so steps never run
// against a dialog still being created or one from another thread.
HWND WaitForDialog(DWORD thread, const char* caption) {
    for (int attempt = 0; attempt < 500; ++attempt) {
        HWND window = FindWindowA("#32770", caption);
        if (window != nullptr && GetWindowThreadProcessId(window, nullptr) == thread &&
            IsWindowVisible(window)) {
            return window;
        }
        Sleep(20);
    }
    return nullptr;
}

// Used when no dialog appears: closing each top-level window of the showing thread lets its modal
// loop return, so show() finishes and the join does not hang.
BOOL CALLBACK PostClose(HWND window, LPARAM) {
    PostMessageA(window, WM_CLOSE, 0, 0);
    return TRUE;
}

// Runs `steps` on a second thread against the dialog that `show` shows on this thread.
template <typename Show>
auto WithDriver(const std::function<void(HWND)>& steps, Show show,
                const char* caption = kCaption) {
    // The dialog runs its modal loop on this thread, which handles the driver's cross-thread
    // messages; show() must therefore run here and not on the driver.
    const DWORD thread = GetCurrentThreadId();
    // The driver captures locals by reference, so it is joined before they go out of scope; the
    // result type is whatever show returns.
    std::thread driver([&] {
        HWND dialog = WaitForDialog(thread, caption);
        if (dialog == nullptr) {
            EnumThreadWindows(thread, PostClose, 0);
            return;
        }
        steps(dialog);
    });
    auto result = show();
    driver.join();
    return result;
}

// Repaints the dialog and all its controls at once, then waits 300 ms so the screen shows the
// repaint before capture; returns whether the screenshot was saved.
bool Screenshot(HWND dialog, const char* name) {
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(300);
    return qortest::SaveScreenshot(name);
}

// The window rectangle, so the size includes frame and caption, which is what kWidth and kHeight
// are compared with.
SIZE OuterSize(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// BM_CLICK makes the button act as if clicked, running the dialog's own handlers; SendMessageA
// returns only after the dialog's thread has handled it.
void Press(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Members are initialized in declaration order, so files_ exists before messages_ is built from it
// and messages_ before questions_; NoFiles gives an empty stamp and an empty read for every name.
class RetryDialogsTest : public testing::Test {
  protected:
    class NoFiles : public TranslationFiles {
      public:
        FileStamp Stamp(const std::string&) const override { return {}; }
        FileRead Read(const std::string&, std::uint64_t) const override { return {}; }
    };
    NoFiles files_;
    Translations messages_{files_};
    DownloadRetryDialogs questions_{messages_, nullptr};
};

TEST_F(RetryDialogsTest, ProxyExOffersResumeOrANewCopy) {
    std::string label1, label2, resume, new_copy, label4, ok, cancel;
    bool resume_checked = false, default_ok = false, shot = false;
    SIZE size{};
    // choice starts true so that false afterwards shows the dialog wrote the NewCopy choice back.
    bool choice = true;
    // Texts, check state, default button and size are all read before anything changes; then
    // NewCopy is chosen, captured and confirmed with OK.
    const bool again = WithDriver(
        [&](HWND dialog) {
            label1 = Text(dialog, TqorProxyEx::kLabel1);
            label2 = Text(dialog, TqorProxyEx::kLabel2);
            resume = Text(dialog, TqorProxyEx::kResume);
            new_copy = Text(dialog, TqorProxyEx::kNewCopy);
            label4 = Text(dialog, TqorProxyEx::kLabel4);
            ok = Text(dialog, TqorProxyEx::kBitBtn1);
            cancel = Text(dialog, TqorProxyEx::kBitBtn2);
            resume_checked = IsDlgButtonChecked(dialog, TqorProxyEx::kResume) == BST_CHECKED;
            // The low word of DM_GETDEFID's result is the default button's id.
            default_ok = LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0)) == TqorProxyEx::kBitBtn1;
            size = OuterSize(dialog);
            Press(dialog, TqorProxyEx::kNewCopy);
            shot = Screenshot(dialog, "retry_download_proxy_ex");
            Press(dialog, TqorProxyEx::kBitBtn1);
        },
        [&] { return questions_.AskResume(choice); });
    EXPECT_TRUE(again);
    EXPECT_FALSE(choice);  // NewCopy
    EXPECT_EQ(label1, "Downloading of installation data from the web has failed. Please make "
                      "sure you are connected to the Internet.");
    EXPECT_EQ(label2, "Would you like to:");
    EXPECT_EQ(resume, "Try to &resume the broken download?");
    EXPECT_EQ(new_copy, "Download a &new copy of the data instead?");
    EXPECT_EQ(label4, "If you choose Cancel, setup will exit. However, you will be able to resume "
                      "your download from where it left off when you re-run setup.");
    EXPECT_EQ(ok, "&OK");
    EXPECT_EQ(cancel, "&Cancel");
    EXPECT_TRUE(resume_checked);
    EXPECT_TRUE(default_ok);
    EXPECT_EQ(size.cx, TqorProxyEx::kWidth);
    EXPECT_EQ(size.cy, TqorProxyEx::kHeight);
    EXPECT_TRUE(shot);

    // Cancel (and the close box) declines; the resume flag stays.
    for (const bool close_box : {false, true}) {
        // kept starts false and Resume is pressed before declining, so a false afterwards shows a
        // declined dialog does not write the choice back.
        bool kept = false;
        EXPECT_FALSE(WithDriver(
            [&](HWND dialog) {
                Press(dialog, TqorProxyEx::kResume);
                if (close_box) {
                    // Posting WM_CLOSE acts as the close box would.
                    PostMessageA(dialog, WM_CLOSE, 0, 0);
                } else {
                    Press(dialog, TqorProxyEx::kBitBtn2);
                }
            },
            [&] { return questions_.AskResume(kept); }));
        EXPECT_FALSE(kept);
    }
}

TEST_F(RetryDialogsTest, ProxyTakesTheEditedSettingsOnYes) {
    ProxySettings proxy{"old.example", "8080", "", ""};
    std::string server_shown, label1, group, labels, label4, yes, no;
    bool password_hidden = false, shot = false;
    SIZE size{};
    const bool again = WithDriver(
        [&](HWND dialog) {
            // The server edit is read first, showing the dialog is filled from proxy's stored
            // server.
            server_shown = Text(dialog, TqorProxy::kServer);
            label1 = Text(dialog, TqorProxy::kLabel1);
            group = Text(dialog, TqorProxy::kGroupBox1);
            labels = Text(dialog, TqorProxy::kLabel2) + "|" + Text(dialog, TqorProxy::kLabel3) +
                     "|" + Text(dialog, TqorProxy::kLabel5) + "|" +
                     Text(dialog, TqorProxy::kLabel6);
            label4 = Text(dialog, TqorProxy::kLabel4);
            yes = Text(dialog, TqorProxy::kBitBtn1);
            no = Text(dialog, TqorProxy::kBitBtn2);
            // ES_PASSWORD in the edit's style means typed characters are masked.
            password_hidden =
                (GetWindowLongPtrA(GetDlgItem(dialog, TqorProxy::kPassword), GWL_STYLE) &
                 ES_PASSWORD) != 0;
            size = OuterSize(dialog);
            // Values are set straight on the edits and Yes pressed; all four should be copied back
            // into proxy.
            SetDlgItemTextA(dialog, TqorProxy::kServer, "proxy.local");
            SetDlgItemTextA(dialog, TqorProxy::kPort, "3128");
            SetDlgItemTextA(dialog, TqorProxy::kUser, "ann");
            SetDlgItemTextA(dialog, TqorProxy::kPassword, "s3cret");
            shot = Screenshot(dialog, "retry_download_proxy");
            Press(dialog, TqorProxy::kBitBtn1);
        },
        [&] { return questions_.AskProxy(proxy); });
    EXPECT_TRUE(again);
    EXPECT_EQ(proxy, (ProxySettings{"proxy.local", "3128", "ann", "s3cret"}));
    EXPECT_EQ(server_shown, "old.example");
    EXPECT_EQ(label1, "Downloading of installation data from the web has failed. Would you like "
                      "to try again?");
    EXPECT_EQ(group, " Proxy Information (optional) ");
    EXPECT_EQ(labels, "Proxy &Server:|Proxy &Port:|Proxy &User:|Proxy Pass&word:");
    EXPECT_EQ(label4, "If you choose No, setup will exit. However, you will be able to resume "
                      "your download from where it left off when you re-run setup.");
    EXPECT_EQ(yes, "&Yes");
    EXPECT_EQ(no, "&No");
    EXPECT_TRUE(password_hidden);
    EXPECT_EQ(size.cx, TqorProxy::kWidth);
    EXPECT_EQ(size.cy, TqorProxy::kHeight);
    EXPECT_TRUE(shot);

    // No and Esc decline and keep the settings.
    for (const int button : {TqorProxy::kBitBtn2, IDCANCEL}) {
        const ProxySettings before = proxy;
        EXPECT_FALSE(WithDriver(
            [&](HWND dialog) {
                // The server edit is changed before declining, so an unchanged proxy shows that No
                // and Esc discard edits.
                SetDlgItemTextA(dialog, TqorProxy::kServer, "changed");
                if (button == IDCANCEL) {
                    // Esc in a dialog produces WM_COMMAND with IDCANCEL, which this posts
                    // directly.
                    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                } else {
                    Press(dialog, button);
                }
            },
            [&] { return questions_.AskProxy(proxy); }));
        EXPECT_EQ(proxy, before);
    }
}

}  // namespace

// This dialog comes from WindowsMediaSystem and is found by its own caption, kExtractionCaption.
TEST_F(RetryDialogsTest, ExtractionRetryOffersAFreshCopyOrAnotherExtraction) {
    ProgressState progress;
    WindowsMediaSystem media(progress, messages_, [] { return std::uintptr_t{0}; });
    std::string label1, download, extract, label2, ok, cancel;
    bool download_checked = false, default_ok = false, shot = false;
    SIZE size{};
    // Download is checked by default, so pressing OK with no change returns kDownload.
    const ExtractionRetry first = WithDriver(
        [&](HWND dialog) {
            label1 = Text(dialog, TqorExtract::kLabel1);
            download = Text(dialog, TqorExtract::kDownload);
            extract = Text(dialog, TqorExtract::kExtract);
            label2 = Text(dialog, TqorExtract::kLabel2);
            ok = Text(dialog, TqorExtract::kBitBtn1);
            cancel = Text(dialog, TqorExtract::kBitBtn2);
            download_checked = IsDlgButtonChecked(dialog, TqorExtract::kDownload) == BST_CHECKED;
            default_ok = LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0)) == TqorExtract::kBitBtn1;
            size = OuterSize(dialog);
            shot = Screenshot(dialog, "retry_extraction");
            Press(dialog, TqorExtract::kBitBtn1);
        },
        [&] { return media.AskExtractionRetry(); }, kExtractionCaption);
    EXPECT_EQ(first, ExtractionRetry::kDownload);
    EXPECT_EQ(label1, "Extraction of installation data downloaded from the web has failed. What "
                      "would you like to do?");
    EXPECT_EQ(download, "&Download a fresh copy of the installation data.");
    EXPECT_EQ(extract, "Try to &extract the existing download data again.");
    EXPECT_EQ(label2, "If you choose Cancel, setup will exit. Your existing download data will "
                      "be preserved.");
    EXPECT_EQ(ok, "&OK");
    EXPECT_EQ(cancel, "&Cancel");
    EXPECT_TRUE(download_checked);
    EXPECT_TRUE(default_ok);
    EXPECT_EQ(size.cx, TqorExtract::kWidth);
    EXPECT_EQ(size.cy, TqorExtract::kHeight);
    EXPECT_TRUE(shot);

    EXPECT_EQ(WithDriver(
                  [&](HWND dialog) {
                      // Choosing Extract before OK gives kExtract.
                      Press(dialog, TqorExtract::kExtract);
                      Press(dialog, TqorExtract::kBitBtn1);
                  },
                  [&] { return media.AskExtractionRetry(); }, kExtractionCaption),
              ExtractionRetry::kExtract);
    // Cancel and the close box both give kCancel.
    for (const bool close_box : {false, true}) {
        EXPECT_EQ(WithDriver(
                      [&](HWND dialog) {
                          if (close_box) {
                              PostMessageA(dialog, WM_CLOSE, 0, 0);
                          } else {
                              Press(dialog, TqorExtract::kBitBtn2);
                          }
                      },
                      [&] { return media.AskExtractionRetry(); }, kExtractionCaption),
                  ExtractionRetry::kCancel);
    }
}
