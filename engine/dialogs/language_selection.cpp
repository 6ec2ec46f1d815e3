/*
 * Chooses the installer's language from the translation files in the support folder.
 * CollectLanguageCandidates turns file names into language names, and PreselectedLanguage picks
 * the starting entry. SelectLanguage drives the choice: it asks the user through the dialog unless
 * silent, or takes the installed instance's language in maintenance. The result goes both to the
 * translations and to the LANGUAGE variable, which are first reset to empty, so every early return
 * leaves no language selected.
 */
#include "language_selection.h"

#include "ascii_case.h"
#include "source_tags.h"

namespace {

constexpr std::string_view kTranslationsPrefix = "translations.";
constexpr std::string_view kScopeListName = "translations.Map";

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// The first line of the instance language file; nothing when it is missing or unreadable.
std::optional<std::string> InstanceLanguage(const TranslationFiles& files,
                                            const std::string& path) {
    // Existence is checked first, so a missing file gives nothing rather than a read failure.
    if (path.empty() || !files.Stamp(path).exists) return std::nullopt;
    const FileRead read = files.Read(path, kInstanceLanguageFileLimit);
    if (!read.ok) return std::nullopt;
    const std::vector<std::string> lines = SplitTextLines(read.bytes);
    // An empty file yields an empty string, not nothing, so in maintenance it still replaces the
    // selection.
    return lines.empty() ? std::string() : lines.front();
}

}  // namespace

LanguageCandidates CollectLanguageCandidates(const std::vector<std::string>& file_names,
                                             std::string_view default_language) {
    LanguageCandidates candidates;
    for (const std::string& name : file_names) {
        if (!StartsWithIgnoringCase(name, kTranslationsPrefix)) continue;
        if (EqualsIgnoringAsciiCase(name, kScopeListName)) continue;
        // Shared message files are "shared.translations." + language; a language file whose
        // name holds "shared" in lower case is taken for one.
        if (name.find("shared") != std::string::npos) continue;
        // The language keeps the file name's letter case: "Translations.Deutsch" gives "Deutsch".
        const std::string_view language = std::string_view(name).substr(kTranslationsPrefix.size());
        if (language.empty()) continue;
        if (EqualsIgnoringAsciiCase(language, default_language)) {
            candidates.default_language_found = true;
        }
        // Languages stay in the order of the file list, including names that differ only in case.
        candidates.languages.emplace_back(language);
    }
    return candidates;
}

std::size_t PreselectedLanguage(const std::vector<std::string>& languages,
                                std::string_view user_language_name,
                                std::string_view default_language) {
    // The user's language is looked for before the default; when neither is found the first
    // language is preselected.
    for (const std::string_view wanted : {user_language_name, default_language}) {
        for (std::size_t i = 0; i < languages.size(); ++i) {
            if (EqualsIgnoringAsciiCase(languages[i], wanted)) return i;
        }
    }
    return 0;
}

bool ShowsXpImage(unsigned long major, unsigned long minor) {
    // True from version 5.1 on: 5.0 gives false, 5.1 and 6.0 give true.
    return major > 5 || (major == 5 && minor > 0);
}

LanguageChoice SelectLanguage(const LanguageSelectionInput& input,
                              LanguageSelectionContext& context) {
    context.translations.SetSelectedLanguage({});
    context.store.Declare("LANGUAGE", "", kTagInitialization);

    const std::string key_list = input.support_folder + input.product_title + ".mtx";
    if (!context.files.Stamp(key_list).exists) return LanguageChoice::kChosen;

    const LanguageCandidates candidates = CollectLanguageCandidates(
        context.list_files(input.support_folder, std::string(kTranslationsPrefix) + "*"),
        input.default_language);
    if (candidates.languages.empty()) return LanguageChoice::kChosen;

    // Without a choice offered, the default language is used only when a file for it exists, else
    // none.
    std::string selected = candidates.default_language_found ? input.default_language : "";
    const bool maintenance = VariableStore::Truth(context.store.ReadOrEmpty("MAINTENANCE"));
    if (input.offer_choice && !maintenance) {
        const std::size_t preselected = PreselectedLanguage(
            candidates.languages, input.user_language_name, input.default_language);
        std::size_t chosen = preselected;
        // In silent mode the preselected language is taken without asking.
        if (!context.flags.IsSilent()) {
            const std::optional<std::size_t> answer =
                context.dialog.Choose(candidates.languages, preselected);
            // Cancelling returns with LANGUAGE still declared empty.
            if (!answer) return LanguageChoice::kCancelled;
            chosen = *answer;
        }
        // An answer past the end of the list keeps the default-or-empty selection.
        if (chosen < candidates.languages.size()) selected = candidates.languages[chosen];
    }
    if (maintenance) {
        // In maintenance the installed instance's language overrides everything, but only when its
        // file could be read.
        if (std::optional<std::string> installed =
                InstanceLanguage(context.files, input.instance_language_file)) {
            selected = std::move(*installed);
        }
    }
    context.translations.SetSelectedLanguage(selected);
    context.store.Assign("LANGUAGE", selected, kTagInitialization);
    return LanguageChoice::kChosen;
}
