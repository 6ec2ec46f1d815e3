// LoadDialog and the support files over the real file system under Windows: dialog files made
// by qordialog's library in a folder with a blank in its name, wide texts in the ANSI code page.

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>

#include "dialog_files_windows.h"
#include "dialog_fixture.h"
#include "dialog_text.h"
#include "file_system.h"

namespace dialogtest {
namespace {

// Each test gets a folder under the temp path, made unique by the process ID and holding a blank
// in its name, and a bench whose dialogs read through the real Windows file system.
class WindowsDialogFilesTest : public testing::Test {
  protected:
    WindowsDialogFilesTest() {
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        folder = std::string(temp) + "qor dialog files " + std::to_string(GetCurrentProcessId());
        CreateFolderTree(folder);
        bench = std::make_unique<DialogBench>(ModelControls(), &files, folder);
    }
    ~WindowsDialogFilesTest() override { RemoveFolderTree(folder, 1); }

    void Write(const std::string& name, const std::string& bytes) {
        // Binary mode writes the CRLF pairs as given.
        std::ofstream(folder + "\\" + name, std::ios::binary) << bytes;
    }

    std::string folder;
    WindowsDialogFiles files;
    std::unique_ptr<DialogBench> bench;
};

TEST_F(WindowsDialogFilesTest, LoadsFromDiskAndRestoresTheCurrentDirectory) {
    const qordialog::Compiled page = qordialog::CompileDialogText(R"(
object Page: TPoolTemplate
  Caption = wide('Gr'#252#223'e')
  object Readme: TMemo
    Tag = 1
  end
end)");
    ASSERT_TRUE(page.ok());
    Write("Page.dfm", page.bytes);
    Write("Page.dfm.qorf", "");
    Write("readme.txt", "line one\r\nline two\r\n");
    const std::string before = files.CurrentFolder();

    // The runtime is replaced before InitDialogs and LoadDialog so the Windows text conversion
    // turns the wide caption into the ANSI code page.
    bench->runtime = std::make_unique<DialogRuntime>(DialogServices{
        bench->store, bench->translations, bench->progress, bench->components, bench->session,
        bench->platform, files, *bench->factory, bench->screen, WindowsDialogTextConversion()});
    bench->runtime->InitDialogs(folder);
    bench->runtime->LoadDialog("0", folder + "\\Page.dfm");
    EXPECT_EQ(files.CurrentFolder(), before);
    TPoolTemplate& dialog = *bench->runtime->FindDialog("0");
    // The literal is split because a hex escape takes every following hex digit and 'e' is one, so
    // "\xDFe" would be a single escape.
    EXPECT_EQ(dialog.Form().Text(),
              "Gr\xFC\xDF"
              "e");
    bench->runtime->PrepareDialog("0");
    // Readme's Tag makes it show readme.txt: the CRLF lines become items, with no empty item from
    // the final break.
    EXPECT_EQ(bench->Control(dialog, "Readme").Items(),
              (std::vector<std::string>{"line one", "line two"}));
    EXPECT_EQ(bench->Control(dialog, "Readme").DocumentFile(), folder + "\\readme.txt");

    try {
        bench->runtime->LoadDialog("1", folder + "\\Missing.dfm");
        ADD_FAILURE() << "loaded a missing file";
    } catch (const DialogReadError& error) {
        EXPECT_NE(std::string(error.what()).find("Missing.dfm"), std::string::npos);
        // Error 2 is the Windows code for a file not found; the current folder must be restored
        // after the failure too.
        EXPECT_NE(std::string(error.what()).find("error 2"), std::string::npos) << error.what();
    }
    EXPECT_EQ(files.CurrentFolder(), before);
}

}  // namespace
}  // namespace dialogtest
