#include "input_kind.hpp"

#include <cstddef>
#include <string_view>

namespace qaxdbg {

namespace {

struct Magic {
    std::string_view bytes;
    const char *what;
};

// The leading bytes of the compressed and archive formats a log is kept in.
constexpr Magic kMagics[] = {
    {{"\x1f\x8b", 2}, "gzip-compressed data"},
    {{"\xfd"
      "7zXZ\0",
      6},
     "xz-compressed data"},
    {{"\x28\xb5\x2f\xfd", 4}, "zstd-compressed data"},
    {{"BZh", 3}, "bzip2-compressed data"},
    {{"\x04\x22\x4d\x18", 4}, "lz4-compressed data"},
    {{"\x5d\0\0", 3}, "lzma-compressed data"},
    {{"PK\x03\x04", 4}, "a zip archive"},
    {{"7z\xbc\xaf\x27\x1c", 6}, "a 7z archive"},
};

// Of the byte pairs of head, those whose byte at odd (le) or even offset is
// zero and the other not: ASCII characters in UTF-16.
bool utf16_pairs(std::span<const unsigned char> head, bool le)
{
    std::size_t pairs = 0;
    std::size_t ascii = 0;
    for (std::size_t i = 0; i + 1 < head.size(); i += 2) {
        const unsigned char low = le ? head[i] : head[i + 1];
        const unsigned char high = le ? head[i + 1] : head[i];
        ++pairs;
        ascii += high == 0 && low != 0 ? 1 : 0;
    }
    return pairs >= 2 && ascii * 10 >= pairs * 9;
}

bool is_binary(std::span<const unsigned char> head)
{
    std::size_t control = 0;
    for (const unsigned char byte : head) {
        if (byte == 0) {
            return true;
        }
        const bool text_control =
            byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f' || byte == 0x1b;
        control += byte < 0x20 && !text_control ? 1 : 0;
    }
    return control * 10 > head.size();
}

} // namespace

const char *input_looks_like(std::span<const unsigned char> head)
{
    const std::string_view text(reinterpret_cast<const char *>(head.data()), head.size());
    for (const Magic &magic : kMagics) {
        if (text.starts_with(magic.bytes)) {
            return magic.what;
        }
    }
    if (utf16_pairs(head, true)) {
        return "UTF-16LE text without a byte-order mark";
    }
    if (utf16_pairs(head, false)) {
        return "UTF-16BE text without a byte-order mark";
    }
    return !head.empty() && is_binary(head) ? "binary data" : nullptr;
}

} // namespace qaxdbg
