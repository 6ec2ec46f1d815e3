// A setup program run under Wine lists a tree with Find All Files and deletes it with Delete
// Files Recursive; the folder that a link inside the tree points at keeps its files. The tree
// lies on the scratch drive of file-tree-drive.sh (QOR_TEST_DRIVE), which also made the link.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "file_system.h"
#include "setup_fixture.h"

namespace {

const std::string kRoot = std::string(QOR_TEST_DRIVE) + "\\";

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(FileTreeSetup, ListsATreeAndDeletesItButNotWhatItsLinkPointsAt) {
    ASSERT_TRUE(Exists(kRoot + "drive-marker.txt"))
        << QOR_TEST_DRIVE << " is not the scratch drive of file-tree-drive.sh: nothing is run";
    const std::string tree = kRoot + "setup\\tree\\";
    ASSERT_TRUE(Exists(tree + "link\\keep.txt")) << "the link of file-tree-drive.sh";
    for (const char* file : {"a.txt", "b c.txt", "sub\\deep\\c.txt", "sub\\read-only.txt"}) {
        ASSERT_TRUE(CreateFolderTree(FolderOfPath(tree + file)).ok);
        ASSERT_TRUE(WriteNewFile(tree + file, "x").ok);
    }
    SetFileAttributesA((tree + "sub\\read-only.txt").c_str(), FILE_ATTRIBUTE_READONLY);

    const std::string record = setuptest::NewFolder("file-tree-out") + "record.txt";
    const std::string program = setuptest::MakeSetup(
        "file-tree", setuptest::Listing("Set Variable | TREE | " + tree +
                                        "\n"
                                        "Find All Files | $TREE$*.* | TRUE | TRUE | FOUND\n"
                                        "Delete Files Recursive | $TREE$*.*\n"
                                        "Find All Files | $TREE$*.* | TRUE | TRUE | LEFT\n" +
                                        setuptest::RecordStatement(record)));
    const std::string temp = setuptest::FolderOf(program) + "temp\\";
    ASSERT_EQ(setuptest::RunSetup(program, "/s", temp), 0);

    std::map<std::string, std::string> values = setuptest::ReadRecord(record);
    EXPECT_EQ(values["FOUND"], tree + "link|" + tree + "sub\\deep\\c.txt|" + tree + "sub\\deep|" +
                                   tree + "sub\\read-only.txt|" + tree + "sub|" + tree +
                                   "a.txt|\"" + tree + "b c.txt\"");
    // Wine follows a Linux symbolic link in every deletion call: the link itself stays.
    EXPECT_EQ(values["LEFT"], tree + "link");
    EXPECT_TRUE(Exists(kRoot + "setup\\tree"));
    EXPECT_TRUE(Exists(kRoot + "setup\\kept\\keep.txt"));
}

}  // namespace
