#include "input/line_prefix.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace qax {
namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Two digits at line[i] whose value lies in [low, high]; i moves past them.
bool two_digits(std::string_view line, std::size_t &i, int low, int high)
{
    if (i + 2 > line.size() || !is_digit(line[i]) || !is_digit(line[i + 1])) {
        return false;
    }
    const int value = (line[i] - '0') * 10 + (line[i + 1] - '0');
    i += 2;
    return value >= low && value <= high;
}

bool literal(std::string_view line, std::size_t &i, char c)
{
    if (i < line.size() && line[i] == c) {
        ++i;
        return true;
    }
    return false;
}

// "hh:mm:ss" (a leap second allowed).
bool clock(std::string_view line, std::size_t &i)
{
    return two_digits(line, i, 0, 23) && literal(line, i, ':') && two_digits(line, i, 0, 59) &&
           literal(line, i, ':') && two_digits(line, i, 0, 60);
}

// "host tag[pid]: " from line[i] on (the message may be empty: ":" and the
// line's end); the writer is "host tag[pid]".
std::optional<PrefixMatch> writer_part(std::string_view line, std::size_t i)
{
    const std::size_t host = i;
    while (i < line.size() && line[i] != ' ') {
        ++i;
    }
    if (i == host || !literal(line, i, ' ')) {
        return std::nullopt;
    }
    const std::size_t tag = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '[' && line[i] != ':') {
        ++i;
    }
    if (i == tag) {
        return std::nullopt;
    }
    if (literal(line, i, '[')) {
        const std::size_t pid = i;
        while (i < line.size() && is_digit(line[i])) {
            ++i;
        }
        if (i == pid || !literal(line, i, ']')) {
            return std::nullopt;
        }
    }
    const std::size_t writer_end = i;
    if (!literal(line, i, ':')) {
        return std::nullopt;
    }
    if (i < line.size() && !literal(line, i, ' ')) {
        return std::nullopt;
    }
    return PrefixMatch{i, host, writer_end - host};
}

// "Jan  4 14:00:00 " or "Jan 04 14:00:00 ", then the writer.
std::optional<PrefixMatch> syslog_prefix(std::string_view line)
{
    static constexpr std::array<std::string_view, 12> kMonths = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (line.size() < 16 ||
        std::find(kMonths.begin(), kMonths.end(), line.substr(0, 3)) == kMonths.end() ||
        line[3] != ' ') {
        return std::nullopt;
    }
    std::size_t i = 4;
    if (line[4] == ' ') {
        if (line[5] < '1' || line[5] > '9') {
            return std::nullopt;
        }
        i = 6;
    } else if (!two_digits(line, i, 1, 31)) {
        return std::nullopt;
    }
    if (!literal(line, i, ' ') || !clock(line, i) || !literal(line, i, ' ')) {
        return std::nullopt;
    }
    return writer_part(line, i);
}

// "2027-01-04T14:00:00[.fraction][Z|+hh:mm|+hhmm] ", then the writer.
std::optional<PrefixMatch> iso_prefix(std::string_view line)
{
    std::size_t i = 0;
    for (; i < 4; ++i) {
        if (i >= line.size() || !is_digit(line[i])) {
            return std::nullopt;
        }
    }
    if (!literal(line, i, '-') || !two_digits(line, i, 1, 12) || !literal(line, i, '-') ||
        !two_digits(line, i, 1, 31) || !literal(line, i, 'T') || !clock(line, i)) {
        return std::nullopt;
    }
    if (literal(line, i, '.') || literal(line, i, ',')) {
        const std::size_t fraction = i;
        while (i < line.size() && is_digit(line[i])) {
            ++i;
        }
        if (i == fraction) {
            return std::nullopt;
        }
    }
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
        ++i;
        if (!two_digits(line, i, 0, 23)) {
            return std::nullopt;
        }
        literal(line, i, ':');
        if (!two_digits(line, i, 0, 59)) {
            return std::nullopt;
        }
    } else {
        literal(line, i, 'Z');
    }
    if (!literal(line, i, ' ')) {
        return std::nullopt;
    }
    return writer_part(line, i);
}

} // namespace

std::optional<LinePrefix> LinePrefix::parse(std::string_view spec, std::string &error)
{
    LinePrefix prefix;
    constexpr std::string_view kRegex = "regex:";
    if (spec == "syslog") {
        prefix.shape_ = Shape::syslog;
    } else if (spec == "iso") {
        prefix.shape_ = Shape::iso;
    } else if (spec.starts_with(kRegex)) {
        PrefixRegex::Error bad;
        prefix.shape_ = Shape::regex;
        prefix.regex_ = PrefixRegex::compile(spec.substr(kRegex.size()), bad);
        if (!prefix.regex_) {
            error = "column " + std::to_string(bad.column) + " of the pattern: " + bad.what;
            return std::nullopt;
        }
    } else {
        error = "expected syslog, iso or regex:PATTERN";
        return std::nullopt;
    }
    return prefix;
}

std::optional<PrefixMatch> LinePrefix::match(std::string_view line) const
{
    switch (shape_) {
    case Shape::syslog:
        return syslog_prefix(line);
    case Shape::iso:
        return iso_prefix(line);
    case Shape::regex:
        if (const std::optional<std::size_t> length = regex_->longest_prefix(line)) {
            return PrefixMatch{*length, 0, 0};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::string_view expand_tabs(std::string_view line, std::string &scratch)
{
    if (line.find('\t') == std::string_view::npos) {
        return line;
    }
    scratch.clear();
    std::size_t column = 0;
    for (const char c : line) {
        if (c == '\t') {
            const std::size_t spaces = tab_spaces(column);
            scratch.append(spaces, ' ');
            column += spaces;
        } else {
            scratch += c;
            // A column a character: UTF-8 continuation bytes take none.
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
                ++column;
            }
        }
    }
    return scratch;
}

bool is_journal_blob(std::string_view text)
{
    constexpr std::string_view kTail = " blob data]";
    if (!text.starts_with('[') || !text.ends_with(kTail)) {
        return false;
    }
    text = text.substr(1, text.size() - 1 - kTail.size());
    // A size as journalctl writes it: "75B", "1.2K", "3.0M".
    std::size_t i = 0;
    while (i < text.size() && is_digit(text[i])) {
        ++i;
    }
    if (i == 0) {
        return false;
    }
    if (i < text.size() && text[i] == '.') {
        const std::size_t fraction = ++i;
        while (i < text.size() && is_digit(text[i])) {
            ++i;
        }
        if (i == fraction) {
            return false;
        }
    }
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(),
                       [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::size_t PrefixedText::read(unsigned char *buffer, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        if (out_pos_ < out_.size()) {
            const std::size_t n = std::min(size - got, out_.size() - out_pos_);
            std::memcpy(buffer + got, out_.data() + out_pos_, n);
            out_pos_ += n;
            got += n;
            continue;
        }
        out_.clear();
        out_pos_ = 0;
        if (!refill()) {
            break;
        }
    }
    return got;
}

void PrefixedText::put(unsigned char c)
{
    if (c == '\t') {
        const std::uint64_t spaces = 8 - column_ % 8;
        out_.append(static_cast<std::size_t>(spaces), ' ');
        column_ += spaces;
        return;
    }
    out_ += static_cast<char>(c);
    if ((c & 0xC0) != 0x80) {
        ++column_;
    }
}

bool PrefixedText::refill()
{
    // The head of a line, once it is known: expanded, its prefix gone.
    const auto finish_head = [this] {
        const std::string_view line = expand_tabs(head_, scratch_);
        const std::optional<PrefixMatch> match = prefix_.match(line);
        out_.append(line.substr(match ? match->length : 0));
        column_ = static_cast<std::uint64_t>(std::count_if(line.begin(), line.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
        head_.clear();
    };
    while (out_.empty()) {
        if (in_pos_ == in_len_) {
            in_pos_ = 0;
            in_len_ = ended_ ? 0 : text_.read(in_, sizeof in_);
            if (in_len_ == 0) {
                ended_ = true;
                if (in_head_ && !head_.empty()) {
                    finish_head(); // a last line without its line end
                    continue;
                }
                return false;
            }
        }
        for (; in_pos_ < in_len_; ++in_pos_) {
            const unsigned char c = in_[in_pos_];
            if (c == '\n') {
                if (in_head_) {
                    finish_head();
                }
                out_ += '\n';
                column_ = 0;
                in_head_ = true;
            } else if (in_head_) {
                head_ += static_cast<char>(c);
                if (head_.size() >= kHead) {
                    finish_head();
                    in_head_ = false;
                }
            } else {
                put(c);
            }
        }
    }
    return true;
}

} // namespace qax
