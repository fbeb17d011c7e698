// The hex text decoder: a character-at-a-time state machine over a fixed
// input buffer.
#include "hex_text.hpp"

#include "output/output.h"

#include <cinttypes>
#include <cstring>

namespace qax {
namespace {

// The page prompt of the hex dump, which a paged dump leaves in a log.
constexpr char kPrompt[] = "<[enter]:continue [q]:quit> : ";
constexpr std::size_t kPromptLength = sizeof kPrompt - 1;

// Where the hex area of a dump line begins and ends (columns from 0).
constexpr std::size_t kAddressDigits = 8;
constexpr std::size_t kHexAreaStart = 18;
constexpr std::size_t kHexAreaEnd = 58; // one past the last column

int hex_value(int c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

bool is_separator(int c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == ',';
}

// Whether prefix, whose last character stands at column at, can still begin
// a dump line.
bool fits_dump_layout(char c, std::size_t at)
{
    if (at < kAddressDigits) {
        return hex_value(static_cast<unsigned char>(c)) >= 0;
    }
    if (at < kHexAreaStart) {
        return c == ' ';
    }
    return at == kHexAreaStart && hex_value(static_cast<unsigned char>(c)) >= 0;
}

constexpr const char *kPair = "a hex digit pair";
constexpr const char *kSecondDigit = "a second hex digit";
constexpr const char *kAfterPrefix = "a hex digit after 0x";

} // namespace

std::size_t HexTextSource::read(unsigned char *buffer, std::size_t size)
{
    std::size_t filled = 0;
    for (;;) {
        while (out_pos_ < out_len_ && filled < size) {
            buffer[filled++] = out_[out_pos_++];
        }
        if (filled == size || out_pos_ < out_len_) {
            return filled;
        }
        out_pos_ = 0;
        out_len_ = 0;
        if (has_error_ || done_) {
            return filled;
        }
        if (in_pos_ == in_len_) {
            if (text_ended_) {
                done_ = true;
                if (!text_.failed()) {
                    finish();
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
    if (c == '\n' || c == '\r') {
        end_line(c);
        if (c == '\n') {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }
        return;
    }
    switch (mode_) {
    case Mode::line_start:
        line_start_char(c);
        break;
    case Mode::tokens:
        token_char(c, column_);
        break;
    case Mode::dump_area:
        dump_char(c);
        break;
    case Mode::dump_rest:
        break;
    }
    ++logical_column_;
    ++column_;
}

// The start of a line is held back until it is known to be a dump line, the
// page prompt, or neither (then it is read as tokens).
void HexTextSource::line_start_char(int c)
{
    if (prefix_len_ == 0) {
        prefix_column_ = column_;
        dump_possible_ = true;
        prompt_possible_ = true;
    }
    const std::size_t at = prefix_len_;
    prefix_[prefix_len_++] = static_cast<char>(c);
    dump_possible_ = dump_possible_ && fits_dump_layout(static_cast<char>(c), at);
    prompt_possible_ = prompt_possible_ && at < kPromptLength && kPrompt[at] == c;
    if (dump_possible_ && at == kHexAreaStart) {
        mode_ = Mode::dump_area;
        prefix_len_ = 0;
        dump_char(c);
    } else if (!dump_possible_ && !prompt_possible_) {
        replay_prefix();
    }
}

void HexTextSource::replay_prefix()
{
    mode_ = Mode::tokens;
    const std::size_t held = prefix_len_;
    prefix_len_ = 0;
    for (std::size_t i = 0; i < held && !has_error_; ++i) {
        token_char(static_cast<unsigned char>(prefix_[i]), prefix_column_ + i);
    }
}

void HexTextSource::token_char(int c, std::uint64_t column)
{
    const int digit = hex_value(c);
    switch (token_) {
    case Token::between:
        if (digit == 0 && c == '0') {
            token_ = Token::zero;
        } else if (digit >= 0) {
            high_ = static_cast<unsigned>(digit);
            token_ = Token::high;
        } else if (!is_separator(c)) {
            fail(column, c, kPair);
        }
        break;
    case Token::zero:
        if (c == 'x' || c == 'X') {
            token_ = Token::after_prefix;
        } else if (digit >= 0) {
            emit(static_cast<unsigned>(digit));
            token_ = Token::inside;
        } else {
            fail(column, c, kSecondDigit);
        }
        break;
    case Token::after_prefix:
        if (digit >= 0) {
            high_ = static_cast<unsigned>(digit);
            token_ = Token::high;
        } else {
            fail(column, c, kAfterPrefix);
        }
        break;
    case Token::high:
        if (digit >= 0) {
            emit(high_ << 4 | static_cast<unsigned>(digit));
            token_ = Token::inside;
        } else {
            fail(column, c, kSecondDigit);
        }
        break;
    case Token::inside:
        if (digit >= 0) {
            high_ = static_cast<unsigned>(digit);
            token_ = Token::high;
        } else if (is_separator(c)) {
            token_ = Token::between;
        } else {
            fail(column, c, kPair);
        }
        break;
    }
}

// Inside the hex area digits come in pairs, with spaces between the groups;
// from column 58 on the line is the character column, which is not read.
void HexTextSource::dump_char(int c)
{
    if (logical_column_ >= kHexAreaEnd) {
        if (token_ == Token::high) {
            fail(column_, c, kSecondDigit);
        }
        mode_ = Mode::dump_rest;
        return;
    }
    const int digit = hex_value(c);
    if (digit >= 0) {
        if (token_ == Token::high) {
            emit(high_ << 4 | static_cast<unsigned>(digit));
            token_ = Token::between;
        } else {
            high_ = static_cast<unsigned>(digit);
            token_ = Token::high;
        }
    } else if (c != ' ') {
        fail(column_, c, kPair);
    } else if (token_ == Token::high) {
        fail(column_, c, kSecondDigit);
    }
}

void HexTextSource::end_line(int c)
{
    const int found = c == kEndOfInput ? kEndOfInput : kEndOfLine;
    if (mode_ == Mode::line_start && prefix_len_ != 0 &&
        !(prompt_possible_ && prefix_len_ == kPromptLength)) {
        replay_prefix();
    }
    if (!has_error_ && (mode_ == Mode::tokens || mode_ == Mode::dump_area)) {
        if (token_ == Token::zero || token_ == Token::high) {
            fail(column_, found, kSecondDigit);
        } else if (token_ == Token::after_prefix) {
            fail(column_, found, kAfterPrefix);
        }
    }
    mode_ = Mode::line_start;
    token_ = Token::between;
    prefix_len_ = 0;
    logical_column_ = 0;
}

void HexTextSource::finish()
{
    end_line(kEndOfInput);
}

void HexTextSource::fail(std::uint64_t column, int found, const char *expected)
{
    if (has_error_) {
        return;
    }
    has_error_ = true;
    error_ = HexTextError{line_, column, found, expected};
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
