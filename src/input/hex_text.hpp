// Hex text decoder: turns bytes written as text back into bytes, streaming,
// a line at a time.
//
// The first data line fixes the layout of the whole input:
//  - the library's hex dump, when the line starts as a dump line does (eight
//    hex digits of address, ten spaces, a hex digit). Every data line is then
//    read by the dump-line reader (dump_line.hpp): exactly the line that the
//    dump renders for its address and bytes, upper-case digits and the
//    character column included; and its address must continue the dump or
//    begin a new one by that reader's rules;
//      00000010          3031 3233 3435 3637  3839 4142 4344 4546     0123456789ABCDEF
//  - otherwise plain hexadecimal as xxd -p writes it (digits in either case):
//    each line is either one run of digit pairs or single pairs (each
//    optionally prefixed with 0x), separated by white space or commas, never
//    both;
//      0x2A, 0x00 0x00 0x00        3412f401
// Every later line is of that layout, a comment starting with "#", empty
// (white space only), or begins with the dump's page prompt: followed by
// "\r" (a key was pressed) the dump goes on on the next line; without it (the
// reader quit there) the dump ended and the rest of the line is read as a
// line. A line ends at "\n" or "\r\n"; a lone "\r" ends none (but the
// one after the prompt), as the log scanner reads it. A tab in a dump line
// stands for the spaces to the next stop of every 8 columns (an editor's:
// unexpand -a); in plain hex it is white space. Columns count a tab as
// the columns to that stop. The bytes of a line are
// delivered only once the whole line is known to be good, so no byte of a
// bad line, nor any byte after it, ever comes out; the first bad
// character's line and column (both from 1, columns in bytes since the last
// "\n", a tab as the columns to its stop) are reported instead.
#ifndef QAXDBG_INPUT_HEX_TEXT_HPP
#define QAXDBG_INPUT_HEX_TEXT_HPP

#include "dump/dump.hpp"
#include "dump_line.hpp"
#include "reader.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qax {

// The first bad character of a hex text.
struct HexTextError {
    std::uint64_t line;   // from 1
    std::uint64_t column; // from 1, counted in bytes
    int found;            // the byte, or kEndOfLine / kEndOfInput
    char expected[64];    // "a hex digit pair", ...
};

class HexTextSource final : public ByteSource {
  public:
    static constexpr int kEndOfLine = -1;
    static constexpr int kEndOfInput = -2;
    // The most bytes one line may give: a line is held whole before its
    // bytes go out, so its length is bounded.
    static constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

    // Decodes the text that text gives.
    explicit HexTextSource(ByteSource &text) : text_(text)
    {
    }

    // The decoded bytes; fewer than size at the end of the text or at its
    // first bad line (the bytes of the lines before it are all delivered
    // first).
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
    enum class Layout : std::uint8_t { unknown, dump, plain };
    // What the current line is known to be so far.
    enum class Line : std::uint8_t {
        start,
        prompt,       // the start of the page prompt so far
        after_prompt, // the whole prompt
        held,
        plain,
        dump,
        comment,
    };
    enum class Token : std::uint8_t {
        between,      // before a token or after a separator
        zero,         // "0": a digit, or the start of "0x"
        after_prefix, // "0x"
        prefix_high,  // "0x" and one digit
        prefix_pair,  // "0x" and its pair: a separator must follow
        high,         // an odd number of digits
        low,          // an even number of digits
    };

    // Room for a whole dump line without its line end, and one character
    // more, which no dump line has.
    static constexpr std::size_t kLineRoom = kDumpLineLength;
    static constexpr std::size_t kPromptLength = sizeof kDumpPrompt - 1;

    void feed(int c);
    // A character of the current line.
    void line_char(int c);
    void start_char(int c);
    void prompt_char(int c);
    void held_char(int c);
    void release_held();
    void plain_char(int c, std::uint64_t column);
    void dump_char(int c);
    void end_line(int found);
    void check_dump_line(int next);
    void fail(std::uint64_t column, int found, const char *expected);
    void fail_not_prompt();
    void fail_address(const char *text);
    void emit(unsigned value, std::uint64_t column, int c);

    ByteSource &text_;
    unsigned char in_[4096];
    std::size_t in_pos_ = 0;
    std::size_t in_len_ = 0;
    bool text_ended_ = false;
    bool done_ = false;

    // The bytes of the current line; once it has ended well, they are
    // handed out from out_pos_ before the next line is read.
    std::vector<unsigned char> bytes_;
    std::size_t out_pos_ = 0;
    bool ready_ = false;

    Layout layout_ = Layout::unknown;
    Line kind_ = Line::start;
    Token token_ = Token::between;
    unsigned high_ = 0;
    std::uint64_t tokens_ = 0; // tokens begun on the line
    bool run_ = false;         // the line's first token is a run of pairs

    // A line held back until its kind is known, or a dump line.
    char text_buf_[kLineRoom];
    // Which of a held line's spaces stand for a tab, and the part of a tab
    // being fed.
    enum class TabPart : std::uint8_t { none, first, rest };
    TabPart held_tab_[kLineRoom] = {};
    TabPart tab_part_ = TabPart::none;
    std::size_t text_len_ = 0;
    std::size_t prompt_len_ = 0;
    DumpSequence dumps_;
    bool cr_held_ = false;        // a "\r" read, its meaning not known yet
    bool prompt_then_cr_ = false; // a "\r" after a whole prompt

    std::uint64_t line_ = 1;
    std::uint64_t column_ = 1;      // of the next character, since the last "\n"
    std::uint64_t line_column_ = 1; // of the current line's first character

    bool has_error_ = false;
    HexTextError error_{};
};

// "3:5: expected a hex digit pair, found 'g'" into buffer (zero-terminated
// when size is not 0). Returns the message's length, or -1 when it did not
// fit.
int format_hex_error(char *buffer, std::size_t size, const HexTextError &error);

} // namespace qax

#endif // QAXDBG_INPUT_HEX_TEXT_HPP
