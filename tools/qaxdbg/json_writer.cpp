#include "json_writer.hpp"

#include "common/hex_digits.hpp"
#include "common/utf8.hpp"

#include <array>
#include <cstddef>

namespace qaxdbg {
namespace {

// How each byte stands in a JSON string: 0 as it is; else the letter after
// the backslash of its escape, 'u' for \u00xx. Bytes from 0x80 stand as they
// are, or are read as UTF-8 where ill-formed sequences are replaced.
constexpr std::array<char, 256> kEscapes = [] {
    std::array<char, 256> table{};
    for (std::size_t c = 0; c < 0x20; ++c) {
        table[c] = 'u';
    }
    table['\b'] = 'b';
    table['\f'] = 'f';
    table['\n'] = 'n';
    table['\r'] = 'r';
    table['\t'] = 't';
    table['"'] = '"';
    table['\\'] = '\\';
    return table;
}();

// The most characters one byte of text becomes: \u00xx.
constexpr std::size_t kMaxEscaped = 6;

// Bytes of text escaped between two requests for room: a bound on the room
// a long string asks for ahead.
constexpr std::size_t kPiece = 4096;

// What an ill-formed UTF-8 sequence becomes: U+FFFD.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
static_assert([] {
    char bytes[qax::utf8::kMaxBytes] = {};
    return std::string_view(bytes, qax::utf8::encode(qax::utf8::kReplacement, bytes)) ==
           kReplacement;
}());

} // namespace

void EscapedText::hold(std::string_view text, std::string_view after)
{
    append_json_string(long_, text);
    long_ += after;
    size_ = long_.size();
    if (size_ <= JsonKey::kRoom) {
        std::memcpy(short_, long_.data(), size_);
        long_.clear();
    }
}

void JsonWriter::grow(std::size_t size)
{
    // Doubling the room made, from a line's worth, so that growing is rare;
    // what the string held before is not counted. What the string already
    // holds in its capacity costs no allocation: taken, up to 16 times the
    // room made (a string reused line after line grows once a line).
    const auto at = static_cast<std::size_t>(at_ - out_.data());
    const auto end = static_cast<std::size_t>(end_ - out_.data());
    std::size_t new_end = std::max({at + size, 2 * end - start_, start_ + 64});
    new_end = std::max(new_end, std::min(out_.capacity(), start_ + 16 * (new_end - start_)));
    out_.resize(new_end);
    at_ = out_.data() + at;
    end_ = out_.data() + new_end;
}

void JsonWriter::finish()
{
    out_.resize(static_cast<std::size_t>(at_ - out_.data()));
    at_ = end_ = out_.data() + out_.size();
}

template <bool kReplacing> void JsonWriter::put_string(std::string_view text)
{
    const auto *in = reinterpret_cast<const unsigned char *>(text.data());
    const unsigned char *const in_end = in + text.size();
    // Room for the quotes and a piece of text, each of its bytes escaped (a
    // UTF-8 sequence begun in a piece may end after it: it takes fewer).
    const auto piece = [&] { return std::min(kPiece, static_cast<std::size_t>(in_end - in)); };
    const auto piece_room = [&] { return kMaxEscaped * piece() + 2; };
    char *at = room(piece_room());
    *at++ = '"';
    while (in != in_end) {
        const unsigned char *const piece_end = in + piece();
        while (in < piece_end) {
            const unsigned char c = *in;
            if (kReplacing && c >= 0x80) {
                const qax::utf8::Decoded decoded =
                    qax::utf8::decode(in, static_cast<std::size_t>(in_end - in));
                if (decoded.well_formed) {
                    std::memcpy(at, in, decoded.size);
                    at += decoded.size;
                } else {
                    std::memcpy(at, kReplacement.data(), kReplacement.size());
                    at += kReplacement.size();
                }
                in += decoded.size;
                continue;
            }
            const char escape = kEscapes[c];
            ++in;
            if (escape == 0) {
                *at++ = static_cast<char>(c);
                continue;
            }
            *at++ = '\\';
            *at++ = escape;
            if (escape == 'u') {
                *at++ = '0';
                *at++ = '0';
                *at++ = qax::hex::kLowerDigits[c >> 4];
                *at++ = qax::hex::kLowerDigits[c & 0x0F];
            }
        }
        if (in != in_end) {
            at_ = at;
            at = room(piece_room());
        }
    }
    *at++ = '"';
    at_ = at;
}

JsonWriter &JsonWriter::key(std::string_view name)
{
    put_string<false>(name);
    *room(1) = ':';
    ++at_;
    return *this;
}

JsonWriter &JsonWriter::string(std::string_view text)
{
    put_string<false>(text);
    return done(room(1));
}

JsonWriter &JsonWriter::string_replacing(std::string_view text)
{
    put_string<true>(text);
    return done(room(1));
}

JsonWriter &JsonWriter::hex(std::span<const unsigned char> bytes)
{
    char *at = room(2 * bytes.size() + 3);
    *at++ = '"';
    for (const unsigned char b : bytes) {
        *at++ = qax::hex::kLowerDigits[b >> 4];
        *at++ = qax::hex::kLowerDigits[b & 0x0F];
    }
    *at++ = '"';
    return done(at);
}

void append_json_string(std::string &out, std::string_view text)
{
    JsonWriter(out).string(text);
}

void append_json_string_replacing(std::string &out, std::string_view text)
{
    JsonWriter(out).string_replacing(text);
}

bool is_utf8(std::string_view text)
{
    return qax::utf8::is_well_formed(reinterpret_cast<const unsigned char *>(text.data()),
                                     text.size());
}

void append_json_number(std::string &out, std::int64_t value)
{
    JsonWriter(out).number(value);
}

void append_json_number(std::string &out, std::uint64_t value)
{
    JsonWriter(out).number(value);
}

} // namespace qaxdbg
