// The prefix a logger writes before every line of a program's output, found
// and taken off so that the line beneath is read as the program wrote it:
//  - syslog: "Jan  4 14:00:00 host tag[123]: ", the day padded with a space
//    (as syslog writes it) or a zero (as journalctl does), "[pid]" optional;
//  - iso: "2027-01-04T14:00:00.123456+01:00 host tag[123]: ", as journalctl
//    -o short-iso writes it: a fraction optional, the zone "Z", "+hh:mm",
//    "+hhmm" (or with "-") or none;
//  - regex:PATTERN: the longest match of PATTERN at the line's start
//    (prefix_regex.hpp).
// The syslog and iso shapes name their writer, "host tag[pid]": lines of
// different writers never belong to one block.
//
// Tabs are expanded to stops every 8 columns on the whole line before the
// prefix is looked for (a column is a UTF-8 character).
#ifndef QAXDBG_INPUT_LINE_PREFIX_HPP
#define QAXDBG_INPUT_LINE_PREFIX_HPP

#include "input/prefix_regex.hpp"
#include "input/reader.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qax {

// A prefix at the start of a line: its length, and where the writer it
// names stands in it (empty for a shape that names none).
struct PrefixMatch {
    std::size_t length = 0;
    std::size_t writer_begin = 0;
    std::size_t writer_length = 0;
};

class LinePrefix {
  public:
    enum class Shape : std::uint8_t { syslog, iso, regex };

    // The prefix that --prefix's value spec asks for ("syslog", "iso" or
    // "regex:PATTERN"); none, with a message in error ("column 3
    // of the pattern: nothing to repeat"), when it is bad.
    static std::optional<LinePrefix> parse(std::string_view spec, std::string &error);

    // The prefix at the start of line, if it has one.
    std::optional<PrefixMatch> match(std::string_view line) const;

    // Whether the shape names its writer.
    bool names_writer() const
    {
        return shape_ != Shape::regex;
    }

  private:
    Shape shape_ = Shape::syslog;
    std::optional<PrefixRegex> regex_;
};

// The spaces a tab at column (from 0) stands for: to the next stop of
// every 8 columns. The printers write no tab, so a tab in their lines is an
// editor's (unexpand -a) in place of spaces, and the scanner and the hex
// text reader read it back by this rule, as expand does.
inline constexpr std::size_t kTabStop = 8;
constexpr std::size_t tab_spaces(std::size_t column)
{
    return kTabStop - column % kTabStop;
}

// line with its tabs expanded to 8-column stops: line itself when it holds
// none, else scratch, filled with it.
std::string_view expand_tabs(std::string_view line, std::string &scratch);

// Whether text (a line without its prefix) is what journalctl shows in
// place of a message that is not valid text, unless run with -a:
// "[75B blob data]".
bool is_journal_blob(std::string_view text);

// A text source without the prefix of each line: the lines of text, their
// tabs expanded, each without its prefix. The prefix is looked for in a
// line's first kHead bytes; the rest of a longer line streams through.
class PrefixedText final : public ByteSource {
  public:
    static constexpr std::size_t kHead = 8192;

    PrefixedText(ByteSource &text, const LinePrefix &prefix) : text_(text), prefix_(prefix)
    {
    }
    std::size_t read(unsigned char *buffer, std::size_t size) override;
    bool failed() const override
    {
        return text_.failed();
    }

  private:
    // Reads the next part of the text into out_.
    bool refill();
    void put(unsigned char c);

    ByteSource &text_;
    const LinePrefix &prefix_;
    unsigned char in_[4096];
    std::size_t in_pos_ = 0;
    std::size_t in_len_ = 0;
    bool ended_ = false;
    std::string head_;         // a line's first bytes, while its prefix is not known
    bool in_head_ = true;      // the bytes of the current line go to head_
    std::uint64_t column_ = 0; // of the next character on the line
    std::string out_;          // to hand out, from out_pos_
    std::size_t out_pos_ = 0;
    std::string scratch_;
};

} // namespace qax

#endif // QAXDBG_INPUT_LINE_PREFIX_HPP
