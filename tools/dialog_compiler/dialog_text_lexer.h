#pragma once

// The tokens of the dialog text form (dialog_text.h).

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qordialog {

// A mistake in the text; what() is "line N: ...".
class TextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TokenKind { Word, Number, Text, Punct, End };

// A piece of a text literal: a quoted part, or a #N code.
struct TextPart {
    bool is_code = false;
    std::string text;
    std::uint32_t code = 0;
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;             // Word, Number, Punct (one character)
    std::vector<TextPart> parts;  // Text
    int line = 0;
};

std::string Describe(const Token& token);

class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    const Token& Peek();
    Token Next();

    // Hexadecimal bytes up to the closing character (consumed), blanks and line breaks
    // ignored; only right after the opening token, with nothing peeked.
    std::string HexUntil(char close);
    // Hexadecimal bytes up to the end of the current line.
    std::string HexToLineEnd();

    // At the line of the last token taken with Next(), or at a given line.
    [[noreturn]] void Fail(const std::string& message) const { FailAt(last_line_, message); }
    [[noreturn]] void FailAt(int line, const std::string& message) const;

private:
    Token Scan();
    void SkipBlanks();
    Token ScanText();
    std::uint32_t ScanCode();
    std::string Hex(std::string_view digits);

    std::string_view text_;
    std::size_t at_ = 0;
    int line_ = 1;
    int last_line_ = 1;
    std::optional<Token> peeked_;
};

}  // namespace qordialog
