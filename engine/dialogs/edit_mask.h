#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The input mask of a TMaskEdit (its EditMask), applied while the user types.
//
// An edit mask is "MASK" or "MASK;SAVE" or "MASK;SAVE;BLANK":
//   MASK   one position per character, except the markers below. Input positions:
//            L letter (required)      l letter (optional)
//            A letter or digit (req.)  a letter or digit (optional)
//            C any character (req.)    c any character (optional)
//            0 digit (required)        9 digit (optional)      # digit, + or - (optional)
//          Markers (no position): ! (leading blanks may be dropped; shown the same here),
//          > upper case from here, < lower case from here, <> no case conversion,
//          \ the next character is a literal. `_` is a literal blank; every other character
//          is a literal shown as it is (separators such as / : - and blanks).
//   SAVE   0: the text leaves the literals out; anything else (the default): it keeps them.
//   BLANK  the character shown in input positions not yet filled (default '_').
//
// The edit shows the whole mask, literals in place and blanks in the empty input positions; a
// typed character goes into the next input position at or after the caret (literals are
// stepped over) when that position accepts it, and is refused otherwise.
class EditMask {
  public:
    explicit EditMask(std::string_view edit_mask);

    // No input position: the edit takes any text.
    bool empty() const { return inputs_ == 0; }
    std::size_t Length() const { return slots_.size(); }

    // What the edit shows for a text of the control (the text as the mask saves it).
    std::string Display(std::string_view text) const;
    // The control's text for what the edit shows: blanks become spaces, literals are left out
    // unless the mask saves them.
    std::string Text(std::string_view shown) const;

    struct Typed {
        std::string shown;
        std::size_t caret = 0;
    };
    // `c` typed with the caret at `caret` of `shown`; nothing when refused.
    std::optional<Typed> Type(std::string_view shown, std::size_t caret, char c) const;
    // Backspace: the input position before the caret emptied, the caret moved onto it.
    Typed Erase(std::string_view shown, std::size_t caret) const;

  private:
    struct Slot {
        char kind = 0;     // 0 for a literal, else the mask character
        char literal = 0;  // the literal shown
        int letter_case = 0;  // 1 upper, 2 lower
    };
    bool Accepts(const Slot& slot, char c) const;
    char Converted(const Slot& slot, char c) const;

    std::vector<Slot> slots_;
    std::size_t inputs_ = 0;
    bool save_literals_ = true;
    char blank_ = '_';
};
