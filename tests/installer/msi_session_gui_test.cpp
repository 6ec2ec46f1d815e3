// The installer's error message in a session that is not silent, for real under Xvfb: the
// session's UI handler shows it in a box captioned with TITLE, and the button pressed is the
// installer's answer. The message comes from a fake installer call (Wine's msi.dll, at the UI
// level the session sets, sends no message for a refused package: it only fails with 1603). A
// second thread finds the box, reads its text, saves a screenshot and presses OK.
#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "fake_msi.h"
#include "file_system.h"
#include "msi_thread.h"
#include "screenshot.h"

namespace {

constexpr char kCaption[] = "Refused Probe Setup";
constexpr const char* kRefusedCode = "{7B2E4D6F-8C3A-4E9B-AD7F-3C5E7A9B1D24}";

struct SeenBox {
    bool found = false;
    std::string text;
    bool screenshot_saved = false;
};

// Finds a message box of this process with the caption; waits at most twenty seconds.
HWND WaitForBox() {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        HWND box = FindWindowA("#32770", kCaption);
        DWORD process = 0;
        if (box) GetWindowThreadProcessId(box, &process);
        if (box && process == GetCurrentProcessId()) return box;
        Sleep(20);
    }
    return nullptr;
}

std::string StaticText(HWND box) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        char text[1024] = {};
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // the message text of a message box
        if (text[0] != '\0') return text;
        Sleep(20);
    }
    return {};
}

TEST(InstallerErrorBox, ShowsTheRefusalCaptionedWithTheTitle) {
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string work =
        std::string(temp) + "qor_msi_session_gui_" + std::to_string(GetCurrentProcessId()) + "\\";
    ASSERT_TRUE(CreateFolderTree(work).ok);
    const std::string package = work + "setup.msi";

    FakeMsi fake;
    MsiBinding msi(fake);
    INSTALLUI_HANDLERA handler_function = nullptr;
    LPVOID handler_context = nullptr;
    fake.set_external_ui = [&](INSTALLUI_HANDLERA function, DWORD, LPVOID context) {
        if (function != nullptr) {
            handler_function = function;
            handler_context = context;
        }
        return INSTALLUI_HANDLERA{nullptr};
    };
    int answer = -1;
    fake.install_product = [&](LPCSTR, LPCSTR) {
        answer = handler_function(handler_context, INSTALLMESSAGE_ERROR | MB_OK,
                                  "The file C:\\Probe\\probe.txt is in use by another program.");
        return UINT{ERROR_INSTALL_FAILURE};
    };

    ProgressState progress;
    VariableStore store(progress);
    store.Declare("TITLE", kCaption, "test");
    InstallerPropertyTable table;
    InstallerProgress handler;
    MsiSessionInput input;
    input.package = package;
    input.product_code = kRefusedCode;
    input.data_folder = work + "data\\";
    input.variables = store.Export();

    SeenBox seen;
    std::thread driver([&] {
        HWND box = WaitForBox();
        if (!box) return;
        seen.found = true;
        seen.text = StaticText(box);
        RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Sleep(300);
        seen.screenshot_saved = qortest::SaveScreenshot("installer_error_box");
        SendMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    });
    const MsiSessionOutcome outcome =
        RunMsiSession(progress, input, {store, table, handler, msi}, nullptr);
    driver.join();
    RemoveFolderTree(work, 2);

    EXPECT_TRUE(seen.found);
    EXPECT_TRUE(seen.screenshot_saved);
    EXPECT_EQ(seen.text, "Error\r\rThe file C:\\Probe\\probe.txt is in use by another program.");
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(outcome.answer, -1);
    EXPECT_FALSE(outcome.error_text.empty());
}

}  // namespace
