#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Text files read line by line (Read from Text File, Write to Text File), over a source of bytes
// that the platform layer opens.

// The bytes of one file, in order.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Reads up to `size` bytes into `buffer` and answers how many; 0 at the end of the file. A
    // failing read answers 0 and makes Failed() true.
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;
    virtual bool Failed() const = 0;
};

// The lines of a text. A line ends at CR LF, at a lone LF or at a lone CR; the line break is not
// part of the line. Every other byte, NUL included, belongs to its line, and a line may be of any
// length. The last line needs no line break; a text that ends with one has no empty line after
// it. The source is read in pieces as the lines are asked for.
class TextFileLines {
  public:
    explicit TextFileLines(std::unique_ptr<ByteSource> source);

    // Whether no line is left (also after a failing read).
    bool AtEnd();
    // The next line, or nothing at the end.
    std::optional<std::string> NextLine();
    // Every line that is left, joined with `separator` between lines (none after the last).
    std::string Rest(std::string_view separator);
    // Every line that is left, in order.
    std::vector<std::string> RestLines();
    // Whether a read of the source failed (the lines after the failure are missing).
    bool Failed() const { return source_->Failed(); }

  private:
    // Makes at least one unread byte present, reading the source when the buffer is used up;
    // false at the end of the file.
    bool Fill();

    std::unique_ptr<ByteSource> source_;
    std::vector<char> buffer_;
    std::size_t position_ = 0;
    std::size_t size_ = 0;
    bool line_feed_may_follow_ = false;  // the last line ended at a CR: an LF next belongs to it
};

// The text file that Read from Text File has open between statements: its path (as the command
// compares it, lower-cased) and its lines. Belongs to the run; closed when its file reaches its
// end, when another path is read or written, and when the run ends.
struct TextFileReadState {
    std::string lowered_path;  // empty when no file is open
    std::unique_ptr<TextFileLines> lines;

    bool IsOpen() const { return lines != nullptr; }
    void Close() {
        lines.reset();
        lowered_path.clear();
    }
};
