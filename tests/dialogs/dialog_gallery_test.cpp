// The gallery: one page per group of control kinds, written as text forms (gallery/*.dialog)
// with a PNG and a JPEG picture and the support files readme.rtf and license.txt, loaded from
// a real support folder, prepared, shown and photographed under the test's own Xvfb
// (gallery_<page>_<dpi>.png in the artefact folder; the pictures page again with the shell
// combo's list dropped down). The support folder holds the stand-in player as "flash.ocx".
// Every control must have its window, with its name on it, visible unless it lies on a hidden
// tab sheet.

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "control_window_name.h"
#include "dialog_files_windows.h"
#include "dialog_text.h"
#include "file_system.h"
#include "screenshot.h"
#include "window_controls.h"

namespace dialogtest {
namespace {

std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

int SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi;
}

bool OnHiddenSheet(const DialogControl& control) {
    for (const DialogControl* up = control.Parent(); up != nullptr; up = up->Parent()) {
        if (up->Is(ControlKind::kTabSheet) &&
            !(GetWindowLongPtrA(WindowOf(*up), GWL_STYLE) & WS_VISIBLE)) {
            return true;
        }
    }
    return false;
}

class GalleryTest : public testing::TestWithParam<const char*> {
  protected:
    GalleryTest() {
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        folder = std::string(temp) + "qor gallery " + std::to_string(GetCurrentProcessId());
        CreateFolderTree(folder);
        for (const char* support : {"readme.rtf", "license.txt"}) {
            Write(support, *ReadWholeFile(std::string(QOR_GALLERY_DIR) + support));
        }
        // The Flash frame plays a movie in the tests' stand-in player.
        Write("flash.ocx", *ReadWholeFile(QOR_TEST_PLAYER));
        Write("movie.swf", "FWS");
        // The HTML viewer shows the support folder's index.htm with the logo beside it.
        Write("index.htm",
              "<title>Gallery</title><h3>HTML viewer</h3><img src=\"logo.png\" width=\"40\" "
              "alt=\"Logo\"> A page with <b>bold</b>, <i>italic</i> and a <a href=\"x.htm\">link"
              "</a><ul><li>first item<li>second <font color=\"#C00000\">item</font></ul>");
        Write("logo.png", *ReadWholeFile(std::string(QOR_GALLERY_PICTURES_DIR) + "logo.png"));
        bench = std::make_unique<DialogBench>(WindowControls(), &files, folder);
        bench->runtime->InitDialogs(folder);
    }
    ~GalleryTest() override { RemoveFolderTree(folder, 1); }

    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder + "\\" + name, std::ios::binary) << bytes;
    }

    std::string folder;
    WindowsDialogFiles files;
    std::unique_ptr<DialogBench> bench;
};

TEST_P(GalleryTest, EveryKindHasItsWindowAndThePageIsPhotographed) {
    const std::string page = GetParam();
    const auto text = ReadWholeFile(std::string(QOR_GALLERY_DIR) + page + ".dialog");
    ASSERT_TRUE(text.has_value());
    const qordialog::Compiled compiled =
        qordialog::CompileDialogText(*text, [](const std::string& name) {
            return ReadWholeFile(std::string(QOR_GALLERY_PICTURES_DIR) + name);
        });
    ASSERT_TRUE(compiled.ok()) << compiled.errors.front();
    Write(page + ".dfm", compiled.bytes);
    Write(page + ".dfm.qorf", "");

    bench->Set("USER", "Ann");
    bench->Set("PROGRESS", "60");
    bench->Set("PROGRESSTEXT", "Copying files: 60 %");
    bench->Set("OPTIONAL", "Yellow");
    bench->Set("SETUPTYPE", "compact");
    bench->Set("TARGETDIR", "C:\\windows\\");
    bench->components.Define("Program", "The program itself", true);
    bench->components.Define("Program\\Help", "", false);
    bench->components.Define("Samples", "", true);

    bench->runtime->LoadDialog("1", folder + "\\" + page + ".dfm");
    bench->runtime->PrepareDialog("1");
    TPoolTemplate& dialog = *bench->runtime->FindDialog("1");
    dialog.Form().SetInteger("Visible", 1);
    PumpMessages(500);

    HWND window = FindWindowA(DialogWindows::kDialogClass, dialog.Form().Text().c_str());
    ASSERT_NE(window, nullptr);
    for (const std::unique_ptr<DialogControl>& control : dialog.Components()) {
        HWND made = WindowOf(*control);
        ASSERT_NE(made, nullptr) << control->Name();
        EXPECT_EQ(FindControlWindow(window, control->Name()), made) << control->Name();
        if (!OnHiddenSheet(*control) && !control->Is(ControlKind::kTabSheet)) {
            EXPECT_TRUE(GetWindowLongPtrA(made, GWL_STYLE) & WS_VISIBLE) << control->Name();
        }
        // Nothing of a control lies outside the dialog's client area.
        RECT inside{}, client{};
        GetWindowRect(made, &inside);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&inside), 2);
        GetClientRect(window, &client);
        EXPECT_TRUE(inside.right <= client.right + 1 && inside.bottom <= client.bottom + 1)
            << control->Name();
    }
    if (page == "texts") {
        // readme.rtf read as rich text from the support folder, license.txt as lines; both
        // read-only, since they name no variable.
        HWND readme = WindowOf(*dialog.FindComponent("RichEdit1"));
        EXPECT_EQ(WindowText(readme).substr(0, 15), "Read me first.\r");
        EXPECT_TRUE(GetWindowLongPtrA(readme, GWL_STYLE) & ES_READONLY);
        HWND license = WindowOf(*dialog.FindComponent("Memo1"));
        EXPECT_EQ(WindowText(license).substr(0, 17), "LICENCE AGREEMENT");
        EXPECT_TRUE(GetWindowLongPtrA(license, GWL_STYLE) & ES_READONLY);
    }
    EXPECT_TRUE(qortest::SaveScreenshot("gallery_" + page + "_" + std::to_string(SystemDpi())));
    if (page == "pictures") {
        EXPECT_EQ(dialog.FindComponent("HTMLViewer1")->DocumentFile(), folder + "\\index.htm");
        // The shell combo's list dropped down.
        HWND combo = WindowOf(*dialog.FindComponent("PTShellCombo1"));
        SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
        PumpMessages(200);
        EXPECT_TRUE(qortest::SaveScreenshot("gallery_pictures_combo_" + std::to_string(SystemDpi())));
        SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, GalleryTest,
                         testing::Values("texts", "buttons", "lists", "pictures"));

}  // namespace
}  // namespace dialogtest
