#pragma once

#include <string>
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
