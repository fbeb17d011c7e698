// Hex text decoder: turns bytes written as text back into bytes, streaming,
// in fixed memory.
//
// Two kinds of line are understood:
//  - a line of the hex dump (eight hex digits of address, ten spaces, then
//    the hex area from column 18): only its hex area, columns 18 to 57,
//    gives bytes; the address and the character column are ignored;
//      00000010          3031 3233 3435 3637  3839 4142 4344 4546     0123456789ABCDEF
//  - any other line: tokens of hex digit pairs, each token optionally
//    prefixed with 0x, separated by white space or commas;
//      0x2A, 0x00 0x00 0x00   3412 f401
// A line ends at "\n", "\r\n" or a lone "\r". A line that is exactly the
// dump's page prompt (a paged dump written into a log leaves it there,
// followed by "\r") gives nothing. Anything else stops the decoding at its
// first bad character, whose line and column (both from 1, columns in
// bytes) the decoder reports.
#ifndef QAXDBG_RECORDS_HEX_TEXT_HPP
#define QAXDBG_RECORDS_HEX_TEXT_HPP

#include "reader.hpp"

#include <cstddef>
#include <cstdint>

namespace qax {

// The first bad character of a hex text.
struct HexTextError {
    std::uint64_t line;   // from 1
    std::uint64_t column; // from 1, counted in bytes
    int found;            // the byte, or kEndOfLine / kEndOfInput
    const char *expected; // "a hex digit pair", ...
};

class HexTextSource final : public ByteSource {
  public:
    static constexpr int kEndOfLine = -1;
    static constexpr int kEndOfInput = -2;

    // Decodes the text that text gives.
    explicit HexTextSource(ByteSource &text) : text_(text)
    {
    }

    // The decoded bytes; fewer than size at the end of the text or at its
    // first bad character (the bytes before it are all delivered first).
    std::size_t read(unsigned char *buffer, std::size_t size) override;
    // True when the text was bad or the text source failed.
    bool failed() const override
    {
        return has_error_ || text_.failed();
    }
    // The bad character, when the text was at fault; null otherwise.
    const HexTextError *error() const
    {
        return has_error_ ? &error_ : nullptr;
    }

  private:
    enum class Mode : std::uint8_t { line_start, tokens, dump_area, dump_rest };
    enum class Token : std::uint8_t { between, zero, after_prefix, high, inside };

    static constexpr std::size_t kPrefix = 32; // longer than both line-start tests

    void feed(int c);
    void end_line(int c);
    void finish();
    void line_start_char(int c);
    void replay_prefix();
    void token_char(int c, std::uint64_t column);
    void dump_char(int c);
    void fail(std::uint64_t column, int found, const char *expected);
    void emit(unsigned value)
    {
        out_[out_len_++] = static_cast<unsigned char>(value);
    }

    ByteSource &text_;
    unsigned char in_[4096];
    std::size_t in_pos_ = 0;
    std::size_t in_len_ = 0;
    bool text_ended_ = false;
    bool done_ = false;

    unsigned char out_[kPrefix];
    std::size_t out_pos_ = 0;
    std::size_t out_len_ = 0;

    Mode mode_ = Mode::line_start;
    Token token_ = Token::between;
    unsigned high_ = 0;
    char prefix_[kPrefix];
    std::size_t prefix_len_ = 0;
    bool dump_possible_ = true;
    bool prompt_possible_ = true;
    std::uint64_t prefix_column_ = 1; // the column of prefix_[0]
    std::size_t logical_column_ = 0;  // from 0, since the last line end of any kind
    std::uint64_t line_ = 1;
    std::uint64_t column_ = 1; // of the next character, since the last "\n"

    bool has_error_ = false;
    HexTextError error_{};
};

// "3:5: expected a hex digit pair, found 'g'" into buffer (zero-terminated
// when size is not 0). Returns the message's length, or -1 when it did not
// fit.
int format_hex_error(char *buffer, std::size_t size, const HexTextError &error);

} // namespace qax

#endif // QAXDBG_RECORDS_HEX_TEXT_HPP
