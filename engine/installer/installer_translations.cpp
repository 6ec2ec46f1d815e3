#include "installer_translations.h"

std::vector<RowUpdate> TranslationUpdates(const InstallerTranslations& tables) {
    std::vector<RowUpdate> updates;
    updates.reserve(2 * (tables.shortcuts.size() + tables.prog_ids.size()));
    for (const ShortcutTranslation& shortcut : tables.shortcuts) {
        updates.push_back({"UPDATE `Shortcut` SET `Name`=? WHERE `Directory_`=?",
                           {shortcut.display_name, shortcut.folder_property}});
        updates.push_back({"UPDATE `Shortcut` SET `Description`=? WHERE `Directory_`=?",
                           {shortcut.description, shortcut.folder_property}});
    }
    for (const ProgIdTranslation& prog_id : tables.prog_ids) {
        updates.push_back({"UPDATE `ProgId` SET `Description`=? WHERE `ProgId`=?",
                           {prog_id.description, prog_id.prog_id}});
        updates.push_back({"UPDATE `ProgId` SET `ProgId`=? WHERE `ProgId`=?",
                           {prog_id.translated_prog_id, prog_id.prog_id}});
    }
    return updates;
}
