#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

// The template-text table: for each (dialog file name, control name) the text the author wrote,
// recorded when the control is first prepared, so that every later preparation starts again
// from it and not from the previous expansion. It only grows. Both names are compared after
// upper-casing (the caller's mapping).
class TemplateTexts {
  public:
    // Adds the text unless the pair has one already.
    void Record(std::string_view upper_dialog, std::string_view upper_control,
                std::string_view text);
    // The recorded text, or an empty text.
    std::string Lookup(std::string_view upper_dialog, std::string_view upper_control) const;
    std::size_t size() const { return texts_.size(); }

  private:
    static std::string Key(std::string_view upper_dialog, std::string_view upper_control);
    std::unordered_map<std::string, std::string> texts_;
};
