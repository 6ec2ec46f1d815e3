#pragma once

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

// The translation tables of a run: what the shortcut and advertised file type statements
// translated while a setup language was in effect. Apply Changes writes them into the setup's
// installer database before the installer session, so that the shortcuts and file types the
// installer makes carry the translated names. Both are emptied when a run starts and grow for
// the whole run.

// A shortcut: its folder property ("P" + header + "_1", the Directory_ column of its Shortcut
// row), its display name in the installer's short-and-long form ("Uninst~1|Uninstall Product")
// and its description.
struct ShortcutTranslation {
    std::string folder_property;
    std::string display_name;
    std::string description;
};

// An advertised file type: the ProgId as the statement wrote it, the translated ProgId and the
// translated description.
struct ProgIdTranslation {
    std::string prog_id;
    std::string translated_prog_id;
    std::string description;
};

struct InstallerTranslations {
    std::vector<ShortcutTranslation> shortcuts;
    std::vector<ProgIdTranslation> prog_ids;

    void Clear() {
        shortcuts.clear();
        prog_ids.clear();
    }
};

// The lead bytes of a code page's double-byte characters (IsDBCSLeadByteEx); none for a
// single-byte code page.
using LeadBytes = std::bitset<256>;

// A shortcut's display name in the installer's short-and-long form: the first six characters of
// the name with blanks trimmed from both ends, "~1|", then the whole name ("Uninstall Product"
// gives "Uninst~1|Uninstall Product"; a shorter name is used whole). The six characters are
// six bytes at most and never end inside a double-byte character: a character that would
// straddle the sixth byte is left out (under code page 932 a double-byte character at bytes 6
// and 7 cuts the name after byte 5).
std::string ShortcutDisplayName(std::string_view name, const LeadBytes& lead_bytes);

// One update of the database: a query with "?" markers and the texts that fill them, in order.
// The texts travel in a record, so a quote in a translated name cannot break the query.
struct RowUpdate {
    std::string query;
    std::vector<std::string> values;
};

// The updates for the tables, in order: for each shortcut its Name, then its Description (rows
// chosen by Directory_); for each ProgId its Description, then the ProgId itself (rows chosen by
// the ProgId as written).
std::vector<RowUpdate> TranslationUpdates(const InstallerTranslations& tables);
