// The text decoder in front of --hex and scan over arbitrary bytes. The text
// must not depend on how its caller asks for it; text without a UTF-16
// byte-order mark comes through byte for byte (a UTF-8 byte-order mark at
// the start dropped); UTF-16 text reads back whole: its UTF-8 encodes back
// to the very units after the mark, or, when it is bad, to the units before
// the place reported, whose line and column count the text that came out.
//
// Input: 1 byte choosing the read sizes of the second pass, then the bytes.
#include "input/text_source.hpp"

#include "common.hpp"
#include "input/reader.hpp"

#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

struct Decoded {
    std::string text;
    bool failed = false;
    qax::TextError error{};
    qax::TextSource::Encoding encoding{};
};

template <typename Step> Decoded decode(std::span<const unsigned char> bytes, Step step)
{
    qax::MemorySource source(bytes);
    qax::TextSource decoder(source);
    Decoded result;
    const std::vector<unsigned char> text = qaxfuzz::read_in_steps(decoder, step);
    result.text.assign(text.begin(), text.end());
    result.failed = decoder.failed();
    QAXFUZZ_CHECK((decoder.error() != nullptr) == result.failed);
    if (decoder.error() != nullptr) {
        result.error = *decoder.error();
    }
    result.encoding = decoder.encoding();
    return result;
}

// The UTF-16 units of UTF-8 text that the decoder wrote, in the byte order
// asked for.
std::string to_utf16(const std::string &text, bool big_endian)
{
    std::string out;
    const auto unit = [&](char32_t u) {
        const char high = static_cast<char>(u >> 8);
        const char low = static_cast<char>(u & 0xFF);
        out += big_endian ? std::string{high, low} : std::string{low, high};
    };
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        QAXFUZZ_CHECK(at + length <= text.size());
        char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            QAXFUZZ_CHECK((next & 0xC0) == 0x80);
            c = c << 6 | (next & 0x3F);
        }
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            QAXFUZZ_CHECK(c < 0xD800 || c > 0xDFFF);
            unit(c);
        }
        at += length;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qaxfuzz::Input input(data, size);
    const std::uint8_t choice = input.byte();
    const std::span<const unsigned char> bytes(input.rest(), input.rest_size());
    const std::string original(reinterpret_cast<const char *>(bytes.data()), bytes.size());

    const Decoded whole = decode(bytes, [](std::size_t) { return std::size_t{1} << 16; });
    const Decoded pieces =
        decode(bytes, [choice](std::size_t i) { return 1 + (choice + i * 5) % (1 + choice % 37); });
    QAXFUZZ_CHECK(whole.text == pieces.text);
    QAXFUZZ_CHECK(whole.failed == pieces.failed);
    QAXFUZZ_CHECK(whole.encoding == pieces.encoding);

    using Encoding = qax::TextSource::Encoding;
    if (whole.encoding == Encoding::bytes) {
        QAXFUZZ_CHECK(!whole.failed);
        const bool mark = original.starts_with(qax::kUtf8Mark);
        QAXFUZZ_CHECK(whole.text == original.substr(mark ? qax::kUtf8Mark.size() : 0));
        return 0;
    }
    QAXFUZZ_CHECK(whole.encoding == Encoding::utf16le || whole.encoding == Encoding::utf16be);
    const std::string units = original.substr(2);
    const std::string back = to_utf16(whole.text, whole.encoding == Encoding::utf16be);
    if (!whole.failed) {
        QAXFUZZ_CHECK(back == units);
        return 0;
    }
    // Bad: what came out is the text before the place reported.
    QAXFUZZ_CHECK(units.starts_with(back) && back.size() < units.size());
    QAXFUZZ_CHECK(std::memcmp(&whole.error, &pieces.error, sizeof whole.error) == 0);
    const std::size_t last_line_end = whole.text.rfind('\n');
    std::uint64_t lines = 1;
    for (const char c : whole.text) {
        lines += c == '\n' ? 1 : 0;
    }
    QAXFUZZ_CHECK(whole.error.line == lines);
    QAXFUZZ_CHECK(whole.error.column ==
                  1 + whole.text.size() -
                      (last_line_end == std::string::npos ? 0 : last_line_end + 1));
    char message[160];
    const int length = qax::format_text_error(message, sizeof message, whole.error);
    QAXFUZZ_CHECK(length > 0 && static_cast<std::size_t>(length) < sizeof message);
    return 0;
}
