// The scrambled passwords of media block archives: decoding and the choice of a block's pair.

#include "archive_password.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scrambled_password.h"

namespace {

using qortest::ScrambledPassword;

TEST(ArchivePassword, DecodesWrittenExamplesAndWhatTheScramblerWrites) {
    struct Case {
        const char* scrambled;
        const char* password;
    };
    const Case cases[] = {
        {"15", "A"},     // "14": low digit 1, high digit 4
        {"b`", "\xAB"},  // lower-case digits
        {"B@", "\xAB"},  // upper-case digits
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeArchivePassword(c.scrambled), c.password) << c.scrambled;

    // Positions wrap as bytes past 255 characters.
    std::string long_password;
    for (int i = 0; i < 200; ++i) long_password += static_cast<char>(' ' + i % 90);
    for (const std::string& password : {std::string("pa55-w0rd"), long_password}) {
        EXPECT_EQ(DecodeArchivePassword(ScrambledPassword(password)), password);
    }
}

// A text that does not decode gives the empty password, never a part of one.
TEST(ArchivePassword, OddLengthOrNoHexGivesTheEmptyPassword) {
    for (const std::string& bad :
         {std::string("151"), std::string("zz"), ScrambledPassword("ok") + "1",
          std::string("1\0", 2), std::string("15z1")}) {
        EXPECT_EQ(DecodeArchivePassword(bad), "") << bad;
    }
}

TEST(ArchivePassword, ABlockWithoutAPasswordOfItsOwnUsesTheOfflinePair) {
    const std::vector<ArchivePassword> passwords = {
        {"offline", ScrambledPassword("shared")},
        {"Block1", ScrambledPassword("one")},
        {"Empty", ""},
        {"Broken", "zz"},
    };
    EXPECT_EQ(BlockPassword(passwords, "BLOCK1"), "one");
    EXPECT_EQ(BlockPassword(passwords, "Empty"), "shared");
    EXPECT_EQ(BlockPassword(passwords, "missing"), "shared");
    EXPECT_EQ(BlockPassword(passwords, "Broken"), "");  // stored but damaged: fails as wrong
    EXPECT_EQ(BlockPassword({}, "Block1"), "");
}

}  // namespace
