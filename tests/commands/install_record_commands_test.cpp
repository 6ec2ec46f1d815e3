// The install actions, through the real runner on compiled listings: their activation and
// parameter properties (the recording table's rows), the media fetch between them with media
// layout 2, the stop box and end of the run when the media is missing, and the translation
// triples of the shortcuts and advertised file types (with the short display names cut at a
// character boundary of the system code page).
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

#include "installer_translations.h"
#include "runner_fixture.h"

namespace {

using runnertest::kSupport;
using runnertest::Pairs;
using runnertest::RecordedProperties;
using runnertest::RunFixture;
using runnertest::ScriptErrors;

// Every listing below ends with it: RecordedProperties gives what its session received.
constexpr char kApply[] = "Apply Changes | | RESULT | TRUE | FALSE\n";

// Runs install statements through the runner fixture on compiled listings and checks what the
// installer session records. Each statement's header id gives an activation row "A" plus the id,
// set to "TRUE", and parameter rows "P" plus the id plus "_n"; RecordedProperties reads them after
// the closing Apply Changes. Other tests cover a statement without a header, the media fetch under
// media layout 2, the stop on missing media, and the shortcut and ProgID translation triples.
// ShortcutDisplayName is also tested directly with and without Shift JIS lead bytes. RecordCase
// pairs a label with one statement and the rows it must record.
struct RecordCase {
    const char* name;
    const char* statement;
    Pairs recorded;
};

// TARGETDIR is "C:\Apps\Demo\", so "$TARGETDIR$\bin\" must come out as "C:\Apps\Demo\bin\" with
// the doubled backslash collapsed, while "$TARGETDIR$odbc\" joins straight on. Install Files
// records only its target folder, not its mask or component, and Create ODBC DSN records no
// parameter row.
TEST(InstallRecordCommands, EachRecordsItsActivationAndParameters) {
    const RecordCase cases[] = {
        {"Install Files: the target folder, path-normalised",
         "[header 51A0F001] Install Files | *.* | program | $TARGETDIR$\\bin\\",
         {{"A51A0F001", "TRUE"}, {"P51A0F001_1", "C:\\Apps\\Demo\\bin\\"}}},
        {"Install Assembly: parameter 3",
         "[header 51A0F002] Install Assembly | a.dll | gac | C:\\GAC\\",
         {{"A51A0F002", "TRUE"}, {"P51A0F002_1", "C:\\GAC\\"}}},
        {"Install ODBC Driver: parameter 4",
         "[header 51A0F003] Install ODBC Driver | Demo ODBC | x.dll | y | $TARGETDIR$odbc\\",
         {{"A51A0F003", "TRUE"}, {"P51A0F003_1", "C:\\Apps\\Demo\\odbc\\"}}},
        {"Create ODBC DSN: the activation alone",
         "[header 51A0F004] Create ODBC DSN",
         {{"A51A0F004", "TRUE"}}},
        {"Create File Type: five parameters in order",
         "[header 51A0F005] Create File Type | .qdm | Qor.Document | Qor document | "
         "$TARGETDIR$qor.exe | 0",
         {{"A51A0F005", "TRUE"},
          {"P51A0F005_1", ".qdm"},
          {"P51A0F005_2", "Qor.Document"},
          {"P51A0F005_3", "Qor document"},
          {"P51A0F005_4", "C:\\Apps\\Demo\\qor.exe"},
          {"P51A0F005_5", "0"}}},
    };
    // A fresh fixture per case keeps one statement's rows from leaking into the next case's
    // comparison.
    for (const RecordCase& c : cases) {
        RunFixture f;
        ASSERT_TRUE(f.Run(std::string("Set Variable | TARGETDIR | C:\\Apps\\Demo\\\n") +
                          c.statement + "\n" + kApply))
            << c.name;
        EXPECT_EQ(ScriptErrors(f), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(RecordedProperties(f), c.recorded) << c.name;
    }
}

TEST(InstallRecordCommands, WithoutAHeaderTheRunEnds) {
    RunFixture f;
    ASSERT_TRUE(
        f.Run(std::string("[noheader] Install Files | *.* | program | C:\\App\\\n") + kApply));
    EXPECT_EQ(ScriptErrors(f),
              std::vector<std::string>{"Line 1: Unable to obtain command headers. Please rebuild "
                                       "your project."});
    EXPECT_TRUE(f.installer.sessions.empty());
}

TEST(InstallRecordCommands, MediaIsFetchedBetweenActivationAndParameters) {
    RunFixture f;
    const std::string listing =
        "@media-layout 2\n"
        "[header 51A0F001] [media DISK1\\] Install Files | *.* | a | C:\\App\\\n"
        "[header 51A0F002] Install Files | *.* | b | C:\\Other\\\n";
    ASSERT_TRUE(f.Run(listing + kApply));
    EXPECT_EQ(ScriptErrors(f), std::vector<std::string>{});
    // Only the first statement carries a media folder, so exactly one fetch call is expected; the
    // second statement must still record its rows without one.
    EXPECT_EQ(std::count(f.steps.calls.begin(), f.steps.calls.end(), "EnsureMedia 0 DISK1\\"), 1)
        << "only the statement with a media folder";
    EXPECT_EQ(RecordedProperties(f), (Pairs{{"A51A0F001", "TRUE"},
                                  {"P51A0F001_1", "C:\\App\\"},
                                  {"A51A0F002", "TRUE"},
                                  {"P51A0F002_1", "C:\\Other\\"}}));
}

TEST(InstallRecordCommands, MissingMediaShowsAStopBoxAndEndsTheRun) {
    for (const bool silent : {false, true}) {
        RunFixture f;
        // The failing fetch ends the run before "Set Variable | AFTER", so AFTER stays undefined
        // and no session is opened. The failure text appears in one message box only when SILENT
        // is not set.
        f.steps.media_failure = "The media block DISK1 cannot be found";
        ASSERT_TRUE(f.Run(std::string(silent ? "Set Variable | SILENT | TRUE\n" : "") +
                          "@media-layout 2\n"
                          "[header 51A0F001] [media DISK1\\] Install Files | *.* | a | C:\\App\\\n"
                          "Set Variable | AFTER | ran\n" +
                          kApply));
        EXPECT_EQ(f.Value("AFTER"), std::nullopt) << silent;
        EXPECT_TRUE(f.installer.sessions.empty()) << silent;
        if (silent) {
            EXPECT_TRUE(f.platform.messages.empty());
        } else {
            ASSERT_EQ(f.platform.messages.size(), 1u);
            EXPECT_EQ(f.platform.messages[0].text, "The media block DISK1 cannot be found");
        }
    }
}

// The lead bytes of code page 932 (Shift JIS).
LeadBytes ShiftJisLeadBytes() {
    // Bytes 0x81 to 0x9F and 0xE0 to 0xFC start a two-byte character. Bytes such as 0xB1 fall
    // outside both ranges, which is why the katakana case counts each of them as one character.
    LeadBytes lead;
    for (unsigned byte = 0x81; byte <= 0x9F; ++byte) lead[byte] = true;
    for (unsigned byte = 0xE0; byte <= 0xFC; ++byte) lead[byte] = true;
    return lead;
}

// The short name is the first six characters, cut first and trimmed after. "  Ab Cd" cuts to "  Ab
// C" and trims to "Ab C". "Setup X" cuts to "Setup " and trims to "Setup". Each result gets "~1",
// then "|" and the whole name.
TEST(ShortcutDisplayName, SixCharactersTrimmedThenTheWholeName) {
    struct Case {
        const char* name;
        std::string text;
        bool shift_jis;
        std::string expected;
    };
    // Shows that only six characters survive however long the input is.
    const std::string long_name(10000, 'n');
    const Case cases[] = {
        {"a long name", "Uninstall Product", false, "Uninst~1|Uninstall Product"},
        {"a shorter name whole", "Setup", false, "Setup~1|Setup"},
        {"a blank at the cut is trimmed", "Setup X", false, "Setup~1|Setup X"},
        {"leading blanks are trimmed", "  Ab Cd", false, "Ab C~1|  Ab Cd"},
        {"one blank", " ", false, "~1| "},
        {"empty", "", false, "~1|"},
        {"10,000 characters", long_name, false, "nnnnnn~1|" + long_name},
        {"932: a double-byte character at bytes 6 and 7 is left out", "ABCDE\x82\xA0Z", true,
         "ABCDE~1|ABCDE\x82\xA0Z"},
        {"932: a double-byte character at bytes 5 and 6 is kept", "ABCD\x82\xA0Z", true,
         "ABCD\x82\xA0~1|ABCD\x82\xA0Z"},
        {"932: three double-byte characters fill the six bytes", "\x93\xFA\x96\x7B\x8C\xEA!",
         true, "\x93\xFA\x96\x7B\x8C\xEA~1|\x93\xFA\x96\x7B\x8C\xEA!"},
        {"932: a single-byte katakana is one character", "\xB1\xB2\xB3\xB4\xB5\xB6\xB7", true,
         "\xB1\xB2\xB3\xB4\xB5\xB6~1|\xB1\xB2\xB3\xB4\xB5\xB6\xB7"},
        {"932: a lead byte that ends the name", "ABCDE\x82", true, "ABCDE\x82~1|ABCDE\x82"},
        {"1252: the same bytes are six characters", "ABCDE\x82\xA0Z", false,
         "ABCDE\x82~1|ABCDE\x82\xA0Z"},
    };
    // A default LeadBytes marks no lead byte, so each byte counts as a character. That is why the
    // 1252 case keeps "\x82" as the sixth character.
    for (const Case& c : cases) {
        EXPECT_EQ(ShortcutDisplayName(c.text, c.shift_jis ? ShiftJisLeadBytes() : LeadBytes()),
                  c.expected)
            << c.name;
    }
}

// A shortcut and an advertised file type with two translations each, in German.
struct TranslatedRunFixture : RunFixture {
    // The German file's four lines hold, in order, the shortcut's display name and description,
    // then the ProgID and its description, as the expectations below show. Without LANGUAGE set,
    // the text written in the statement is used instead.
    explicit TranslatedRunFixture(bool german) : german(german) {
        translation_files.files = {
            {kSupport + "translations.Map", "x\nx\nx\nx\n"},
            {kSupport + "translations.German",
             "Deinstallieren $WHAT$\nEntfernt das Produkt\nQor.Dokument\nQor-Dokument\n"},
            {kSupport + "Demo.mtx", "{K1}\nx\n{K2}\nx\n"},
        };
    }

    // Each run is preceded by the title and WHAT=Qor, optionally German, and followed by kApply so
    // the session's rows can be read.
    bool Run(const std::string& statements) {
        return RunFixture::Run(std::string("@title Demo\nSet Variable | WHAT | Qor\n") +
                               (german ? "Set Variable | LANGUAGE | German\n" : "") + statements +
                               kApply);
    }

    bool german;
};

TEST(InstallRecordCommands, ShortcutsRecordTheirParametersAndAddTheirTriple) {
    for (const char* command : {"Create Shortcut", "Advertised Shortcut"}) {
        for (const bool german : {false, true}) {
            TranslatedRunFixture f(german);
            ASSERT_TRUE(f.Run(std::string("[header 5C0A0001] [id {K1}] ") + command +
                              " | C:\\App\\qor.exe | Uninstall $WHAT$ | C:\\Menu\\ | "
                              "Removes $WHAT$ | -u | 0\n"))
                << command;
            EXPECT_EQ(ScriptErrors(f), std::vector<std::string>{}) << command;
            // The rows follow the shortcut's own parameter order, not the statement's. The folder
            // (third field) is _1, the target (first) is _2, then the arguments and the last
            // field. Display name and description go only into the translation triple.
            const Pairs expected = {{"A5C0A0001", "TRUE"},
                                    {"P5C0A0001_1", "C:\\Menu\\"},
                                    {"P5C0A0001_2", "C:\\App\\qor.exe"},
                                    {"P5C0A0001_3", "-u"},
                                    {"P5C0A0001_4", "0"}};
            Pairs recorded = RecordedProperties(f);
            // ProductLanguage is dropped from the recorded rows, so the comparison covers only the
            // shortcut's own rows.
            std::erase_if(recorded, [](const auto& pair) { return pair.first == "ProductLanguage"; });
            EXPECT_EQ(recorded, expected) << command;
            const auto& shortcuts = f.session.installer_translations.shortcuts;
            ASSERT_EQ(shortcuts.size(), 1u) << command;
            EXPECT_EQ(shortcuts[0].folder_property, "P5C0A0001_1");
            // "Uninstall $WHAT$" expands to "Uninstall Qor" before the cut, giving "Uninst~1". The
            // German "Deinstallieren Qor" gives "Deinst~1".
            EXPECT_EQ(shortcuts[0].display_name,
                      german ? "Deinst~1|Deinstallieren Qor" : "Uninst~1|Uninstall Qor");
            EXPECT_EQ(shortcuts[0].description, german ? "Entfernt das Produkt" : "Removes Qor");
        }
    }
}

TEST(InstallRecordCommands, TheShortNameIsCutInTheSystemCodePage) {
    RunFixture f;
    // With the system code page set to 932, byte 6 of "ABCDE\x82\xA0Z" is a lead byte. The
    // two-byte character would straddle the six-byte cut, so the short name stops at "ABCDE".
    f.system.system_code_page = 932;
    f.system.lead_bytes[932] = ShiftJisLeadBytes();
    ASSERT_TRUE(f.Run("[header 5C0A0001] Create Shortcut | a | ABCDE\x82\xA0Z | C:\\ | d\n" +
                      std::string(kApply)));
    ASSERT_EQ(f.session.installer_translations.shortcuts.size(), 1u);
    EXPECT_EQ(f.session.installer_translations.shortcuts[0].display_name,
              "ABCDE~1|ABCDE\x82\xA0Z");
}

TEST(InstallRecordCommands, AdvertisedFileTypeRecordsItsActivationAndAProgIdTriple) {
    for (const bool german : {false, true}) {
        TranslatedRunFixture f(german);
        ASSERT_TRUE(f.Run("[header 5C0A0002] [id {K2}] Advertised File Type | $WHAT$.Document | "
                          ".qdm | $WHAT$ document\n"));
        EXPECT_EQ(ScriptErrors(f), std::vector<std::string>{}) << german;
        Pairs recorded = RecordedProperties(f);
        std::erase_if(recorded, [](const auto& pair) { return pair.first == "ProductLanguage"; });
        EXPECT_EQ(recorded, (Pairs{{"A5C0A0002", "TRUE"}})) << german;
        const auto& prog_ids = f.session.installer_translations.prog_ids;
        ASSERT_EQ(prog_ids.size(), 1u) << german;
        // Only the ProgID as written keeps $WHAT$ unexpanded. The translated ProgID and the
        // description come out expanded, or from the German file.
        EXPECT_EQ(prog_ids[0].prog_id, "$WHAT$.Document") << "as written";
        EXPECT_EQ(prog_ids[0].translated_prog_id, german ? "Qor.Dokument" : "Qor.Document");
        EXPECT_EQ(prog_ids[0].description, german ? "Qor-Dokument" : "Qor document");
    }
}

}  // namespace
