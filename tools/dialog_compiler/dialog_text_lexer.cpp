/*
 * Splits dialog text into tokens: words, numbers, single-character punctuation, End, and text
 * literals built from quoted parts and #N character codes. Peek scans one token ahead and caches
 * it in peeked_, and Next hands that cached token out before scanning again. Next also records
 * last_line_ so that Fail reports the line of the last consumed token. HexUntil and HexToLineEnd
 * read raw hexadecimal straight from at_, outside the token stream, so they refuse to run while a
 * token is peeked. line_ advances on each newline that SkipBlanks or HexUntil passes.
 */
#include "dialog_text_lexer.h"

#include <cctype>

namespace qordialog {
namespace {

bool IsWordStart(char c) {
    // '@' lets directive words such as @resource-name scan as one Word, and IsWordChar's '-' keeps
    // the hyphen inside it.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '@';
}

bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for a non-hex character so Hex can name it in the error.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string Describe(const Token& token) {
    switch (token.kind) {
        case TokenKind::End: return "the end of the text";
        case TokenKind::Text: return "a text";
        default: return "'" + token.text + "'";
    }
}

void Lexer::FailAt(int line, const std::string& message) const {
    throw TextError("line " + std::to_string(line) + ": " + message);
}

const Token& Lexer::Peek() {
    // Scan runs once per token, so repeated Peek calls return the same cached token.
    if (!peeked_) peeked_ = Scan();
    return *peeked_;
}

Token Lexer::Next() {
    Token token = peeked_ ? std::move(*peeked_) : Scan();
    peeked_.reset();
    // Fail reports last_line_, so errors point at the most recently consumed token rather than a
    // peeked one.
    last_line_ = token.line;
    return token;
}

void Lexer::SkipBlanks() {
    while (at_ < text_.size()) {
        const char c = text_[at_];
        if (c == '\n') {
            ++line_, ++at_;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++at_;
        } else if (text_.substr(at_).starts_with("//")) {
            while (at_ < text_.size() && text_[at_] != '\n') ++at_;
        } else {
            return;
        }
    }
}

Token Lexer::Scan() {
    SkipBlanks();
    Token token;
    token.line = line_;
    // At end of input the token keeps the default End kind, with the line where scanning stopped.
    if (at_ >= text_.size()) return token;
    const char c = text_[at_];
    if (c == '\'' || c == '#') return ScanText();
    // A lone '-' is punctuation; it starts a number only before a digit or "-inf", so "-5" is
    // Number "-5" but "-x" is Punct "-".
    const bool negative = c == '-' && at_ + 1 < text_.size();
    if (IsDigit(c) || (negative && (IsDigit(text_[at_ + 1]) || text_.substr(at_).starts_with("-inf")))) {
        token.kind = TokenKind::Number;
        const std::size_t start = at_++;
        // The body takes letters, digits and dots, and takes a sign only right after e or E, so
        // "1.5e-3" is one token while "3-4" stops at the '-'; the text is not checked here.
        while (at_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '.' ||
                ((text_[at_] == '-' || text_[at_] == '+') &&
                 (text_[at_ - 1] == 'e' || text_[at_ - 1] == 'E')))) {
            ++at_;
        }
        token.text = std::string(text_.substr(start, at_ - start));
        return token;
    }
    if (IsWordStart(c)) {
        token.kind = TokenKind::Word;
        const std::size_t start = at_++;
        while (at_ < text_.size() && IsWordChar(text_[at_])) ++at_;
        token.text = std::string(text_.substr(start, at_ - start));
        // Only the exact lower-case words nan and inf become Number.
        if (token.text == "nan" || token.text == "inf") token.kind = TokenKind::Number;
        return token;
    }
    token.kind = TokenKind::Punct;
    token.text = std::string(1, c);
    ++at_;
    return token;
}

// Quoted parts and #N codes written next to each other.
Token Lexer::ScanText() {
    Token token;
    token.kind = TokenKind::Text;
    token.line = line_;
    // Parts written with no blank between them join into one token, e.g. 'ab'#13#10'cd' gives one
    // Text with four parts; a space ends it.
    while (at_ < text_.size() && (text_[at_] == '\'' || text_[at_] == '#')) {
        TextPart part;
        if (text_[at_] == '#') {
            ++at_;
            part.is_code = true;
            part.code = ScanCode();
        } else {
            ++at_;
            for (;;) {
                if (at_ >= text_.size() || text_[at_] == '\n') Fail("a text is not closed");
                if (text_[at_] == '\'') {
                    // A doubled quote inside a quoted part stands for one quote, e.g. 'it''s'
                    // gives it's.
                    if (at_ + 1 < text_.size() && text_[at_ + 1] == '\'') {
                        part.text += '\'';
                        at_ += 2;
                        continue;
                    }
                    ++at_;
                    break;
                }
                part.text += text_[at_++];
            }
        }
        token.parts.push_back(std::move(part));
    }
    return token;
}

std::uint32_t Lexer::ScanCode() {
    std::uint32_t code = 0;
    const std::size_t start = at_;
    while (at_ < text_.size() && IsDigit(text_[at_])) {
        // code is at most 0x10FFFF before each step, so code*10+9 stays within 32 bits; #1114112
        // fails here.
        code = code * 10 + static_cast<std::uint32_t>(text_[at_++] - '0');
        if (code > 0x10FFFF) Fail("a character code is too large");
    }
    if (at_ == start) Fail("# without a number");
    return code;
}

std::string Lexer::Hex(std::string_view digits) {
    std::string bytes;
    int high = -1;
    for (const char c : digits) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        const int value = HexDigit(c);
        if (value < 0) Fail(std::string("not a hexadecimal digit: '") + c + "'");
        if (high < 0) {
            high = value;
        } else {
            // The first digit of each pair is the high nibble, e.g. "4F" gives byte 0x4F; blanks
            // may sit even between the two digits.
            bytes += static_cast<char>(high * 16 + value);
            high = -1;
        }
    }
    if (high >= 0) Fail("an odd number of hexadecimal digits");
    return bytes;
}

std::string Lexer::HexUntil(char close) {
    // A peeked token has already moved at_ past itself, so raw reading would skip it.
    if (peeked_) Fail("internal: hexadecimal bytes read after a peek");
    const std::size_t end = text_.find(close, at_);
    if (end == std::string_view::npos) Fail(std::string("'") + close + "' is missing");
    const std::string_view digits = text_.substr(at_, end - at_);
    // Newlines inside the block are counted here so later tokens keep correct line numbers.
    for (const char c : digits) line_ += c == '\n';
    at_ = end + 1;
    return Hex(digits);
}

std::string Lexer::HexToLineEnd() {
    if (peeked_) Fail("internal: hexadecimal bytes read after a peek");
    std::size_t end = text_.find('\n', at_);
    if (end == std::string_view::npos) end = text_.size();
    const std::string_view digits = text_.substr(at_, end - at_);
    // at_ is left on the '\n' so SkipBlanks counts it.
    at_ = end;
    return Hex(digits);
}

}  // namespace qordialog
