// The hex text reader (qaxdbg --hex) over arbitrary text. The decoded bytes
// and the first bad character must not depend on how the reader's caller
// asks for the bytes, every pair of hex digits gives at most one byte, and
// the error message is well formed whatever room it is given.
//
// Input: 1 byte choosing the read sizes of the second pass, then the text.
#include "input/hex_text.hpp"

#include "common.hpp"
#include "input/reader.hpp"

#include <cstring>
#include <span>
#include <vector>

namespace {

struct Decoded {
    std::vector<unsigned char> bytes;
    bool failed = false;
    qax::HexTextError error{};
};

// Decodes text, asking for step(i) bytes at the i-th read.
template <typename Step> Decoded decode(std::span<const unsigned char> text, Step step)
{
    qax::MemorySource source(text);
    qax::HexTextSource decoder(source);
    Decoded result;
    result.bytes = qaxfuzz::read_in_steps(decoder, step);
    result.failed = decoder.failed();
    QAXFUZZ_CHECK((decoder.error() != nullptr) == result.failed);
    if (decoder.error() != nullptr) {
        result.error = *decoder.error();
    }
    // Each byte comes from two hex digits of the text.
    QAXFUZZ_CHECK(result.bytes.size() <= text.size() / 2);
    return result;
}

void check_message(const qax::HexTextError &error)
{
    QAXFUZZ_CHECK(error.line >= 1 && error.column >= 1);
    QAXFUZZ_CHECK(error.expected[0] != '\0');
    char message[256];
    const int length = qax::format_hex_error(message, sizeof message, error);
    QAXFUZZ_CHECK(length > 0 && static_cast<std::size_t>(length) == std::strlen(message));
    // Too little room: the start of the message, terminated, and -1.
    for (std::size_t room : {std::size_t{1}, std::size_t{7}, static_cast<std::size_t>(length)}) {
        std::vector<char> small(room, 'x');
        QAXFUZZ_CHECK(qax::format_hex_error(small.data(), room, error) == -1);
        QAXFUZZ_CHECK(std::memchr(small.data(), '\0', room) != nullptr);
        QAXFUZZ_CHECK(std::strncmp(small.data(), message, room - 1) == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qaxfuzz::Input input(data, size);
    const std::uint8_t choice = input.byte();
    const std::span<const unsigned char> text(input.rest(), input.rest_size());

    const Decoded whole = decode(text, [](std::size_t) { return std::size_t{1} << 16; });
    const Decoded pieces =
        decode(text, [choice](std::size_t i) { return 1 + (choice + i * 7) % (1 + choice % 61); });
    QAXFUZZ_CHECK(whole.bytes == pieces.bytes);
    QAXFUZZ_CHECK(whole.failed == pieces.failed);
    if (whole.failed) {
        QAXFUZZ_CHECK(whole.error.line == pieces.error.line);
        QAXFUZZ_CHECK(whole.error.column == pieces.error.column);
        QAXFUZZ_CHECK(whole.error.found == pieces.error.found);
        QAXFUZZ_CHECK(std::strcmp(whole.error.expected, pieces.error.expected) == 0);
        check_message(whole.error);
    }
    return 0;
}
