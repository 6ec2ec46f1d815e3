/*
 * Keeps texts in a hash map under a single string built from both names. Record inserts only when
 * that key is absent, and Lookup copies out the stored text or an empty one.
 */
#include "template_texts.h"

// For example, ("AB", "C") gives "2:ABC" while ("A", "BC") gives "1:ABC".
std::string TemplateTexts::Key(std::string_view upper_dialog, std::string_view upper_control) {
    // The length of the first name in front keeps every pair apart.
    std::string key = std::to_string(upper_dialog.size());
    key += ':';
    key += upper_dialog;
    key += upper_control;
    return key;
}

void TemplateTexts::Record(std::string_view upper_dialog, std::string_view upper_control,
                           std::string_view text) {
    texts_.try_emplace(Key(upper_dialog, upper_control), text);
}

std::string TemplateTexts::Lookup(std::string_view upper_dialog,
                                  std::string_view upper_control) const {
    const auto found = texts_.find(Key(upper_dialog, upper_control));
    return found == texts_.end() ? std::string() : found->second;
}
