// Relative names that must stay inside the folder they are appended to (dialog files, media
// folders and the targets of block archives).

#include "path_parts.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(IsRelativeInside, RefusesEmptyRootedDriveAndParentNames) {
    struct Case {
        std::string_view path;
        bool inside;
    };
    const Case cases[] = {
        {"dialogs\\page.dlg", true},
        {"a/b", true},
        {"x..y\\..z", true},
        {"...", true},
        {"OFFLINE\\", true},
        {"", false},
        {"\\x", false},
        {"/x", false},
        {"\\\\server\\share", false},
        {"C:x", false},
        {"C:\\x", false},
        {"..", false},
        {"..\\x", false},
        {"a\\..\\b", false},
        {"a/../b", false},
        {"a\\..", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsRelativeInside(c.path), c.inside) << c.path;
}

}  // namespace
