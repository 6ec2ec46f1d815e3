/*
 * Parses an edit mask once into a list of slots, one per shown position: each slot is either a
 * literal or an input kind, and each carries the letter case in force at that point. The SAVE and
 * BLANK fields are taken off the end of the string before the mask is read. Display and Text
 * convert between the control's saved text and the string the edit shows. Type and Erase first
 * pass the shown string through Text and then Display, so stray characters become blanks, and then
 * change one position. Every caret and shown index is an index into slots_.
 */
#include "edit_mask.h"

namespace {

bool IsLetter(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Letters of the 8-bit code page count too (accented letters above 0xBF).
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0xC0;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsInputKind(char c) {
    switch (c) {
        case 'L': case 'l': case 'A': case 'a': case 'C': case 'c':
        case '0': case '9': case '#':
            return true;
        default:
            return false;
    }
}

}  // namespace

EditMask::EditMask(std::string_view edit_mask) {
    // The mask runs up to the last two ";" fields when they are there.
    std::string_view mask = edit_mask;
    // BLANK is taken only when exactly one character follows the last ';'. For example,
    // "00/00;1;*" gives the blank '*' and leaves "00/00;1", whose last ';' is then read as SAVE.
    // With no character, or two or more, after the last ';', the whole string stays mask.
    const std::size_t last = mask.rfind(';');
    if (last != std::string_view::npos && last + 2 == mask.size()) {
        blank_ = mask[last + 1];
        mask = mask.substr(0, last);
    }
    const std::size_t save = mask.rfind(';');
    // SAVE is also one character after a ';'. Any character other than '0' keeps the literals in
    // the text.
    if (save != std::string_view::npos && save + 2 == mask.size()) {
        save_literals_ = mask[save + 1] != '0';
        mask = mask.substr(0, save);
    }
    int letter_case = 0;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const char c = mask[i];
        // '!' takes no position and changes nothing here.
        if (c == '!') continue;
        // "<>" is tested before the single '<' so that it resets to no conversion rather than
        // lower case. The extra increment steps over its '>'.
        if (c == '<' && i + 1 < mask.size() && mask[i + 1] == '>') {
            letter_case = 0;
            ++i;
            continue;
        }
        if (c == '>') { letter_case = 1; continue; }
        if (c == '<') { letter_case = 2; continue; }
        Slot slot;
        slot.letter_case = letter_case;
        // A backslash that ends the mask has nothing to escape, so it falls through and is shown
        // as a literal '\'.
        if (c == '\\' && i + 1 < mask.size()) {
            slot.literal = mask[++i];
        } else if (IsInputKind(c)) {
            slot.kind = c;
            ++inputs_;
        } else {
            slot.literal = c == '_' ? ' ' : c;
        }
        slots_.push_back(slot);
    }
}

bool EditMask::Accepts(const Slot& slot, char c) const {
    // Required and optional kinds accept the same characters here. 'C' and 'c' take every byte
    // from 0x20 up, including those above 0x7F.
    switch (slot.kind) {
        case 'L': case 'l': return IsLetter(c);
        case 'A': case 'a': return IsLetter(c) || IsDigit(c);
        case 'C': case 'c': return static_cast<unsigned char>(c) >= 0x20;
        case '0': case '9': return IsDigit(c);
        case '#': return IsDigit(c) || c == '+' || c == '-';
        default: return false;
    }
}

char EditMask::Converted(const Slot& slot, char c) const {
    // Only ASCII letters change case; letters above 0xBF are returned unchanged.
    if (slot.letter_case == 1 && c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
    if (slot.letter_case == 2 && c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
    return c;
}

std::string EditMask::Display(std::string_view text) const {
    std::string shown;
    shown.reserve(slots_.size());
    std::size_t next = 0;  // the character of `text` for the next input position
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const Slot& slot = slots_[i];
        // Literal slots are always shown from the mask. When literals are saved, the matching
        // character of `text` is skipped without being compared to the literal.
        if (slot.kind == 0) {
            shown += slot.literal;
            if (save_literals_) ++next;  // the saved text holds the literal here
            continue;
        }
        // A text shorter than the mask leaves the remaining inputs blank, and a space or a refused
        // character also shows as blank. For example, mask "00/00" saving literals with text
        // "12/3" gives "12/3_".
        const char c = next < text.size() ? text[next] : ' ';
        ++next;
        shown += c != ' ' && Accepts(slot, c) ? Converted(slot, c) : blank_;
    }
    return shown;
}

std::string EditMask::Text(std::string_view shown) const {
    std::string text;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const Slot& slot = slots_[i];
        // Positions beyond `shown` count as blank. Any input character equal to blank_ reads as
        // empty and becomes a space.
        const char c = i < shown.size() ? shown[i] : blank_;
        if (slot.kind == 0) {
            if (save_literals_) text += slot.literal;
        } else {
            text += c == blank_ ? ' ' : c;
        }
    }
    // Blanks at the end are no input.
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::optional<EditMask::Typed> EditMask::Type(std::string_view shown, std::size_t caret,
                                              char c) const {
    // The caret may sit on a literal, so the search moves forward to the first input slot. When
    // there is none, or that slot refuses `c`, nothing is returned.
    std::size_t at = caret;
    while (at < slots_.size() && slots_[at].kind == 0) ++at;
    if (at >= slots_.size() || !Accepts(slots_[at], c)) return std::nullopt;
    // The caret goes just past the filled slot and then past any literals that follow, so it rests
    // on the next input or at the end.
    Typed typed{Display(Text(shown)), at + 1};
    typed.shown[at] = Converted(slots_[at], c);
    while (typed.caret < slots_.size() && slots_[typed.caret].kind == 0) ++typed.caret;
    return typed;
}

EditMask::Typed EditMask::Erase(std::string_view shown, std::size_t caret) const {
    // The caret is clamped to the mask length, then walks back to the nearest input before it,
    // which is blanked. For example, "12/3_" with caret 3 skips the '/' at 2, blanks slot 1 and
    // gives "1_/3_" with caret 1. With no input before the caret, the caret ends at 0 and nothing
    // is blanked.
    Typed typed{Display(Text(shown)), std::min(caret, slots_.size())};
    while (typed.caret > 0) {
        --typed.caret;
        if (slots_[typed.caret].kind != 0) {
            typed.shown[typed.caret] = blank_;
            break;
        }
    }
    return typed;
}
