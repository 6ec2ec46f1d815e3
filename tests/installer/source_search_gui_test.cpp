// The search for missing setup sources under Xvfb: the original setup of an installed product,
// started from a folder without its media and not silent, shows the folder browser with the
// engine's prompt; the test photographs it and cancels, and the setup records "CANCEL" and the
// engine's text in LASTERROR.
#include <windows.h>
// After <windows.h>, which it needs.
#include <msi.h>

#include <gtest/gtest.h>

#include <string>

#include "screenshot.h"
#include "setup_fixture.h"
#include "startup_watch.h"

namespace {

using setuptest::FolderOf;
using setuptest::Listing;
using setuptest::MakeSetup;
using setuptest::NewFolder;
using setuptest::ReadRecord;
using setuptest::RecordStatement;
using setuptest::SetupRecipe;

// The product and revision codes go into the setup's listing. The prompt is the exact text the
// test waits for among the browser's child windows.
constexpr char kProduct[] = "{5C3B1A29-8E7D-4F6C-9B5A-4D3C2B1A0F9E}";
constexpr char kRevision[] = "{CA5E1A29-8E7D-4F6C-9B5A-4D3C2B1A0F9E}";
constexpr char kPrompt[] = "Please locate your original setup sources to continue operation";
const std::string kPackage = std::string(QOR_SESSION_PACKAGES) + "cache_probe.msi";

// Carries the wanted text into the EnumChildWindows callback and reports whether any child matched
// it exactly.
struct FoundText {
    std::string wanted;
    bool found = false;
};

// Always returns TRUE, so enumeration visits every child window even after a match. Texts are
// compared up to 255 characters.
BOOL CALLBACK FindText(HWND child, LPARAM context) {
    auto* found = reinterpret_cast<FoundText*>(context);
    char text[256] = {};
    GetWindowTextA(child, text, sizeof text);
    if (found->wanted == text) found->found = true;
    return TRUE;
}

TEST(SourceSearch, TheFolderBrowserAsksForTheSourcesAndCancelEndsTheStatement) {
    MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    // Installs the product directly without UI, so the setup finds it installed (MAINTENANCE=TRUE)
    // while its media are not beside it.
    ASSERT_EQ(MsiInstallProductA(kPackage.c_str(), ""), 0u);

    const std::string record = NewFolder("search-out") + "record.txt";
    SetupRecipe recipe = Listing(std::string("@product-code ") + kProduct + "\n@revision-code " +
                                 kRevision + "\n@title Qor Cache Probe\n" +
                                 "Apply Changes | Progress | RESULT | TRUE | FALSE\n" +
                                 RecordStatement(record));
    recipe.package_file = kPackage;
    const std::string program = MakeSetup("search", recipe);

    setuptest::StartedSetup setup;
    ASSERT_TRUE(setup.Start(program, "", FolderOf(record) + "temp\\"));
    HWND browser = nullptr;
    // Polls up to 1000 times at 20 ms, about 20 seconds, for a visible dialog-class window of the
    // setup process. It stops early if the process has exited.
    for (int attempt = 0; attempt < 1000 && !browser; ++attempt) {
        HWND candidate = setuptest::FindProcessWindow(setup.ProcessId(), "#32770");
        if (candidate && IsWindowVisible(candidate)) browser = candidate;
        if (!browser && WaitForSingleObject(setup.Process(), 0) == WAIT_OBJECT_0) break;
        if (!browser) Sleep(20);
    }
    ASSERT_NE(browser, nullptr) << "no folder browser";
    FoundText prompt{kPrompt};
    // The prompt may appear after the window does, so its child texts are searched up to 100
    // times.
    for (int attempt = 0; attempt < 100 && !prompt.found; ++attempt) {
        EnumChildWindows(browser, &FindText, reinterpret_cast<LPARAM>(&prompt));
        if (!prompt.found) Sleep(20);
    }
    EXPECT_TRUE(prompt.found) << "the prompt is not in the browser";
    Sleep(300);
    EXPECT_TRUE(qortest::SaveScreenshot("source_search_browser"));
    // Cancelling the browser ends the statement. The setup still exits with 0 and records CANCEL
    // and the engine's text.
    SendMessageA(browser, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(setup.Finish(), 0);

    auto values = ReadRecord(record);
    EXPECT_EQ(values["MAINTENANCE"], "TRUE");
    EXPECT_EQ(values["RESULT"], "CANCEL");
    EXPECT_EQ(values["LASTERROR"],
              "Original setup sources required to complete operation, sources not found");
    // Removes the product, so later runs start with it absent.
    MsiConfigureProductA(kProduct, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT);
    EXPECT_EQ(MsiQueryProductStateA(kProduct), INSTALLSTATE_UNKNOWN);
}

}  // namespace
