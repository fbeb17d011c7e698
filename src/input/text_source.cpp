// The text decoder: the byte-order mark decides (common/byte_order_mark.hpp),
// then UTF-16 code units are joined into characters (common/utf16.hpp) and
// written as UTF-8 (common/utf8.hpp), one character at a time.
#include "input/text_source.hpp"

#include "common/utf16.hpp"
#include "output/output.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>

namespace qax {

void TextSource::fill()
{
    if (in_ended_) {
        return;
    }
    // What is left moves to the front: a unit may straddle two reads.
    const std::size_t left = in_len_ - in_pos_;
    std::memmove(in_, in_ + in_pos_, left);
    in_pos_ = 0;
    in_len_ = left;
    // Only an empty read ends the text: a source may give what has been
    // written so far (a followed log) and more later.
    const std::size_t got = bytes_.read(in_ + in_len_, sizeof in_ - in_len_);
    in_len_ += got;
    in_ended_ = got == 0;
}

void TextSource::detect()
{
    while (in_len_ < bom::kMaxSize && !in_ended_) {
        fill();
    }
    const bom::Found found = bom::classify(in_, in_len_);
    switch (found.mark) {
    case bom::Mark::utf16le:
        encoding_ = Encoding::utf16le;
        break;
    case bom::Mark::utf16be:
        encoding_ = Encoding::utf16be;
        break;
    case bom::Mark::utf8:
    case bom::Mark::none:
        encoding_ = Encoding::bytes;
        break;
    }
    in_pos_ = found.size;
}

std::size_t TextSource::read(unsigned char *buffer, std::size_t size)
{
    if (encoding_ == Encoding::unknown) {
        detect();
    }
    std::size_t filled = 0;
    if (encoding_ == Encoding::bytes) {
        // What detect() read first, then the bytes as they come.
        const std::size_t held = std::min(size, in_len_ - in_pos_);
        std::memcpy(buffer, in_ + in_pos_, held);
        in_pos_ += held;
        filled = held;
        if (filled < size && !in_ended_ && (filled == 0 || !bytes_.comes_short())) {
            const std::size_t got = bytes_.read(buffer + filled, size - filled);
            in_ended_ = got == 0;
            filled += got;
        }
        return filled;
    }
    while (filled < size) {
        // Over a source that comes short, what is decoded goes out before
        // a read that may wait.
        if (out_pos_ == out_len_ && filled > 0 && bytes_.comes_short() && in_len_ - in_pos_ < 4) {
            break;
        }
        if (out_pos_ == out_len_ && !decode_next()) {
            break;
        }
        const std::size_t n = std::min(size - filled, out_len_ - out_pos_);
        std::memcpy(buffer + filled, out_ + out_pos_, n);
        out_pos_ += n;
        filled += n;
    }
    return filled;
}

bool TextSource::decode_next()
{
    if (has_error_) {
        return false;
    }
    // A character takes up to four bytes.
    while (in_len_ - in_pos_ < 4 && !in_ended_) {
        fill();
    }
    const std::size_t left = in_len_ - in_pos_;
    if (left == 0) {
        return false;
    }
    char what[sizeof error_.what];
    if (left == 1) {
        if (bytes_.failed()) {
            return false;
        }
        return fail(1, "expected UTF-16 text of an even number of bytes, found one byte more "
                       "at its end");
    }
    const auto unit = [&](std::size_t at) -> char32_t {
        const unsigned char first = in_[in_pos_ + at];
        const unsigned char second = in_[in_pos_ + at + 1];
        return encoding_ == Encoding::utf16le ? first | second << 8 : first << 8 | second;
    };
    const char32_t first = unit(0);
    if (utf16::is_high_surrogate(first)) {
        if (left >= 4 && utf16::is_low_surrogate(unit(2))) {
            put(utf16::join_surrogates(first, unit(2)));
            in_pos_ += 4;
            return true;
        }
        if (left >= 4) {
            qax_snprintf(what, sizeof what, "expected a low surrogate after 0x%04X, found 0x%04X",
                         static_cast<unsigned>(first), static_cast<unsigned>(unit(2)));
        } else if (!bytes_.failed()) {
            qax_snprintf(what, sizeof what,
                         "expected a low surrogate after 0x%04X, found the end of the input",
                         static_cast<unsigned>(first));
        } else {
            return false;
        }
        // Only the high surrogate is bad: what follows it is read on.
        return fail(2, what);
    }
    if (utf16::is_low_surrogate(first)) {
        qax_snprintf(what, sizeof what,
                     "expected a character, found the low surrogate 0x%04X alone",
                     static_cast<unsigned>(first));
        return fail(2, what);
    }
    put(first);
    in_pos_ += 2;
    return true;
}

void TextSource::put(char32_t character)
{
    out_len_ = utf8::encode(character, out_);
    out_pos_ = 0;
    if (character == U'\n') {
        ++line_;
        column_ = 1;
    } else {
        column_ += out_len_;
    }
}

bool TextSource::fail(std::size_t skip, const char *what)
{
    TextError error{line_, column_, {}};
    qax_snprintf(error.what, sizeof error.what, "%s", what);
    if (on_bad_ == OnBad::stop) {
        has_error_ = true;
        error_ = error;
        return false;
    }
    damage_.push_back(error);
    put(U'\uFFFD');
    in_pos_ += skip;
    return true;
}

int format_text_error(char *buffer, std::size_t size, const TextError &error)
{
    return qax_snprintf(buffer, size, "%" PRIu64 ":%" PRIu64 ": %s", error.line, error.column,
                        error.what);
}

} // namespace qax
