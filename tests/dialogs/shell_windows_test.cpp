// The shell folder pickers and the Flash frame over real windows and a real folder tree: what the
// tree, the list and the combo show after a preparation, the paths a user's choice writes, a
// linked picker following its variable; the Flash frame with the stand-in player (copied in as
// "flash.ocx"), without one, and with one that fails. Dialogs stay hidden (a shown dialog costs
// about 2 s to destroy under Xvfb); the gallery photographs the pickers and the player.

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "dialog_files_windows.h"
#include "file_system.h"
#include "window_controls.h"

namespace dialogtest {
namespace {

using K = ControlKind;

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// ---- What the windows show ---------------------------------------------------------------------

HTREEITEM TreeNext(HWND tree, HTREEITEM item, UINT relation) {
    return reinterpret_cast<HTREEITEM>(
        SendMessageA(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

std::string TreeText(HWND tree, HTREEITEM item) {
    char text[MAX_PATH] = {};
    TVITEMA data{};
    data.mask = TVIF_TEXT | TVIF_HANDLE;
    data.hItem = item;
    data.pszText = text;
    data.cchTextMax = sizeof text;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data));
    return text;
}

// The names from the top-level item down to the selected one, joined by "|".
std::string SelectedTreePath(HWND tree) {
    std::string path;
    for (HTREEITEM item = TreeNext(tree, nullptr, TVGN_CARET); item != nullptr;
         item = TreeNext(tree, item, TVGN_PARENT)) {
        path = TreeText(tree, item) + (path.empty() ? "" : "|") + path;
    }
    return path;
}

HTREEITEM TreeChild(HWND tree, HTREEITEM parent, const std::string& name) {
    for (HTREEITEM child = TreeNext(tree, parent, TVGN_CHILD); child != nullptr;
         child = TreeNext(tree, child, TVGN_NEXT)) {
        if (lstrcmpiA(TreeText(tree, child).c_str(), name.c_str()) == 0) return child;
    }
    return nullptr;
}

// A click with the mouse on the item's label (the button's release is waiting in the queue, as
// the tree view follows the mouse until it comes).
void ClickTreeItem(HWND tree, HTREEITEM item) {
    RECT label{};
    std::memcpy(&label, &item, sizeof item);  // TVM_GETITEMRECT takes the item in the rectangle
    SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label));
    const LPARAM point = MAKELPARAM((label.left + label.right) / 2, (label.top + label.bottom) / 2);
    PostMessageA(tree, WM_LBUTTONUP, 0, point);
    SendMessageA(tree, WM_LBUTTONDOWN, MK_LBUTTON, point);
    MSG left;
    while (PeekMessageA(&left, tree, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) {
    }
}

std::vector<std::string> ListTexts(HWND list, int column) {
    std::vector<std::string> texts;
    const LRESULT count = SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[MAX_PATH] = {};
        LVITEMA item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        texts.push_back(text);
    }
    return texts;
}

int ListSelection(HWND list) {
    return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

int ListIndex(HWND list, const std::string& name) {
    const std::vector<std::string> names = ListTexts(list, 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<int>(i);
    }
    return -1;
}

// A click on a list item selects it (the state change a click makes).
void ClickListItem(HWND list, int index) {
    LVITEMA state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&state));
}

// A double click with the mouse in the middle of the item's label.
void DoubleClickListItem(HWND list, int index) {
    RECT label{};
    label.left = LVIR_LABEL;
    SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&label));
    const LPARAM point = MAKELPARAM((label.left + label.right) / 2, (label.top + label.bottom) / 2);
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageA(list, WM_LBUTTONUP, 0, point);
    SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
    SendMessageA(list, WM_LBUTTONUP, 0, point);
}

std::vector<std::string> ComboTexts(HWND combo) {
    std::vector<std::string> texts;
    const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[MAX_PATH * 2] = {};
        if (SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) < static_cast<LRESULT>(sizeof text))
            SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        texts.push_back(text);
    }
    return texts;
}

std::string ComboSelection(HWND combo) {
    const LRESULT index = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    return index < 0 ? std::string("(none)") : ComboTexts(combo)[static_cast<std::size_t>(index)];
}

// The selected item's level below its drive root.
LRESULT ComboDepth(HWND combo) {
    return SendMessageA(combo, CB_GETITEMDATA, SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
}

// The combo's user picks an item as a click in its list does.
void ChooseComboItem(HWND combo, int index) {
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageA(GetParent(combo), WM_COMMAND,
                 MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(combo)), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
}

// ---- The fixture -------------------------------------------------------------------------------

// A dialogs folder "qor shell <pid>" in the temporary folder, which stands for a drive of its
// own: Program Files, Tools\Maker\App with two files in Tools, and an empty folder.
class ShellWindowsTest : public testing::Test {
  protected:
    ShellWindowsTest() {
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        root = std::string(temp) + "qor shell " + std::to_string(GetCurrentProcessId());
        for (const char* folder : {"\\Program Files", "\\Tools\\Maker\\App", "\\Empty"}) {
            CreateFolderTree(root + folder);
        }
        Write("Tools\\readme.txt", std::string(1500, 'x'));
        Write("Tools\\a.txt", "a");
        SetEnvironmentVariableA("QOR_PLAYER_LOG", (root + "\\player.log").c_str());
        SetEnvironmentVariableA("QOR_PLAYER_FAIL", nullptr);
        MakeBench(false);
    }
    ~ShellWindowsTest() override {
        bench.reset();
        SetEnvironmentVariableA("QOR_PLAYER_LOG", nullptr);
        SetEnvironmentVariableA("QOR_PLAYER_FAIL", nullptr);
        RemoveFolderTree(root, 1);
    }

    void MakeBench(bool shown) {
        bench.reset();
        bench = std::make_unique<DialogBench>(WindowControls(shown), &files, root);
        bench->runtime->InitDialogs(root);
    }
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(root + "\\" + name, std::ios::binary) << bytes;
    }
    std::string PlayerLog() { return ReadWholeFile(root + "\\player.log"); }
    // The drive-root name of the tree and combo for the temporary folder ("C:\").
    std::string Drive() const { return root.substr(0, 3); }
    // The level of a folder inside the temporary folder below its drive root.
    LRESULT Depth(const std::string& inside) const {
        const std::string path = root + "\\" + inside;
        return std::count(path.begin() + 3, path.end(), '\\') + 1;
    }

    std::string root;
    WindowsDialogFiles files;
    std::unique_ptr<DialogBench> bench;
};

// The wizard's case: the tree opens down to its variable's folder; a click on another folder
// writes it and, with Tag 1, the target below it (the target's part that does not exist yet).
TEST_F(ShellWindowsTest, ShellTreeOpensToItsFolderAndWritesTheFolderClicked) {
    bench->Set("TARGETDIR", root + "\\Program Files\\Maker\\App");
    bench->Set("PICKED", root + "\\Program Files");
    TPoolTemplate& dialog =
        bench->Build("1", "Folders.dfm",
                     {{K::kPTShellTree, "Tree", {{"Tag", "1"}, {"Hint", "PICKED"}, {"Width", "200"}, {"Height", "200"}}},
                      {K::kEdit, "Target", {{"Tag", "2"}, {"Hint", "TARGETDIR"}}}});
    bench->runtime->PrepareDialog("1");
    HWND tree = WindowOf(bench->Control(dialog, "Tree"));
    ASSERT_NE(tree, nullptr);
    std::string expected = Drive();
    for (std::size_t start = 3; start <= root.size();) {
        const std::size_t end = std::min(root.find('\\', start), root.size());
        expected += "|" + root.substr(start, end - start);
        start = end + 1;
    }
    EXPECT_EQ(SelectedTreePath(tree), expected + "|Program Files");

    bench->runtime->ComputeTargetTail();
    HTREEITEM base = TreeNext(tree, TreeNext(tree, nullptr, TVGN_CARET), TVGN_PARENT);
    HTREEITEM tools = TreeChild(tree, base, "Tools");
    ASSERT_NE(tools, nullptr);
    ClickTreeItem(tree, tools);
    EXPECT_EQ(bench->Value("PICKED"), root + "\\Tools");
    EXPECT_EQ(bench->Value("TARGETDIR"), root + "\\Tools\\Maker\\App");
    EXPECT_EQ(WindowText(WindowOf(bench->Control(dialog, "Target"))),
              root + "\\Tools\\Maker\\App");

    // Folders are listed when their node opens; one without folders loses its button.
    EXPECT_EQ(TreeNext(tree, tools, TVGN_CHILD), nullptr);
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(tools));
    HTREEITEM maker = TreeChild(tree, tools, "Maker");
    ASSERT_NE(maker, nullptr);
    HTREEITEM empty = TreeChild(tree, base, "Empty");
    ASSERT_NE(empty, nullptr);
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(empty));
    TVITEMA state{};
    state.mask = TVIF_CHILDREN | TVIF_HANDLE;
    state.hItem = empty;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&state));
    EXPECT_EQ(state.cChildren, 0);

    // Pointing the model elsewhere shows it; a folder that is not there selects nothing.
    bench->Control(dialog, "Tree").SetFolder(root + "\\TOOLS\\maker\\App\\");
    EXPECT_EQ(SelectedTreePath(tree), expected + "|Tools|Maker|App");
    bench->Control(dialog, "Tree").SetFolder(root + "\\Gone\\Away");
    EXPECT_EQ(TreeNext(tree, nullptr, TVGN_CARET), nullptr);
    // The tree view selects its first item when it gets the focus with nothing selected: that is
    // no choice of the user's.
    SetFocus(nullptr);
    SetFocus(tree);
    EXPECT_EQ(GetFocus(), tree);
    EXPECT_EQ(bench->Value("PICKED"), root + "\\Tools");
    EXPECT_EQ(bench->Control(dialog, "Tree").Folder(), root + "\\Gone\\Away");
    // The keyboard chooses as the mouse does.
    bench->Control(dialog, "Tree").SetFolder(root + "\\Program Files");
    SendMessageA(tree, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(bench->Value("PICKED"), root + "\\Tools");
    for (const std::string& bad : {std::string("Q:\\Vanished"), std::string("\\\\server\\share"),
                                   root + "\\" + std::string(400, 'n')}) {
        bench->Control(dialog, "Tree").SetFolder(bad);
        EXPECT_EQ(TreeNext(tree, nullptr, TVGN_CARET), nullptr) << bad;
    }
}

// The list shows a folder's folders, then its files; a selection writes the item's full path and
// a linked combo (Tag 100) follows that variable; a double click opens a folder, Backspace goes
// back up.
TEST_F(ShellWindowsTest, ShellListWritesTheSelectedItemAndALinkedComboFollows) {
    bench->Set("LISTED", root + "\\Tools\\a.txt");
    TPoolTemplate& dialog = bench->Build(
        "1", "List.dfm",
        {{K::kPTShellList, "List", {{"Hint", "LISTED"}, {"Width", "240"}, {"Height", "160"}, {"Color", "65535"}}},
         {K::kPTShellCombo, "Linked", {{"Tag", "100"}, {"Hint", "LISTED"}, {"Width", "240"}}}});
    bench->runtime->PrepareDialog("1");
    HWND list = WindowOf(bench->Control(dialog, "List"));
    HWND linked = WindowOf(bench->Control(dialog, "Linked"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ListTexts(list, 0), (std::vector<std::string>{"Maker", "a.txt", "readme.txt"}));
    EXPECT_EQ(ListTexts(list, 1), (std::vector<std::string>{"", "1 KB", "2 KB"}));
    EXPECT_EQ(SendMessageA(list, LVM_GETBKCOLOR, 0, 0), RGB(255, 255, 0));  // the file's Color

    ClickListItem(list, ListIndex(list, "readme.txt"));
    EXPECT_EQ(bench->Value("LISTED"), root + "\\Tools\\readme.txt");
    EXPECT_EQ(bench->Control(dialog, "List").SelectedPath(), root + "\\Tools\\readme.txt");
    ClickListItem(list, ListIndex(list, "Maker"));
    EXPECT_EQ(bench->Value("LISTED"), root + "\\Tools\\Maker");
    EXPECT_EQ(ComboSelection(linked), "Maker");
    EXPECT_EQ(ComboDepth(linked), Depth("Tools\\Maker"));
    EXPECT_EQ(bench->Control(dialog, "Linked").Folder(), root + "\\Tools\\Maker");

    DoubleClickListItem(list, ListIndex(list, "Maker"));
    EXPECT_EQ(bench->Control(dialog, "List").Folder(), root + "\\Tools\\Maker");
    EXPECT_EQ(ListTexts(list, 0), (std::vector<std::string>{"App"}));
    EXPECT_EQ(ListSelection(list), -1);
    EXPECT_EQ(bench->Value("LISTED"), root + "\\Tools\\Maker");
    SendMessageA(list, WM_KEYDOWN, VK_BACK, 0);
    EXPECT_EQ(bench->Control(dialog, "List").Folder(), root + "\\Tools\\");
    EXPECT_EQ(ListTexts(list, 0).size(), 3u);

    // The model's selection is shown and kept in view; a folder that cannot be read lists nothing.
    bench->Control(dialog, "List").SetSelectedPath(root + "\\Tools\\A.TXT");
    EXPECT_EQ(ListSelection(list), 1);
    bench->Control(dialog, "List").SetFolder(root + "\\Gone");
    EXPECT_EQ(ListTexts(list, 0).size(), 0u);
    bench->Control(dialog, "List").SetFolder(root + "\\" + std::string(400, 'n'));
    EXPECT_EQ(ListTexts(list, 0).size(), 0u);
}

// With Tag 1 the combo shows the target's drive root; another combo shows its variable's folder
// under its drive and writes the ancestor the user picks.
TEST_F(ShellWindowsTest, ShellComboShowsTheTargetDriveRootAndWritesThePathPicked) {
    bench->Set("TARGETDIR", root + "\\Program Files\\Maker\\App");
    bench->Set("PATH", root + "\\Tools\\Maker");
    TPoolTemplate& dialog = bench->Build(
        "1", "Combo.dfm",
        {{K::kPTShellCombo, "Drive", {{"Tag", "1"}, {"Width", "240"}}},
         {K::kPTShellCombo, "Path", {{"Hint", "PATH"}, {"Width", "240"}}}});
    bench->runtime->PrepareDialog("1");
    HWND drive = WindowOf(bench->Control(dialog, "Drive"));
    HWND path = WindowOf(bench->Control(dialog, "Path"));
    EXPECT_EQ(bench->Control(dialog, "Drive").Folder(), Drive());
    EXPECT_EQ(ComboSelection(drive), Drive());
    const std::vector<std::string> items = ComboTexts(path);
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(ComboSelection(path), "Maker");
    EXPECT_EQ(ComboDepth(path), Depth("Tools\\Maker"));
    // The item above "Maker" is "Tools".
    const auto selected = static_cast<int>(SendMessageA(path, CB_GETCURSEL, 0, 0));
    ChooseComboItem(path, selected - 1);
    EXPECT_EQ(bench->Value("PATH"), root + "\\Tools");
    ChooseComboItem(path, 0);
    EXPECT_EQ(bench->Value("PATH").value_or("").size(), 3u);

    // A folder on no drive is shown as it is.
    bench->Control(dialog, "Path").SetFolder("\\\\server\\share\\x");
    EXPECT_EQ(ComboSelection(path), "\\\\server\\share\\x");
}

// ---- The Flash frame ---------------------------------------------------------------------------

HWND PlayerView(HWND frame) {
    return GetWindow(frame, GW_CHILD);
}

// Shown by its own style (the dialog itself stays hidden).
bool Shown(HWND window) {
    return window != nullptr && (GetWindowLongPtrA(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

struct FlashCase {
    const char* name;
    const char* library;       // copied in as flash.ocx (nullptr: none)
    const char* fail;          // the stand-in's failing call
    bool plays;
    const char* log;           // the stand-in's record until the dialog goes
};

TEST_F(ShellWindowsTest, FlashFrameHostsThePlayerOrShowsItsCaption) {
    const std::string movie = root + "\\movie.swf";
    const FlashCase cases[] = {
        {"stand-in", QOR_TEST_PLAYER, "", true,
         "show\nmovie @\\movie.swf\nplay\nstop\nshow\nmovie @\\movie.swf\nplay\nrelease\n"},
        {"no flash.ocx", nullptr, "", false, ""},
        {"not a library", "", "", false, ""},
        {"no DllGetClassObject", QOR_ARCHIVE_DLL, "", false, ""},
        {"no class factory", QOR_TEST_PLAYER, "DllGetClassObject", false, ""},
        {"Play fails", QOR_TEST_PLAYER, "Play", false,
         "show\nmovie @\\movie.swf\nplay\nrelease\nshow\nmovie @\\movie.swf\nplay\nrelease\n"},
    };
    for (const FlashCase& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA((root + "\\player.log").c_str());
        DeleteFileA((root + "\\flash.ocx").c_str());
        if (c.library != nullptr) {
            Write("flash.ocx", *c.library != '\0' ? ReadWholeFile(c.library) : "not a library");
        }
        Write("movie.swf", "FWS");
        SetEnvironmentVariableA("QOR_PLAYER_FAIL", *c.fail != '\0' ? c.fail : nullptr);
        MakeBench(false);
        TPoolTemplate& dialog = bench->Build(
            "1", "Movie.dfm",
            {{K::kFlashFrame, "Flash", {{"Tag", "1"}, {"Caption", "No player"}, {"Width", "200"}, {"Height", "100"}}}});
        bench->runtime->PrepareDialog("1");
        HWND frame = WindowOf(bench->Control(dialog, "Flash"));
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(bench->Control(dialog, "Flash").Movie(), movie);
        HWND view = PlayerView(frame);
        EXPECT_EQ(Shown(view), c.plays);
        if (c.plays) {
            EXPECT_EQ(WindowText(view), "Playing movie.swf");
        }
        EXPECT_TRUE(RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW));

        // Released: the movie stops, the same player stays; prepared again: it plays again.
        bench->runtime->ReleaseDialog("1");
        if (c.plays) {
            EXPECT_FALSE(Shown(view));
        }
        bench->runtime->PrepareDialog("1");
        bench.reset();
        EXPECT_EQ(GetModuleHandleA((root + "\\flash.ocx").c_str()), nullptr);
        std::string expected = c.log;
        for (std::size_t at = expected.find('@'); at != std::string::npos; at = expected.find('@'))
            expected.replace(at, 1, root);
        EXPECT_EQ(PlayerLog(), expected);
    }
}

// Another player path unloads the player: its object is released and its view goes.
TEST_F(ShellWindowsTest, FlashFrameUnloadsThePlayerWhenThePathChanges) {
    Write("flash.ocx", ReadWholeFile(QOR_TEST_PLAYER));
    Write("movie.swf", "FWS");
    TPoolTemplate& dialog = bench->Build("1", "Movie.dfm", {{K::kFlashFrame, "Flash", {{"Tag", "1"}}}});
    bench->runtime->PrepareDialog("1");
    HWND frame = WindowOf(bench->Control(dialog, "Flash"));
    EXPECT_TRUE(Shown(PlayerView(frame)));
    bench->Control(dialog, "Flash").SetPlayerPath(root + "\\Empty\\flash.ocx");
    EXPECT_EQ(PlayerView(frame), nullptr);
    EXPECT_EQ(GetModuleHandleA((root + "\\flash.ocx").c_str()), nullptr);
    EXPECT_EQ(PlayerLog(), "show\nmovie " + root + "\\movie.swf\nplay\nrelease\n");
}

}  // namespace
}  // namespace dialogtest
