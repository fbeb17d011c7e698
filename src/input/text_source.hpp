// Text input in the encoding it was written in, read as the narrow text
// the readers of dump text and logs expect: UTF-16 (a byte-order mark
// first, in either byte order, as Windows PowerShell writes with ">")
// becomes UTF-8; a UTF-8 byte-order mark at the start is dropped; any other
// text comes through byte for byte. Only an empty read of the source ends
// the text; over a source that comes short (a followed log), a read gives
// what there is and waits only while there is nothing.
//
// A bad place in UTF-16 text is a lone surrogate, or an odd byte at the
// end. Its line (from 1) and column (from 1, in bytes of the UTF-8 text
// since the last "\n", as the readers behind it count them) are given. By
// default the text is read whole or up to its first bad place, and no byte
// of the text from there on comes out (hex text: its bytes stop there).
// Marking instead puts U+FFFD in place of each bad unit and reads on, every
// bad place kept in damage(): the line is damaged and the lines after it
// are whole (a log).
#ifndef QAXDBG_INPUT_TEXT_SOURCE_HPP
#define QAXDBG_INPUT_TEXT_SOURCE_HPP

#include "common/byte_order_mark.hpp" // the marks, qax::kUtf8Mark among them
#include "common/utf8.hpp"
#include "input/reader.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qax {

// The first bad place of a UTF-16 text.
struct TextError {
    std::uint64_t line;   // from 1
    std::uint64_t column; // from 1
    char what[96];        // "expected ..., found ..."
};

class TextSource final : public ByteSource {
  public:
    enum class Encoding : std::uint8_t {
        unknown, // nothing read yet
        bytes,   // byte for byte (a UTF-8 byte-order mark dropped)
        utf16le,
        utf16be,
    };

    // What a bad place does: the text stops there, or it is marked.
    enum class OnBad : std::uint8_t { stop, mark };

    explicit TextSource(ByteSource &bytes, OnBad on_bad = OnBad::stop)
        : bytes_(bytes), on_bad_(on_bad)
    {
    }

    std::size_t read(unsigned char *buffer, std::size_t size) override;
    // True when the bytes source failed or the UTF-16 text was bad.
    bool failed() const override
    {
        return has_error_ || bytes_.failed();
    }
    bool comes_short() const override
    {
        return bytes_.comes_short();
    }
    // Bytes held (or an end met) are there at once; else the source's.
    bool arrives_within(int milliseconds) override
    {
        const bool held = out_pos_ < out_len_ || in_pos_ < in_len_ || in_ended_ || has_error_;
        return held || bytes_.arrives_within(milliseconds);
    }
    // The bad place, when the text was at fault; null otherwise.
    const TextError *error() const
    {
        return has_error_ ? &error_ : nullptr;
    }
    Encoding encoding() const
    {
        return encoding_;
    }
    // When marking: the bad places read so far, in order.
    const std::vector<TextError> &damage() const
    {
        return damage_;
    }

  private:
    void fill();
    void detect();
    // Decodes units from the input into out_ until it holds a character.
    bool decode_next();
    void put(char32_t character);
    // Takes the bad place where the text stands, skip bytes of input, with
    // what was there; true when the text goes on after it (U+FFFD put in
    // its place), false when it stops there.
    bool fail(std::size_t skip, const char *what);

    ByteSource &bytes_;
    unsigned char in_[4096];
    std::size_t in_pos_ = 0;
    std::size_t in_len_ = 0;
    bool in_ended_ = false;
    Encoding encoding_ = Encoding::unknown;

    // The UTF-8 bytes of the last character decoded, handed out from
    // out_pos_.
    char out_[utf8::kMaxBytes] = {};
    std::size_t out_pos_ = 0;
    std::size_t out_len_ = 0;

    std::uint64_t line_ = 1;
    std::uint64_t column_ = 1;
    bool has_error_ = false;
    TextError error_{};
    OnBad on_bad_;
    std::vector<TextError> damage_;
};

// "3:5: expected ..., found ..." into buffer (zero-terminated when size is
// not 0). Returns the message's length, or -1 when it did not fit.
int format_text_error(char *buffer, std::size_t size, const TextError &error);

} // namespace qax

#endif // QAXDBG_INPUT_TEXT_SOURCE_HPP
