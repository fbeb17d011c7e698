// The line window of the log scanner: the lines of a log from the scan
// position on, read from a byte source as they are asked for and kept in a
// ring of fixed size, so that a block reader can look ahead and the scanner
// can go back to a line inside a block that broke.
//
// A line ends at "\n" (a lone "\r" ends none); a "\r" before it is dropped,
// and so is a dump's page prompt at the start of a line, with the "\r" after
// it that lets the next line overwrite it. Tabs are expanded first, on the
// whole line (input/line_prefix.hpp): the printers write none, so a tab is an
// editor's in place of spaces. With a logger's prefix
// (input/line_prefix.hpp) a line's prefix is taken off then; where the prefix names
// the line's writer, a line of another writer than the front line's is
// foreign to it: the window shows it to the block readers as a line that
// fits no block, so that no block holds lines of two writers.
//
// Lines that a block took past its first (threads that print at once
// interleave their records' lines) are taken out of the window: the block
// readers see the lines between them as adjacent. A line may also be marked
// as one that two blocks could both have had, so that the blocks holding it
// are told apart from those whose lines are theirs alone.
//
// Of a source whose reads come short with what has been written (a followed
// log, a pipe), a line is taken once it is whole; when none comes for
// kQuietMilliseconds the text is quiet: the window then shows the lines it
// has as all there are, until settle() waits for more, so that a block at
// the end of what was written can be decided if no further line could
// change it.
#ifndef QAXDBG_SCAN_LINE_WINDOW_HPP
#define QAXDBG_SCAN_LINE_WINDOW_HPP

#include "input/line_prefix.hpp"
#include "input/reader.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qax {

// The longest line that can belong to a block; longer lines are passed over.
inline constexpr std::size_t kScanMaxLine = 4096;

// How long a text whose writer went quiet is waited for before the blocks
// at its end are decided from the lines there are.
inline constexpr int kQuietMilliseconds = 250;

// A line of a log as the scanner reads it, from its text without its "\n":
// without its "\r" and the page prompts at its start (a paged dump leaves its
// prompt in front of the next line, with the "\r" a key other than q writes,
// or alone where the reader quit at it and the program wrote on).
struct NormalLine {
    std::string_view text;
    bool overlong;                // longer than a block's line may be
    bool after_quit;              // a prompt the reader quit at stood before it
    std::string_view prefix = {}; // the logger's prefix taken off (none: empty)
    std::string_view writer = {}; // the writer the prefix names, in it
};
// The tabs expanded (into scratch, if it has any), then with a logger's
// prefix (when prefix is not null) the prefix taken off, then as above.
NormalLine normal_line(std::string_view raw, const LinePrefix *prefix, std::string &scratch);

// The most bytes of a line kept with a logger's prefix: a block's longest
// line, and room for the prefix.
inline constexpr std::size_t kScanMaxPrefixedLine = 2 * kScanMaxLine;

struct LogLine {
    std::string text; // without its line end, "\r" or prompts
    bool overlong = false;
    bool after_quit = false; // a prompt the reader quit at stood before it: a dump ended
    std::string prefix;      // the logger's prefix taken off, if any
    std::uint64_t run = 0;   // lines of one run have one writer
    // Without a prefix, the text of a line that held a tab as it was
    // written (without its "\r" and prompts), which a line passed over
    // shows; else empty.
    std::string written;
    std::string_view shown() const
    {
        return written.empty() ? std::string_view(text) : std::string_view(written);
    }
};

class LineWindow {
  public:
    // Keeps up to capacity lines from the front on; the source's first line
    // is number first_line (a scan may start inside a log). With prefix,
    // each line's logger prefix is taken off.
    LineWindow(ByteSource &source, std::size_t capacity, std::uint64_t first_line = 1,
               const LinePrefix *prefix = nullptr);

    // The line k places after the front, read if need be; null past the end
    // of the text or past the window's capacity. A line of another writer
    // than the front line's fits no block: it comes as an empty overlong
    // line.
    //
    // Lines taken are not counted; with a view (show()), k is the view's
    // k-th line, and none lies past the view.
    const LogLine *at(std::size_t k)
    {
        if (!view_.empty()) {
            if (k >= view_.size()) {
                return nullptr;
            }
            k = view_[k];
        }
        if (!taken_.empty()) {
            k = place(k);
        }
        const LogLine *line = k < size_ ? &ring_[(head_ + k) & mask_] : read_to(k);
        return line == nullptr || line->run == ring_[head_].run ? line : &foreign_;
    }

    // Shows only the lines of view (the places of at() without a view, in
    // order), until show_all(); view stays valid that long.
    void show(std::span<const std::size_t> view)
    {
        view_ = view;
    }
    void show_all()
    {
        view_ = {};
    }

    // The number of the line at k (at() without a view).
    std::uint64_t number_of(std::size_t k) const
    {
        return front_number_ + (taken_.empty() ? k : place(k));
    }
    // Takes line number out of the window (a line past the front's).
    void take(std::uint64_t number);
    // Marks line number: two blocks could both have had it (contested), or
    // the line after it in its block could be another block's (open).
    enum class Mark : std::uint8_t { contested = 1, open = 2 };
    void mark(std::uint64_t number, Mark mark);
    bool marked(std::uint64_t number, Mark mark) const;
    // A digest of the lines taken and marked from the front on (0: none):
    // two scans at one line with the same digest see the same window.
    std::uint64_t marks_digest() const;
    // The line k places after the front if it has been read, else null
    // (whoever wrote it).
    const LogLine *peek(std::size_t k) const
    {
        return k < size_ ? &ring_[(head_ + k) & mask_] : nullptr;
    }

    // Drops the first n characters of the front line (what a time took).
    void erase_front(std::size_t n);
    // Makes text the front line's again (after erase_front, to try another
    // length).
    void restore_front(std::string_view text);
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

    // True when a line was asked for past the lines read and none came
    // within the quiet time: at() shows no more lines until settle().
    bool quiet() const
    {
        return quiet_;
    }
    // After quiet(): the next line asked for is waited for as long as it
    // takes (or the end of the text).
    void settle()
    {
        quiet_ = false;
        patient_ = true;
    }
    // The lines read from the front on.
    std::size_t lines_read() const
    {
        return size_;
    }

  private:
    // at() of a line not read yet.
    const LogLine *read_to(std::size_t k);
    // The place after the front of the line at k, past the lines taken:
    // the least r with r = k + (the lines taken up to r), found by rising
    // to it (a block takes few lines, and rarely next to one another).
    std::size_t place(std::size_t k) const;
    bool fill();
    // Of a source that comes short: whether a whole line (or the end, or
    // more than the buffer holds) is in the buffer, reading what comes
    // within the quiet time; false, quiet, when it did not come.
    bool whole_line_buffered();
    bool read_line(LogLine &line);
    void take_prefix(LogLine &line);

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
    bool live_ = false;    // the source comes short with what has been written
    bool quiet_ = false;   // see quiet()
    bool patient_ = false; // see settle()
    const LinePrefix *prefix_ = nullptr;
    std::string raw_;       // a prefixed line as read
    std::string scratch_;   // a line with its tabs expanded
    std::string writer_;    // the writer of the last line read
    std::uint64_t run_ = 0; // and its run
    LogLine foreign_;       // what a line of another writer shows
    std::span<const std::size_t> view_;
    // The numbers of the lines taken, ascending, all past the front; and
    // the lines marked, by number.
    std::vector<std::uint64_t> taken_;
    std::vector<std::pair<std::uint64_t, std::uint8_t>> marks_;
};

} // namespace qax

#endif // QAXDBG_SCAN_LINE_WINDOW_HPP
