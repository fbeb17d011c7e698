// The line window of the log scanner: the lines of a log from the scan
// position on, read from a byte source as they are asked for and kept in a
// ring of fixed size, so that a block reader can look ahead and the scanner
// can go back to a line inside a block that broke.
//
// A line ends at "\n"; a "\r" before it is dropped, and so is a dump's page
// prompt at the start of a line, with the "\r" after it that lets the next
// line overwrite it.
#ifndef QAXDBG_SCAN_LINE_WINDOW_HPP
#define QAXDBG_SCAN_LINE_WINDOW_HPP

#include "input/reader.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qax {

// The longest line that can belong to a block; longer lines are passed over.
inline constexpr std::size_t kScanMaxLine = 4096;

// A line of a log as the scanner reads it, from its text without its "\n":
// without its "\r" and the page prompts at its start (a paged dump leaves its
// prompt in front of the next line, with the "\r" a key other than q writes,
// or alone where the reader quit at it and the program wrote on).
struct NormalLine {
    std::string_view text;
    bool overlong;   // longer than a block's line may be
    bool after_quit; // a prompt the reader quit at stood before it
};
NormalLine normal_line(std::string_view raw);

struct LogLine {
    std::string text; // without its line end, "\r" or prompts
    bool overlong = false;
    bool after_quit = false; // a prompt the reader quit at stood before it: a dump ended
};

class LineWindow {
  public:
    // Keeps up to capacity lines from the front on; the source's first line
    // is number first_line (a scan may start inside a log).
    LineWindow(ByteSource &source, std::size_t capacity, std::uint64_t first_line = 1);

    // The line k places after the front, read if need be; null past the end
    // of the text or past the window's capacity.
    const LogLine *at(std::size_t k)
    {
        return k < size_ ? &ring_[(head_ + k) & mask_] : read_to(k);
    }
    // The line k places after the front if it has been read, else null.
    const LogLine *peek(std::size_t k) const
    {
        return k < size_ ? &ring_[(head_ + k) & mask_] : nullptr;
    }

    // Drops the first n characters of the front line (what a time took).
    void erase_front(std::size_t n);
    // Drops the first k lines.
    void drop(std::size_t k);

    // The number of the front line, from 1.
    std::uint64_t front_number() const
    {
        return front_number_;
    }

    // True when the text source failed (rather than ended).
    bool failed() const
    {
        return source_.failed();
    }

  private:
    // at() of a line not read yet.
    const LogLine *read_to(std::size_t k);
    bool fill();
    bool read_line(LogLine &line);

    ByteSource &source_;
    // The ring's size is a power of two, so that a place in it is a mask
    // away (every line is looked at many times); at most capacity_ of its
    // lines are used.
    std::vector<LogLine> ring_;
    std::size_t mask_ = 0;
    std::size_t capacity_ = 0;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
    std::uint64_t front_number_ = 1;
    std::vector<unsigned char> buffer_; // what the source gave, read from pos_ to len_
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool ended_ = false;
};

} // namespace qax

#endif // QAXDBG_SCAN_LINE_WINDOW_HPP
