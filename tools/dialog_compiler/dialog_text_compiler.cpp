// Compiles the dialog text form (dialog_text.h) into a dialog file.
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "dialog_text.h"
#include "dialog_text_lexer.h"
#include "extended_float.h"
#include "utf8_text.h"

namespace qordialog {
namespace {

// Type byte written before each value in the stream. kNull (0) also serves as the terminator that
// closes lists, and a bare 0 byte likewise closes sets, collection items, collections, property
// lists and child lists.
enum ValueType : std::uint8_t {
    kNull = 0, kList = 1, kInt8 = 2, kInt16 = 3, kInt32 = 4, kExtended = 5, kString = 6,
    kIdent = 7, kFalse = 8, kTrue = 9, kBinary = 10, kSet = 11, kLString = 12, kNil = 13,
    kCollection = 14, kSingle = 15, kCurrency = 16, kDate = 17, kWString = 18, kInt64 = 19,
    kUtf8String = 20, kDouble = 21,
};

// Appends the low `size` bytes of value, least significant first; higher bytes are dropped. For
// example, 0x1030 with size 2 gives 30 10.
void PutLe(std::string& out, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Copies the float's in-memory bytes as they are, so the byte order is the host's: 4 bytes for
// float, 8 for double.
template <typename Float>
void PutFloat(std::string& out, Float value) {
    unsigned char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Byte-wise comparison through std::tolower, so True, TRUE and true all match the same keyword.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Defaults give resource type 10, memory flags 0x1030 and signature "TPF0", with the header on. An
// unset stream_size means the real stream length is written; an unset resource_name means the root
// class in upper case.
struct Directives {
    std::optional<std::string> resource_name;
    std::uint16_t resource_type = 10;
    std::uint16_t memory_flags = 0x1030;
    std::optional<std::uint32_t> stream_size;
    std::string signature = "TPF0";
    bool header = true;
};

// Single-use recursive-descent compiler over one Lexer. Every failure goes through the lexer's
// Fail or FailAt, which do not return, and CompileDialogText catches the TextError. read_file_ is
// held by reference, so the caller's FileReader must outlive the Compiler.
class Compiler {
public:
    Compiler(std::string_view text, const FileReader& read_file)
        : lexer_(text), read_file_(read_file) {}

    // Directives must come first, then exactly one root record, which follows the signature in the
    // stream; any token left after its end is an error. The header is 0xFF, type (2 bytes), name,
    // NUL, flags (2), size (4), and then the stream. Example: root class TForm1 with no
    // @resource-name gives the name "TFORM1", and the size is the stream length counting the
    // 4-byte signature.
    std::string Run() {
        Directives directives = ReadDirectives();
        std::string stream = directives.signature;
        std::string root_class;
        Record(stream, 0, &root_class);
        if (lexer_.Peek().kind != TokenKind::End) {
            lexer_.FailAt(lexer_.Peek().line, "text after the last end");
        }
        // With @no-header, the resource name, type, flags and size are all ignored.
        if (!directives.header) return stream;
        std::string file;
        file += '\xFF';
        PutLe(file, directives.resource_type, 2);
        std::string name = directives.resource_name.value_or(Upper(root_class));
        file += name;
        file += '\0';
        PutLe(file, directives.memory_flags, 2);
        // An @stream-size value is written even when it differs from the real length.
        PutLe(file, directives.stream_size.value_or(static_cast<std::uint32_t>(stream.size())), 4);
        return file + stream;
    }

private:
    [[noreturn]] void Fail(const std::string& message) { lexer_.Fail(message); }

    static std::string Upper(std::string text) {
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    }

    // Reads one token as decimal, or as hexadecimal after "0x", and requires the whole token to
    // parse within maximum. For example, "0x1030" gives 4144, "70000" fails against 0xFFFF, and
    // "-1" fails because unsigned from_chars takes no sign.
    std::uint64_t Unsigned(std::uint64_t maximum) {
        const Token token = lexer_.Next();
        std::uint64_t value = 0;
        const char* end = token.text.data() + token.text.size();
        int base = 10;
        const char* start = token.text.data();
        if (token.text.starts_with("0x")) base = 16, start += 2;
        const auto result = std::from_chars(start, end, value, base);
        if (token.kind != TokenKind::Number || result.ec != std::errc() || result.ptr != end ||
            value > maximum) {
            Fail("expected a number up to " + std::to_string(maximum));
        }
        return value;
    }

    // Consumes words starting with '@' until the first other token; an unknown @word fails.
    Directives ReadDirectives() {
        Directives d;
        while (lexer_.Peek().kind == TokenKind::Word && lexer_.Peek().text.starts_with("@")) {
            const std::string name = lexer_.Next().text;
            if (name == "@resource-name") {
                const Token token = lexer_.Next();
                if (token.kind != TokenKind::Word && token.kind != TokenKind::Text) {
                    Fail("expected a resource name");
                }
                // A quoted name may use #N byte codes; a bare word is taken as it is.
                d.resource_name = token.kind == TokenKind::Text ? EightBit(token) : token.text;
            } else if (name == "@resource-type") {
                d.resource_type = static_cast<std::uint16_t>(Unsigned(0xFFFF));
            } else if (name == "@memory-flags") {
                d.memory_flags = static_cast<std::uint16_t>(Unsigned(0xFFFF));
            } else if (name == "@stream-size") {
                d.stream_size = static_cast<std::uint32_t>(Unsigned(0xFFFFFFFF));
            } else if (name == "@signature") {
                d.signature = EightBit(Expect(TokenKind::Text));
            } else if (name == "@no-header") {
                d.header = false;
            } else {
                Fail("unknown directive " + name);
            }
        }
        return d;
    }

    Token Expect(TokenKind kind) {
        Token token = lexer_.Next();
        if (token.kind != kind) Fail("unexpected " + Describe(token));
        return token;
    }

    void ExpectPunct(char c) {
        const Token token = lexer_.Next();
        if (token.kind != TokenKind::Punct || token.text[0] != c) {
            Fail(std::string("expected '") + c + "' instead of " + Describe(token));
        }
    }

    bool PeekPunct(char c) {
        const Token& token = lexer_.Peek();
        return token.kind == TokenKind::Punct && token.text[0] == c;
    }

    // Writes a 1-byte length and then the bytes. For example, "Font.Name" becomes 09 followed by 9
    // bytes. Texts longer than 255 bytes are refused because the length must fit one byte.
    void PutShortText(std::string& out, const std::string& text) {
        if (text.size() > 255) Fail("a name or short text longer than 255 bytes");
        out += static_cast<char>(text.size());
        out += text;
    }

    // object|inherited|inline [Name] : Class [N], then properties, children, end.
    void Record(std::string& out, int depth, std::string* class_name = nullptr) {
        // inherited sets flag 1, inline sets flag 4, and a [N] position sets flag 2. The prefix
        // byte 0xF0|flags is written only when some flag is set.
        const Token keyword = Expect(TokenKind::Word);
        std::uint8_t flags = 0;
        if (keyword.text == "inherited") {
            flags |= 1;
        } else if (keyword.text == "inline") {
            flags |= 4;
        } else if (keyword.text != "object") {
            Fail("expected object, inherited or inline instead of " + Describe(keyword));
        }
        std::string name;
        // The name is optional: "object : TFoo" writes a zero-length name.
        if (!PeekPunct(':')) name = Expect(TokenKind::Word).text;
        ExpectPunct(':');
        const std::string klass = Expect(TokenKind::Word).text;
        // Only the root call passes class_name; it feeds the default resource name.
        if (class_name != nullptr) *class_name = klass;
        std::string position;
        // The position is parsed as a full value into a buffer because it must be written after
        // the prefix byte. For example, "inherited A: TB [3]" gives F3 02 03, then the class and
        // name.
        if (PeekPunct('[')) {
            lexer_.Next();
            flags |= 2;
            Value(position, depth);
            ExpectPunct(']');
        }
        if (flags != 0) out += static_cast<char>(0xF0 | flags);
        out += position;
        PutShortText(out, klass);
        PutShortText(out, name);
        // Tracks whether the property list's closing 0 is still owed. An empty record ends in 00
        // 00: the properties end, then the children end. The first child writes the property
        // terminator once.
        bool in_properties = true;
        for (;;) {
            const Token& next = lexer_.Peek();
            if (next.kind != TokenKind::Word) lexer_.FailAt(next.line, "unexpected " + Describe(next));
            if (next.text == "end") {
                lexer_.Next();
                if (in_properties) out += '\0';
                out += '\0';
                return;
            }
            // Raw bytes go in place without changing the in_properties state.
            if (next.text == "raw") {
                lexer_.Next();
                out += lexer_.HexToLineEnd();
            } else if (next.text == "object" || next.text == "inherited" || next.text == "inline") {
                // The nesting limit bounds recursion depth on deeply nested input.
                if (depth + 1 > 1000) Fail("records nested too deeply");
                if (in_properties) out += '\0';
                in_properties = false;
                Record(out, depth + 1);
            } else {
                // Properties must precede children because the stream closes the property list
                // before the first child record.
                if (!in_properties) lexer_.FailAt(next.line, "a property after a child record");
                Property(out, depth);
            }
        }
    }

    // The path must be a single word token; its text is written as a short text before the value.
    void Property(std::string& out, int depth) {
        PutShortText(out, Expect(TokenKind::Word).text);
        ExpectPunct('=');
        Value(out, depth);
    }

    // Dispatches on the token kind. The depth check bounds recursion through lists and
    // collections.
    void Value(std::string& out, int depth) {
        if (depth > 1000) Fail("values nested too deeply");
        const Token token = lexer_.Next();
        switch (token.kind) {
            case TokenKind::Number: return Number(out, token);
            // A bare text becomes a short text when it fits in 255 bytes, otherwise a long text.
            case TokenKind::Text: return EightBitText(out, JoinedText(token), false);
            case TokenKind::Word: return WordValue(out, token, depth);
            case TokenKind::Punct: return Structured(out, token.text[0], depth);
            case TokenKind::End: Fail("a value is missing at the end of the text");
        }
    }

    // A text token and any `+ text` after it, as its parts.
    std::vector<TextPart> JoinedText(const Token& first) {
        std::vector<TextPart> parts = first.parts;
        while (PeekPunct('+')) {
            lexer_.Next();
            const Token more = Expect(TokenKind::Text);
            parts.insert(parts.end(), more.parts.begin(), more.parts.end());
        }
        return parts;
    }

    std::string EightBit(const Token& token) { return EightBitParts(token.parts); }

    // Quoted parts are copied byte for byte, so UTF-8 in the source passes through. A #N above 255
    // is refused.
    std::string EightBitParts(const std::vector<TextPart>& parts) {
        std::string bytes;
        for (const TextPart& part : parts) {
            if (!part.is_code) {
                bytes += part.text;
            } else if (part.code > 255) {
                Fail("#" + std::to_string(part.code) + " is not a byte");
            } else {
                bytes += static_cast<char>(part.code);
            }
        }
        return bytes;
    }

    // Text of 255 bytes or fewer becomes kString with a 1-byte length; anything longer, or
    // anything under long(), becomes kLString with a 4-byte length. For example, 300 bytes gives
    // 0C 2C 01 00 00 and then the bytes.
    void EightBitText(std::string& out, const std::vector<TextPart>& parts, bool force_long) {
        const std::string bytes = EightBitParts(parts);
        if (bytes.size() <= 255 && !force_long) {
            out += static_cast<char>(kString);
            PutShortText(out, bytes);
        } else {
            out += static_cast<char>(kLString);
            PutLength(out, bytes.size());
            out += bytes;
        }
    }

    // Writes a 4-byte little-endian length capped at 0x7FFFFFFF.
    void PutLength(std::string& out, std::size_t length) {
        if (length > 0x7FFFFFFF) Fail("a value longer than 2 GiB");
        PutLe(out, length, 4);
    }

    // Any '.', 'e', 'E' or 'n' sends the number to the float path; the 'n' catches nan, inf and
    // -inf. So "1e3" becomes extended, and "12" becomes int8.
    void Number(std::string& out, const Token& token) {
        if (token.text.find_first_of(".eEn") != std::string::npos) {
            return PutExtended(out, ParseFloat(token));
        }
        PutInteger(out, ParseInteger(token), 0);
    }

    // Reads base 10 over the whole token. Values beyond the 64-bit range make from_chars report an
    // error, which is refused.
    std::int64_t ParseInteger(const Token& token) {
        std::int64_t value = 0;
        const char* end = token.text.data() + token.text.size();
        const auto result = std::from_chars(token.text.data(), end, value);
        if (token.kind != TokenKind::Number || result.ec != std::errc() || result.ptr != end) {
            Fail("not a 64-bit integer: " + token.text);
        }
        return value;
    }

    // Every float form passes through a double first, so extended values carry at most double
    // precision. Only extended80(...) sets all 10 bytes directly.
    double ParseFloat(const Token& token) {
        if (token.text == "nan") return std::numeric_limits<double>::quiet_NaN();
        if (token.text == "inf") return std::numeric_limits<double>::infinity();
        if (token.text == "-inf") return -std::numeric_limits<double>::infinity();
        double value = 0;
        const char* end = token.text.data() + token.text.size();
        const auto result = std::from_chars(token.text.data(), end, value);
        if (token.kind != TokenKind::Number || result.ec != std::errc() || result.ptr != end) {
            Fail("not a number: " + token.text);
        }
        return value;
    }

    // width 0: the smallest type that holds the value.
    void PutInteger(std::string& out, std::int64_t value, int width) {
        if (width == 0) {
            width = value >= -128 && value <= 127           ? 1
                    : value >= -32768 && value <= 32767     ? 2
                    : value >= INT32_MIN && value <= INT32_MAX ? 4
                                                               : 8;
        }
        const std::int64_t low = width == 8 ? INT64_MIN : -(std::int64_t{1} << (8 * width - 1));
        const std::int64_t high = width == 8 ? INT64_MAX : (std::int64_t{1} << (8 * width - 1)) - 1;
        if (value < low || value > high) Fail("integer out of range for its width");
        out += static_cast<char>(width == 1 ? kInt8 : width == 2 ? kInt16 : width == 4 ? kInt32 : kInt64);
        PutLe(out, static_cast<std::uint64_t>(value), width);
    }

    void PutExtended(std::string& out, double value) {
        out += static_cast<char>(kExtended);
        const auto bytes = DoubleToExtended(value);
        out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    // A word followed directly by '(' is taken as a typed literal. Otherwise True, False, nil and
    // null are matched without regard to case, and any other word is written as an identifier.
    void WordValue(std::string& out, const Token& token, int depth) {
        const std::string& word = token.text;
        if (PeekPunct('(')) {
            lexer_.Next();
            TypedLiteral(out, word, depth);
            return;
        }
        if (EqualsNoCase(word, "True")) {
            out += static_cast<char>(kTrue);
        } else if (EqualsNoCase(word, "False")) {
            out += static_cast<char>(kFalse);
        } else if (EqualsNoCase(word, "nil")) {
            out += static_cast<char>(kNil);
        } else if (EqualsNoCase(word, "null")) {
            out += static_cast<char>(kNull);
        } else {
            out += static_cast<char>(kIdent);
            PutShortText(out, word);
        }
    }

    // int8( ... ), wide( ... ) and the other forms with a type name and parentheses.
    void TypedLiteral(std::string& out, const std::string& type, int depth) {
        static const struct {
            const char* name;
            int width;
        } kIntegers[] = {{"int8", 1}, {"int16", 2}, {"int32", 4}, {"int64", 8}};
        for (const auto& integer : kIntegers) {
            if (type == integer.name) {
                PutInteger(out, ParseInteger(lexer_.Next()), integer.width);
                return ExpectPunct(')');
            }
        }
        if (type == "raw") {
            out += lexer_.HexUntil(')');
            return;
        }
        if (type == "extended80") {
            const std::string bytes = lexer_.HexUntil(')');
            if (bytes.size() != 10) Fail("extended80 needs exactly 10 bytes");
            out += static_cast<char>(kExtended);
            out += bytes;
            return;
        }
        if (type == "picture") return PictureValue(out);
        if (type == "currency") {
            out += static_cast<char>(kCurrency);
            // Currency is stored as a signed 64-bit integer scaled by 10000.
            PutLe(out, static_cast<std::uint64_t>(ParseCurrency(lexer_.Next())), 8);
        } else if (type == "extended") {
            PutExtended(out, ParseFloat(lexer_.Next()));
        } else if (type == "single") {
            out += static_cast<char>(kSingle);
            PutFloat(out, static_cast<float>(ParseFloat(lexer_.Next())));
        } else if (type == "double" || type == "date") {
            out += static_cast<char>(type == "date" ? kDate : kDouble);
            PutFloat(out, ParseFloat(lexer_.Next()));
        } else if (type == "long") {
            EightBitText(out, JoinedText(Expect(TokenKind::Text)), true);
        } else if (type == "utf8") {
            const std::string bytes = EightBitParts(JoinedText(Expect(TokenKind::Text)));
            out += static_cast<char>(kUtf8String);
            PutLength(out, bytes.size());
            out += bytes;
        } else if (type == "wide") {
            WideText(out, JoinedText(Expect(TokenKind::Text)));
        } else if (type == "ident") {
            out += static_cast<char>(kIdent);
            PutShortText(out, EightBitParts(JoinedText(Expect(TokenKind::Text))));
        } else {
            Fail("unknown value form " + type + "(...)");
        }
        (void)depth;
        ExpectPunct(')');
    }

    // Pads the decimals to four digits and parses digits plus decimals as one integer. For
    // example, "-12.3456" gives -123456, and "1.5" gives 15000. More than four decimals, or an
    // empty integer part as in ".5", is refused.
    std::int64_t ParseCurrency(const Token& token) {
        std::string_view text = token.text;
        const bool negative = text.starts_with('-');
        if (negative) text.remove_prefix(1);
        const std::size_t dot = text.find('.');
        std::string digits(text.substr(0, dot));
        std::string decimals = dot == std::string_view::npos ? "" : std::string(text.substr(dot + 1));
        if (decimals.size() > 4) Fail("currency has at most four decimals");
        decimals.resize(4, '0');
        Token whole;
        whole.kind = TokenKind::Number;
        whole.text = (negative ? "-" : "") + digits + decimals;
        if (digits.empty()) Fail("not a currency value: " + token.text);
        return ParseInteger(whole);
    }

    // Quoted parts are converted from UTF-8 to UTF-16, and each #N up to 0xFFFF becomes one unit.
    // The length counts units, not bytes: 'é' gives length 1 and 2 data bytes.
    void WideText(std::string& out, const std::vector<TextPart>& parts) {
        std::u16string units;
        for (const TextPart& part : parts) {
            if (!part.is_code) {
                units += Utf8ToUtf16(part.text);
            } else if (part.code > 0xFFFF) {
                Fail("#" + std::to_string(part.code) + " is not a UTF-16 unit");
            } else {
                units += static_cast<char16_t>(part.code);
            }
        }
        out += static_cast<char>(kWString);
        PutLength(out, units.size());
        for (const char16_t unit : units) PutLe(out, unit, 2);
    }

    // Builds a binary value holding the class as a short text, an optional length prefix and the
    // file bytes. Example: a 100-byte file as TPNGImage gives 10 + 100 = 110 bytes, with no
    // prefix. As TMetafile, the prefix would be 104, because it counts its own 4 bytes.
    void PictureValue(std::string& out) {
        const std::string klass = Expect(TokenKind::Word).text;
        ExpectPunct(',');
        const std::string path = EightBit(Expect(TokenKind::Text));
        ExpectPunct(')');
        if (!read_file_) Fail("picture files cannot be read here");
        const std::optional<std::string> file = read_file_(path);
        if (!file) Fail("cannot read the picture file " + path);
        std::string data;
        PutShortText(data, klass);
        if (klass == "TBitmap" || klass == "TJPEGImage") {
            PutLength(data, file->size());
        } else if (klass == "TMetafile") {
            PutLength(data, file->size() + 4);
        }
        data += *file;
        out += static_cast<char>(kBinary);
        PutLength(out, data.size());
        out += data;
    }

    // The opening punctuation already consumed selects the form. A '{' block is read as
    // hexadecimal up to '}' and written as kBinary with a 4-byte length.
    void Structured(std::string& out, char open, int depth) {
        switch (open) {
            case '[': return SetValue(out);
            case '(': return ListValue(out, depth);
            case '{': {
                const std::string bytes = lexer_.HexUntil('}');
                out += static_cast<char>(kBinary);
                PutLength(out, bytes.size());
                out += bytes;
                return;
            }
            case '<': return CollectionValue(out, depth);
            default: Fail(std::string("unexpected '") + open + "'");
        }
    }

    // Writes names separated by commas, closed by an empty short text (a 0 byte). [] gives 0B 00,
    // and a trailing comma before ']' is accepted.
    void SetValue(std::string& out) {
        out += static_cast<char>(kSet);
        while (!PeekPunct(']')) {
            PutShortText(out, Expect(TokenKind::Word).text);
            if (!PeekPunct(',')) break;
            lexer_.Next();
        }
        ExpectPunct(']');
        out += '\0';
    }

    // Values run until ')' and are closed by a kNull byte. A literal null is refused because a
    // reader would take it as the list's end; raw(00) writes that byte deliberately.
    void ListValue(std::string& out, int depth) {
        out += static_cast<char>(kList);
        while (!PeekPunct(')')) {
            const Token& next = lexer_.Peek();
            if (next.kind == TokenKind::Word && EqualsNoCase(next.text, "null")) {
                lexer_.FailAt(next.line, "null would end the list; write raw(00) for that");
            }
            Value(out, depth + 1);
        }
        lexer_.Next();
        out += static_cast<char>(kNull);
    }

    // Each item takes an optional index: a bare number gets the narrowest integer type, and a word
    // starting with "int" goes through Value for forms such as int16(5). A kList byte then opens
    // the item's properties, and 0 closes them. For example, < item 5 A = 1 end > gives 0E 02 05
    // 01 01 41 02 01 00 00.
    void CollectionValue(std::string& out, int depth) {
        out += static_cast<char>(kCollection);
        while (!PeekPunct('>')) {
            const Token item = Expect(TokenKind::Word);
            if (item.text != "item") Fail("expected item instead of " + Describe(item));
            if (lexer_.Peek().kind == TokenKind::Number) {
                PutInteger(out, ParseInteger(lexer_.Next()), 0);
            } else if (lexer_.Peek().kind == TokenKind::Word && lexer_.Peek().text.starts_with("int")) {
                Value(out, depth + 1);
            }
            out += static_cast<char>(kList);
            while (!(lexer_.Peek().kind == TokenKind::Word && lexer_.Peek().text == "end")) {
                Property(out, depth + 1);
            }
            lexer_.Next();
            out += '\0';
        }
        lexer_.Next();
        out += '\0';
    }

    Lexer lexer_;
    const FileReader& read_file_;
};

}  // namespace

// Only TextError is caught, so a failed compile carries a single message, and bytes stays empty
// because Run never returned.
Compiled CompileDialogText(std::string_view text, const FileReader& read_file) {
    Compiled compiled;
    try {
        compiled.bytes = Compiler(text, read_file).Run();
    } catch (const TextError& error) {
        compiled.errors.push_back(error.what());
    }
    return compiled;
}

}  // namespace qordialog
