// The HTML viewer over real windows and the real file system: a page in a dialogs folder whose
// path has a blank, links clicked with the mouse messages a user's click sends (a program beside
// the page started with its parameters; sounds and web links through recorders, since Wine has
// no audio and its shell would start the host's browser), a local page opened in the viewer, and
// a meta refresh that loads the next page when the page timer elapses. (The gallery's pictures
// page photographs a page in the viewer.)

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "bmp_files.h"
#include "control_window_html.h"
#include "dialog_files_windows.h"
#include "dialog_screen_windows.h"
#include "dialog_text.h"
#include "file_system.h"
#include "window_controls.h"

namespace dialogtest {
namespace {

using K = ControlKind;
using Clock = std::chrono::steady_clock;

void Pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Runs window messages until `done` or the time-out; false on the time-out.
template <typename Done>
bool PumpUntil(Done done, std::chrono::milliseconds timeout) {
    const Clock::time_point end = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        Pump();
    }
    return true;
}

// The probe program, built beside this test.
std::string LinkProbe() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string self = path;
    return self.substr(0, self.find_last_of('\\') + 1) + "html_link_probe.exe";
}

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class HtmlWindowsTest : public testing::Test {
  protected:
    HtmlWindowsTest() {
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        folder = std::string(temp) + "qor html pages " + std::to_string(GetCurrentProcessId());
        CreateFolderTree(folder);
        bench = std::make_unique<DialogBench>(WindowControls(false), &files, folder);
        screen.play_sound = [this](LPCSTR path, UINT flags) {
            sounds.push_back(std::string(path) + " " + std::to_string(flags));
            return TRUE;
        };
        screen.shell_execute = [this](HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                                      LPCSTR directory, INT show) {
            opened.push_back(std::string(verb == nullptr ? "(no verb)" : verb) + " " + file + " " +
                             (parameters == nullptr ? "-" : parameters) + " " +
                             (directory == nullptr ? "-" : directory) + " " + std::to_string(show));
            return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
        };
        bench->runtime = std::make_unique<DialogRuntime>(DialogServices{
            bench->store, bench->translations, bench->progress, bench->components, bench->session,
            bench->platform, files, *bench->factory, screen, WindowsDialogTextConversion()});
        bench->runtime->InitDialogs(folder);
    }
    ~HtmlWindowsTest() override {
        bench.reset();
        RemoveFolderTree(folder, 1);
    }

    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder + "\\" + name, std::ios::binary) << bytes;
    }

    // The dialog with a viewer of the support file (index.htm) filling most of it, prepared.
    DialogControl& Prepare() {
        TPoolTemplate& dialog = bench->Build(
            "1", "Html.dfm",
            {{K::kHTMLViewer,
              "htmlLite1",
              {{"Tag", "1"}, {"Left", "8"}, {"Top", "8"}, {"Width", "384"}, {"Height", "284"}}}},
            {}, "Pages");
        dialog.Form().SetPropertyText("ClientWidth", "400");
        dialog.Form().SetPropertyText("ClientHeight", "300");
        bench->runtime->PrepareDialog("1");
        page = &dialog;
        return bench->Control(dialog, "htmlLite1");
    }

    // Moves the mouse over the link and clicks it, as the mouse's messages say.
    void ClickLink(const DialogControl& viewer, const std::string& href) {
        HWND window = WindowOf(viewer);
        const std::optional<POINT> point = HtmlLinkPoint(window, href);
        ASSERT_TRUE(point) << href;
        const LPARAM at = MAKELPARAM(point->x, point->y);
        SendMessageA(window, WM_MOUSEMOVE, 0, at);
        SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(window, WM_LBUTTONUP, 0, at);
    }

    std::string folder;
    WindowsDialogFiles files;
    WindowsDialogScreen screen{DialogScreenEvents{}, TrayOptions{}};
    std::vector<std::string> sounds;
    std::vector<std::string> opened;
    std::unique_ptr<DialogBench> bench;
    TPoolTemplate* page = nullptr;
};

TEST_F(HtmlWindowsTest, LinksStartTheProgramPlayOpenAndLeadToLocalPages) {
    ASSERT_TRUE(CopyFileA(LinkProbe().c_str(), (folder + "\\setup.exe").c_str(), FALSE));
    ASSERT_TRUE(
        CopyFileA(QOR_GALLERY_PICTURES_DIR "logo.png", (folder + "\\logo.png").c_str(), FALSE));
    Write(
        "index.htm",
        "<html><head><title>Welcome</title></head><body>"
        "<h1>Welcome to Setup</h1><p>This wizard installs <b>Example</b> on your computer. "
        "<i>Read</i> the notes first.</p>"
        "<h3>What you get</h3><ul><li>The program</li><li>Its <u>help</u>, and "
        "<font color=\"#C00000\">samples</font></li></ul>"
        "<p><img src=\"logo.png\" alt=\"Logo\"> <a href=\"setup.exe /s\">Run setup silently</a>"
        " | <a href=\"chime.wav\">Play the chime</a> | <a href=\"HTTP://example.com/\">Web site</a>"
        " | <a href=\"two.htm\">Page two</a></p></body></html>");
    Write("two.htm", "<title>Two</title><p>The second page.");
    DialogControl& viewer = Prepare();
    HWND window = WindowOf(viewer);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(viewer.DocumentFile(), folder + "\\index.htm");

    // The hand over a link, the arrow elsewhere.
    const std::optional<POINT> link = HtmlLinkPoint(window, "setup.exe /s");
    ASSERT_TRUE(link);
    SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(link->x, link->y));
    SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_HAND));
    SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));

    // The program beside the page gets "/s", its path quoted although it has a blank.
    const std::string record = folder + "\\setup.exe.args";
    ClickLink(viewer, "setup.exe /s");
    ASSERT_TRUE(
        PumpUntil([&] { return GetFileAttributesA(record.c_str()) != INVALID_FILE_ATTRIBUTES; },
                  std::chrono::seconds(10)));
    EXPECT_EQ(ReadAll(record), "\"" + folder + "\\setup.exe\" /s");

    ClickLink(viewer, "chime.wav");
    ClickLink(viewer, "HTTP://example.com/");
    EXPECT_EQ(sounds,
              std::vector<std::string>{folder + "\\chime.wav " + std::to_string(SND_ASYNC)});
    EXPECT_EQ(opened, std::vector<std::string>{"(no verb) HTTP://example.com/ - - " +
                                               std::to_string(SW_SHOWNORMAL)});

    // A local page no handler takes opens in the viewer.
    ClickLink(viewer, "two.htm");
    EXPECT_EQ(viewer.DocumentFile(), folder + "\\two.htm");
}

TEST_F(HtmlWindowsTest, MetaRefreshLoadsTheNextPageWhenThePageTimerElapses) {
    Write("index.htm",
          "<title>First</title><meta http-equiv=\"refresh\" content=\"1; url=next%2541.htm\">"
          "<p>Wait a second.");
    Write("nextA.htm", "<title>Next A</title><p>Here.");
    const Clock::time_point start = Clock::now();
    DialogControl& viewer = Prepare();
    const std::string next = folder + "\\nextA.htm";
    ASSERT_TRUE(PumpUntil([&] { return viewer.DocumentFile() == next; }, std::chrono::seconds(5)));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(950));
    EXPECT_EQ(WindowText(WindowOf(page->Form())), "Next A");
    EXPECT_FALSE(page->page_timer.enabled);
}

// A hostile page shown and drawn as far as it goes; a long page scrolls by the bar, the wheel and
// the keys, never beyond its ends.
TEST_F(HtmlWindowsTest, HostilePagesDrawAndLongPagesScroll) {
    Write("index.htm", "<p>short");
    Write("huge.bmp", BmpFile(60000, 60000, 24, false));
    DialogControl& viewer = Prepare();
    HWND window = WindowOf(viewer);
    std::string hostile;
    for (int i = 0; i < 5000; ++i) hostile += "<b><i><font size=+1><table><tr><td><ul><li>";
    hostile += "<img src=\"" + folder + "\\huge.bmp\" alt=\"Huge picture\"><a href=\"" +
               std::string(100000, 'x') + "\">" + std::string(5000, 'w') + "</a><pre>" +
               std::string(5000, '\t') + "<td";
    viewer.ShowDocumentText(hostile);
    SendMessageA(window, WM_PAINT, 0, 0);
    EXPECT_TRUE(IsWindow(window));

    std::string long_page;
    for (int i = 0; i < 300; ++i) long_page += "<p>Line " + std::to_string(i);
    viewer.ShowDocumentText(long_page);
    auto position = [&] {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        GetScrollInfo(window, SB_VERT, &info);
        return info;
    };
    EXPECT_EQ(position().nPos, 0);
    SendMessageA(window, WM_VSCROLL, SB_BOTTOM, 0);
    const SCROLLINFO bottom = position();
    EXPECT_GT(bottom.nPos, 0);
    EXPECT_EQ(bottom.nPos, bottom.nMax + 1 - static_cast<int>(bottom.nPage));
    SendMessageA(window, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(position().nPos, bottom.nPos);
    SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_LT(position().nPos, bottom.nPos);
    SendMessageA(window, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(position().nPos, 0);
    SendMessageA(window, WM_PAINT, 0, 0);
}

}  // namespace
}  // namespace dialogtest
