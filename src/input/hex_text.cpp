// The hex text decoder: a character-at-a-time state machine over a fixed
// input buffer.
#include "hex_text.hpp"

#include "common/hex_digits.hpp"
#include "input/line_prefix.hpp"
#include "output/output.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <string_view>

namespace qax {
namespace {

bool is_blank(int c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool is_separator(int c)
{
    return is_blank(c) || c == ',';
}

constexpr const char *kAfterPrefix = "a hex digit after 0x";
constexpr const char *kAfterPrefixedPair = "white space or a comma after 0x and one pair";
constexpr const char *kRunAlone = "the end of the line after a run of hex digits";
constexpr const char *kSinglePairs = "white space or a comma: this line holds single pairs";
constexpr const char *kLineTooLong = "the end of the line: a line gives at most 1048576 bytes";

static_assert(HexTextSource::kMaxLineBytes == 1048576, "kLineTooLong names the limit");

} // namespace

std::size_t HexTextSource::read(unsigned char *buffer, std::size_t size)
{
    std::size_t filled = 0;
    for (;;) {
        if (ready_) {
            while (out_pos_ < bytes_.size() && filled < size) {
                buffer[filled++] = bytes_[out_pos_++];
            }
            if (out_pos_ == bytes_.size()) {
                bytes_.clear();
                out_pos_ = 0;
                ready_ = false;
            }
        }
        if (filled == size || has_error_ || (done_ && !ready_)) {
            return filled;
        }
        if (ready_) {
            continue;
        }
        if (in_pos_ == in_len_) {
            if (text_ended_) {
                done_ = true;
                cr_held_ = false; // a "\r" last ends the last line
                if (!text_.failed()) {
                    end_line(kEndOfInput);
                }
                continue;
            }
            in_len_ = text_.read(in_, sizeof in_);
            in_pos_ = 0;
            text_ended_ = in_len_ < sizeof in_;
            continue;
        }
        feed(in_[in_pos_++]);
    }
}

void HexTextSource::feed(int c)
{
    if (cr_held_) {
        cr_held_ = false;
        if (c == '\n') {
            // "\r\n": the line ends at its "\r".
            end_line(kEndOfLine);
            ++line_;
            column_ = 1;
            return;
        }
        line_char('\r'); // a lone "\r" ends no line: it is one of its characters
    }
    if (prompt_then_cr_) {
        // "\r\n" after the prompt is its line end: the reader quit there.
        // A lone "\r" is the key's, and the dump goes on.
        prompt_then_cr_ = false;
        if (c == '\n') {
            dumps_.end();
            ++line_;
            column_ = 1;
            return;
        }
    }
    if (c == '\r') {
        if (kind_ == Line::after_prompt) {
            // The "\r" after the prompt: the next line overwrites the prompt.
            prompt_then_cr_ = true;
            end_line(kEndOfLine);
            ++column_;
        } else {
            cr_held_ = true; // a line end only before "\n"
        }
        return;
    }
    if (c == '\n') {
        end_line(kEndOfLine);
        ++line_;
        column_ = 1;
        return;
    }
    if (c == '\t') {
        // A tab takes the columns to the next stop, counted from the start
        // of the line as written. In plain hex it is white space; the dump
        // writes none, so there it is an editor's, in place of spaces.
        const std::size_t spaces = tab_spaces(column_ - 1);
        if (kind_ == Line::plain || kind_ == Line::comment ||
            (kind_ == Line::start && layout_ == Layout::plain)) {
            line_char('\t');
            column_ += spaces - 1;
            return;
        }
        for (std::size_t n = 0; n < spaces; ++n) {
            tab_part_ = n == 0 ? TabPart::first : TabPart::rest;
            line_char(' ');
        }
        tab_part_ = TabPart::none;
        return;
    }
    line_char(c);
}

void HexTextSource::line_char(int c)
{
    switch (kind_) {
    case Line::start:
        start_char(c);
        break;
    case Line::prompt:
        prompt_char(c);
        break;
    case Line::after_prompt:
        // The reader quit at the prompt and the next line follows on it.
        dumps_.end();
        kind_ = Line::start;
        start_char(c);
        break;
    case Line::held:
        held_char(c);
        break;
    case Line::plain:
        plain_char(c, column_);
        break;
    case Line::dump:
        dump_char(c);
        break;
    case Line::comment:
        break;
    }
    ++column_;
}

void HexTextSource::start_char(int c)
{
    line_column_ = column_;
    text_len_ = 0;
    if (c == '#') {
        kind_ = Line::comment;
    } else if (c == kDumpPrompt[0]) {
        kind_ = Line::prompt;
        prompt_len_ = 1;
    } else if (layout_ == Layout::dump) {
        kind_ = Line::dump;
        dump_char(c);
    } else if (layout_ == Layout::plain) {
        kind_ = Line::plain;
        plain_char(c, column_);
    } else {
        // Held back until it is known to be the first line of a dump or
        // plain hex.
        kind_ = Line::held;
        held_char(c);
    }
}

// A line that begins as the prompt does is the prompt or wrong: neither
// layout has its first character.
void HexTextSource::prompt_char(int c)
{
    if (c != kDumpPrompt[prompt_len_]) {
        fail_not_prompt();
        kind_ = Line::comment;
        return;
    }
    if (++prompt_len_ == kPromptLength) {
        kind_ = Line::after_prompt;
    }
}

void HexTextSource::held_char(int c)
{
    held_tab_[text_len_] = tab_part_;
    text_buf_[text_len_++] = static_cast<char>(c);
    if (text_len_ <= kDumpHexColumn) {
        return;
    }
    if (starts_as_dump_line(std::string_view(text_buf_, text_len_))) {
        layout_ = Layout::dump;
        kind_ = Line::dump; // the text so far stays in the buffer
    } else {
        release_held();
    }
}

void HexTextSource::release_held()
{
    kind_ = Line::plain;
    for (std::size_t i = 0; i < text_len_ && !has_error_; ++i) {
        // A tab held as its spaces is a tab again, white space in plain hex.
        if (held_tab_[i] != TabPart::rest) {
            const auto c =
                static_cast<unsigned char>(held_tab_[i] == TabPart::first ? '\t' : text_buf_[i]);
            plain_char(c, line_column_ + i);
        }
    }
    text_len_ = 0;
}

void HexTextSource::emit(unsigned value, std::uint64_t column, int c)
{
    if (bytes_.size() == kMaxLineBytes) {
        fail(column, c, kLineTooLong);
        return;
    }
    bytes_.push_back(static_cast<unsigned char>(value));
}

void HexTextSource::plain_char(int c, std::uint64_t column)
{
    const int digit = hex::digit_value(c);
    switch (token_) {
    case Token::between:
        if (digit >= 0) {
            if (run_) {
                fail(column, c, kRunAlone);
                return;
            }
            ++tokens_;
            if (layout_ == Layout::unknown) {
                layout_ = Layout::plain;
            }
            high_ = static_cast<unsigned>(digit);
            token_ = c == '0' ? Token::zero : Token::high;
        } else if (!is_separator(c)) {
            fail(column, c, kExpectPair);
        }
        break;
    case Token::zero:
        if (c == 'x' || c == 'X') {
            token_ = Token::after_prefix;
            return;
        }
        [[fallthrough]];
    case Token::high:
        if (digit >= 0) {
            emit(high_ << 4 | static_cast<unsigned>(digit), column, c);
            token_ = Token::low;
        } else {
            fail(column, c, kExpectSecondDigit);
        }
        break;
    case Token::after_prefix:
        if (digit >= 0) {
            high_ = static_cast<unsigned>(digit);
            token_ = Token::prefix_high;
        } else {
            fail(column, c, kAfterPrefix);
        }
        break;
    case Token::prefix_high:
        if (digit >= 0) {
            emit(high_ << 4 | static_cast<unsigned>(digit), column, c);
            token_ = Token::prefix_pair;
        } else {
            fail(column, c, kExpectSecondDigit);
        }
        break;
    case Token::prefix_pair:
        if (is_separator(c)) {
            token_ = Token::between;
        } else {
            fail(column, c, kAfterPrefixedPair);
        }
        break;
    case Token::low:
        if (digit >= 0) {
            // A third digit: the token is a run, which stands alone.
            if (tokens_ > 1) {
                fail(column, c, kSinglePairs);
                return;
            }
            run_ = true;
            high_ = static_cast<unsigned>(digit);
            token_ = Token::high;
        } else if (is_separator(c)) {
            token_ = Token::between;
        } else {
            fail(column, c, kExpectPair);
        }
        break;
    }
}

void HexTextSource::dump_char(int c)
{
    text_buf_[text_len_++] = static_cast<char>(c);
    if (text_len_ == kLineRoom) {
        check_dump_line(c); // longer than any dump line: fails
        kind_ = Line::comment;
    }
}

// A line of a dump is good when the dump-line reader reads it and its
// address continues the dump or begins a new one.
void HexTextSource::check_dump_line(int next)
{
    const std::string_view text(text_buf_, text_len_);
    if (next < 0 && std::all_of(text.begin(), text.end(), [](char c) { return is_blank(c); })) {
        dumps_.end();
        return;
    }
    const DumpLineRead read = read_dump_line(text);
    if (!read.ok) {
        const int found =
            read.column < text.size() ? static_cast<unsigned char>(text[read.column]) : next;
        fail(line_column_ + read.column, found, read.expected);
        return;
    }
    if (dumps_.place(read.line.address) == DumpSequence::Place::wrong) {
        fail_address(text_buf_);
        return;
    }
    dumps_.take(read.line);
    bytes_.insert(bytes_.end(), read.line.bytes, read.line.bytes + read.line.count);
}

// A line that began as the prompt but is not: wrong at its first character,
// which neither layout has there.
void HexTextSource::fail_not_prompt()
{
    const char *expected = layout_ == Layout::dump
                               ? read_dump_line(std::string_view(kDumpPrompt, 1)).expected
                               : kExpectPair;
    fail(line_column_, kDumpPrompt[0], expected);
}

// The line's address neither continues the dump nor begins a new one: the
// first digit that differs from the one that continues it is wrong.
void HexTextSource::fail_address(const char *text)
{
    char want[kDumpAddressDigits + 1];
    qax_snprintf(want, sizeof want, "%08" PRIX32, dumps_.next_address());
    std::size_t at = 0;
    while (at + 1 < kDumpAddressDigits && text[at] == want[at]) {
        ++at;
    }
    char expected[sizeof error_.expected];
    qax_snprintf(expected, sizeof expected, "address %s, the previous line's plus %u", want,
                 static_cast<unsigned>(kDumpBytesPerLine));
    fail(line_column_ + at, static_cast<unsigned char>(text[at]), expected);
}

void HexTextSource::end_line(int found)
{
    switch (kind_) {
    case Line::start:
    case Line::comment:
        // An empty line or a comment: a new dump begins after it.
        dumps_.end();
        break;
    case Line::prompt:
        fail_not_prompt();
        break;
    case Line::after_prompt:
        // A lone "\r" after it goes on with the dump (feed decides).
        if (!prompt_then_cr_) {
            dumps_.end();
        }
        break;
    case Line::held:
        release_held();
        [[fallthrough]];
    case Line::plain:
        if (has_error_) {
            break;
        }
        if (token_ == Token::zero || token_ == Token::high || token_ == Token::prefix_high) {
            fail(column_, found, kExpectSecondDigit);
        } else if (token_ == Token::after_prefix) {
            fail(column_, found, kAfterPrefix);
        }
        break;
    case Line::dump:
        check_dump_line(found);
        break;
    }
    if (!has_error_ && !bytes_.empty()) {
        ready_ = true;
        out_pos_ = 0;
    }
    kind_ = Line::start;
    token_ = Token::between;
    tokens_ = 0;
    run_ = false;
    text_len_ = 0;
}

void HexTextSource::fail(std::uint64_t column, int found, const char *expected)
{
    if (has_error_) {
        return;
    }
    has_error_ = true;
    error_ = HexTextError{line_, column, found, {}};
    qax_snprintf(error_.expected, sizeof error_.expected, "%s", expected);
}

int format_hex_error(char *buffer, std::size_t size, const HexTextError &error)
{
    char found[24];
    if (error.found == HexTextSource::kEndOfInput) {
        std::strcpy(found, "the end of the input");
    } else if (error.found == HexTextSource::kEndOfLine) {
        std::strcpy(found, "the end of the line");
    } else if (error.found == ' ') {
        std::strcpy(found, "a space");
    } else if (error.found == '\t') {
        std::strcpy(found, "a tab");
    } else if (error.found > ' ' && error.found < 0x7F) {
        qax_snprintf(found, sizeof found, "'%c'", error.found);
    } else {
        qax_snprintf(found, sizeof found, "byte 0x%02X", static_cast<unsigned>(error.found));
    }
    return qax_snprintf(buffer, size, "%" PRIu64 ":%" PRIu64 ": expected %s, found %s", error.line,
                        error.column, error.expected, found);
}

} // namespace qax
