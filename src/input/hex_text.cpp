// The hex text decoder: a character-at-a-time state machine over a fixed
// input buffer.
#include "hex_text.hpp"

#include "common/hex_digits.hpp"
#include "output/output.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>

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

// Whether character c at column at (from 0) can still begin a dump line.
bool fits_dump_start(int c, std::size_t at)
{
    if (at < kDumpAddressDigits) {
        return hex::digit_value(c) >= 0;
    }
    if (at < kDumpHexColumn) {
        return c == ' ';
    }
    return at == kDumpHexColumn && hex::digit_value(c) >= 0;
}

constexpr const char *kPair = "a hex digit pair";
constexpr const char *kSecondDigit = "a second hex digit";
constexpr const char *kAfterPrefix = "a hex digit after 0x";
constexpr const char *kAfterPrefixedPair = "white space or a comma after 0x and one pair";
constexpr const char *kRunAlone = "the end of the line after a run of hex digits";
constexpr const char *kSinglePairs = "white space or a comma: this line holds single pairs";
constexpr const char *kLineTooLong = "the end of the line: a line gives at most 1048576 bytes";
constexpr const char *kAddressDigit = "a hex digit of the address";
constexpr const char *kSpace = "a space";
constexpr const char *kCharacter = "the character of the byte";
constexpr const char *kEnd = "the end of the line";

static_assert(HexTextSource::kMaxLineBytes == 1048576, "kLineTooLong names the limit");

// What the dump line has at column at (from 0), in the words of a message.
const char *dump_column_expects(std::size_t at)
{
    if (at < kDumpAddressDigits) {
        return kAddressDigit;
    }
    if (at >= kDumpCharacterColumn) {
        return kCharacter;
    }
    if (at >= kDumpHexColumn) {
        for (const std::uint8_t column : kDumpByteColumns) {
            if (at == kDumpHexColumn + column) {
                return kPair;
            }
            if (at == kDumpHexColumn + column + 1) {
                return kSecondDigit;
            }
        }
    }
    return kSpace;
}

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
    if (c == '\n' || c == '\r') {
        end_line(kEndOfLine);
        if (c == '\n') {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }
        return;
    }
    switch (kind_) {
    case Line::start:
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
    } else if (layout_ == Layout::dump) {
        kind_ = Line::dump;
        dump_char(c);
    } else {
        // Held back until it is known to be the prompt, the first line of a
        // dump, or plain hex.
        kind_ = Line::held;
        prompt_possible_ = true;
        dump_possible_ = layout_ == Layout::unknown;
        held_char(c);
    }
}

void HexTextSource::held_char(int c)
{
    const std::size_t at = text_len_;
    text_buf_[text_len_++] = static_cast<char>(c);
    prompt_possible_ = prompt_possible_ && at < kPromptLength && kDumpPrompt[at] == c;
    dump_possible_ = dump_possible_ && fits_dump_start(c, at);
    if (dump_possible_ && at == kDumpHexColumn) {
        layout_ = Layout::dump;
        kind_ = Line::dump; // the text so far stays in the buffer
    } else if (!prompt_possible_ && !dump_possible_) {
        release_held();
    }
}

void HexTextSource::release_held()
{
    kind_ = Line::plain;
    for (std::size_t i = 0; i < text_len_ && !has_error_; ++i) {
        plain_char(static_cast<unsigned char>(text_buf_[i]), line_column_ + i);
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
            fail(column, c, kPair);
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
            fail(column, c, kSecondDigit);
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
            fail(column, c, kSecondDigit);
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
            fail(column, c, kPair);
        }
        break;
    }
}

void HexTextSource::dump_char(int c)
{
    if (text_len_ == kLineRoom) {
        check_dump_line(c); // longer than any dump line: fails
        kind_ = Line::comment;
        return;
    }
    text_buf_[text_len_++] = static_cast<char>(c);
}

// A line of a dump is good when it is exactly the line that the dump
// renders for the address and bytes it shows (hex digits in either case).
// The address and bytes are read from their columns, a digit that is not
// there read as 0, so the rendering differs from the text first where the
// text is wrong.
void HexTextSource::check_dump_line(int next)
{
    const char *const text = text_buf_;
    const std::size_t length = text_len_;
    if (next < 0) {
        if (length == kPromptLength && std::memcmp(text, kDumpPrompt, length) == 0) {
            return;
        }
        if (std::all_of(text, text + length, [](char c) { return is_blank(c); })) {
            return;
        }
    }
    const auto digit_at = [&](std::size_t at) {
        return at < length ? hex::digit_value(static_cast<unsigned char>(text[at])) : -1;
    };
    std::uint32_t address = 0;
    for (std::size_t i = 0; i < kDumpAddressDigits; ++i) {
        address = address << 4 | static_cast<std::uint32_t>(std::max(digit_at(i), 0));
    }
    unsigned char shown[kDumpBytesPerLine] = {};
    std::size_t count = 0; // the bytes to render, the last one perhaps half there
    while (count < kDumpBytesPerLine) {
        const std::size_t at = kDumpHexColumn + kDumpByteColumns[count];
        const int high = digit_at(at);
        const int low = digit_at(at + 1);
        if (high < 0) {
            break;
        }
        shown[count++] = static_cast<unsigned char>(high << 4 | std::max(low, 0));
        if (low < 0) {
            break;
        }
    }
    char line[kDumpLineBufferSize];
    const std::size_t rendered = render_dump_line(line, shown, std::max<std::size_t>(count, 1),
                                                  address) -
                                 1; // without its "\n"
    const std::size_t common = std::min(length, rendered);
    // The dump's own text (upper-case digits) matches at once.
    const bool exact = std::memcmp(text, line, common) == 0;
    for (std::size_t at = 0; !exact && at < common; ++at) {
        const int c = static_cast<unsigned char>(text[at]);
        const int want = static_cast<unsigned char>(line[at]);
        const bool same = at < kDumpCharacterColumn && hex::digit_value(want) >= 0
                              ? hex::digit_value(c) == hex::digit_value(want)
                              : c == want;
        if (!same) {
            fail(line_column_ + at, c, dump_column_expects(at));
            return;
        }
    }
    if (length < rendered) {
        fail(line_column_ + length, next, dump_column_expects(length));
    } else if (length > rendered) {
        fail(line_column_ + rendered, static_cast<unsigned char>(text[rendered]), kEnd);
    } else if (next >= 0) {
        fail(line_column_ + length, next, kEnd);
    } else {
        bytes_.insert(bytes_.end(), shown, shown + count);
    }
}

void HexTextSource::end_line(int found)
{
    switch (kind_) {
    case Line::start:
    case Line::comment:
        break;
    case Line::held:
        if (prompt_possible_ && text_len_ == kPromptLength) {
            break;
        }
        release_held();
        [[fallthrough]];
    case Line::plain:
        if (has_error_) {
            break;
        }
        if (token_ == Token::zero || token_ == Token::high || token_ == Token::prefix_high) {
            fail(column_, found, kSecondDigit);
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
