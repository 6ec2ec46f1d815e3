/*
 * Splits a ByteSource into lines through a 64 KiB buffer: Fill refills it when it is used up,
 * AtEnd swallows the LF that may follow a CR that ended the previous line, and NextLine, Rest and
 * RestLines build on both.
 */
#include "text_file_lines.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::size_t kPieceSize = 64 * 1024;

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

}  // namespace

TextFileLines::TextFileLines(std::unique_ptr<ByteSource> source)
    : source_(std::move(source)), buffer_(kPieceSize) {}

bool TextFileLines::Fill() {
    while (position_ == size_) {
        // Once a read has failed the source is not read again, and the lines end there.
        if (source_->Failed()) return false;
        size_ = source_->Read(buffer_.data(), buffer_.size());
        position_ = 0;
        if (size_ == 0) return false;
    }
    return true;
}

bool TextFileLines::AtEnd() {
    if (!Fill()) return true;
    if (line_feed_may_follow_) {
        line_feed_may_follow_ = false;
        if (buffer_[position_] == '\n') {
            ++position_;
            // The LF may have been the last byte of the file, so the text can end right after it.
            return !Fill();
        }
    }
    return false;
}

std::optional<std::string> TextFileLines::NextLine() {
    if (AtEnd()) return std::nullopt;
    std::string line;
    while (Fill()) {
        const auto begin = buffer_.begin() + static_cast<std::ptrdiff_t>(position_);
        const auto end = buffer_.begin() + static_cast<std::ptrdiff_t>(size_);
        const auto stop = std::find_if(begin, end, IsLineBreak);
        line.append(begin, stop);
        position_ = static_cast<std::size_t>(stop - buffer_.begin());
        // No break in this piece: the line goes on in the next one, which Fill reads on the next
        // pass.
        if (stop == end) continue;
        // CR LF is one line break: an LF after this CR, in this piece or the next, is skipped
        // when the next line is asked for.
        line_feed_may_follow_ = *stop == '\r';
        ++position_;
        break;
    }
    return line;
}

std::string TextFileLines::Rest(std::string_view separator) {
    std::string text;
    bool first = true;
    for (std::optional<std::string> line = NextLine(); line; line = NextLine()) {
        if (!first) text += separator;
        text += *line;
        first = false;
    }
    return text;
}

std::vector<std::string> TextFileLines::RestLines() {
    std::vector<std::string> lines;
    for (std::optional<std::string> line = NextLine(); line; line = NextLine()) {
        lines.push_back(std::move(*line));
    }
    return lines;
}
