/*
 * Converts between a list of texts and one delimited line. Writing quotes only the elements that
 * need it and doubles any inner quote. Reading moves one position through the text, taking a
 * quoted or bare element, then skipping blanks and at most one comma.
 */
#include "comma_text.h"

namespace {

bool IsBlankOrControl(char c) {
    // The cast to unsigned char keeps bytes above 0x7F from counting as blanks; as signed chars
    // they would be negative and fall below ' '.
    return static_cast<unsigned char>(c) <= ' ';
}

bool NeedsQuotes(std::string_view element, char delimiter) {
    for (const char c : element) {
        if (IsBlankOrControl(c) || c == delimiter || c == '"') return true;
    }
    return false;
}

// Reads a quoted element starting at text[position] == '"'; moves position behind it.
std::string ReadQuoted(std::string_view text, std::size_t& position) {
    std::string element;
    ++position;
    while (position < text.size()) {
        const char c = text[position++];
        if (c != '"') {
            element += c;
        } else if (position < text.size() && text[position] == '"') {
            element += '"';
            ++position;
        } else {
            break;
        }
    }
    return element;
}

void SkipBlanks(std::string_view text, std::size_t& position) {
    while (position < text.size() && IsBlankOrControl(text[position])) ++position;
}

}  // namespace

std::string ToCommaText(const std::vector<std::string>& elements) {
    return ToDelimitedText(elements, ',');
}

std::string ToDelimitedText(const std::vector<std::string>& elements, char delimiter) {
    // Without this case a single empty element would be written as empty text, and empty text
    // reads back as no elements at all.
    if (elements.size() == 1 && elements[0].empty()) return "\"\"";
    std::string text;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0) text += delimiter;
        const std::string& element = elements[i];
        if (!NeedsQuotes(element, delimiter)) {
            text += element;
            continue;
        }
        text += '"';
        for (const char c : element) {
            if (c == '"') text += '"';
            text += c;
        }
        text += '"';
    }
    return text;
}

std::vector<std::string> FromCommaText(std::string_view text) {
    std::vector<std::string> elements;
    std::size_t position = 0;
    SkipBlanks(text, position);
    while (position < text.size()) {
        if (text[position] == '"') {
            elements.push_back(ReadQuoted(text, position));
        } else {
            const std::size_t start = position;
            while (position < text.size() && !IsBlankOrControl(text[position]) &&
                   text[position] != ',') {
                ++position;
            }
            elements.emplace_back(text.substr(start, position - start));
        }
        SkipBlanks(text, position);
        if (position < text.size() && text[position] == ',') {
            ++position;
            // A trailing comma has no element after it, so the empty element is added here: "a,"
            // gives "a" and "". For "a,,b", the second comma is read as a bare element of zero
            // length.
            if (position == text.size()) elements.emplace_back();
            SkipBlanks(text, position);
        }
    }
    return elements;
}
