/*
 * Prepares the shortcut display names and the ordered database updates that carry a run's
 * translations into the installer database. ShortcutDisplayName makes the name stored in a
 * ShortcutTranslation; TranslationUpdates turns the filled tables into UPDATE queries with markers
 * for the caller to run.
 */
#include "installer_translations.h"

namespace {

constexpr std::size_t kShortNameBytes = 6;

// Blanks and control characters, as the short name drops them from its ends.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

}  // namespace

std::string ShortcutDisplayName(std::string_view name, const LeadBytes& lead_bytes) {
    std::size_t cut = 0;
    while (cut < name.size()) {
        const std::size_t width =
            lead_bytes[static_cast<unsigned char>(name[cut])] && cut + 1 < name.size() ? 2 : 1;
        if (cut + width > kShortNameBytes) break;
        cut += width;
    }
    // Trimming comes after the cut, so "Go to Site" cuts to "Go to " and then shortens to "Go to".
    std::string_view short_name = name.substr(0, cut);
    while (!short_name.empty() && IsBlank(short_name.front())) short_name.remove_prefix(1);
    while (!short_name.empty() && IsBlank(short_name.back())) short_name.remove_suffix(1);
    std::string display;
    display.reserve(short_name.size() + 3 + name.size());
    display.append(short_name).append("~1|").append(name);
    return display;
}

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
        // This update follows the Description one because it rewrites the ProgId column that both
        // WHERE clauses match on; in the other order the Description update would find no row.
        updates.push_back({"UPDATE `ProgId` SET `ProgId`=? WHERE `ProgId`=?",
                           {prog_id.translated_prog_id, prog_id.prog_id}});
    }
    return updates;
}
