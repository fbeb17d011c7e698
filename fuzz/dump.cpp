// The hex dump over arbitrary bytes, lengths, display addresses and first
// line numbers: the paging loop (paging asked for, never on standard output,
// so no prompt may appear and no key may be read), fDumpData, and the line
// renderer. The dump's text must decode back to the very bytes dumped, line
// by line in the dump's layout.
//
// Input: 4 bytes display address, 1 byte choices, then the bytes to dump.
#include "dump/dump.hpp"

#include "QaxDbg.h"
#include "common.hpp"
#include "input/hex_text.hpp"
#include "input/reader.hpp"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

int no_key()
{
    // A dump that does not page must never wait for a key.
    QAXFUZZ_CHECK(!"the dump read a key without a prompt on standard output");
    return -1;
}

char shown(unsigned char byte)
{
    return byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : '.';
}

void check_layout(const std::string &text, const std::vector<unsigned char> &bytes,
                  std::uint32_t address)
{
    std::size_t at = 0;
    for (std::size_t offset = 0; offset < bytes.size(); offset += qax::kDumpBytesPerLine) {
        const std::size_t count = std::min(qax::kDumpBytesPerLine, bytes.size() - offset);
        const std::size_t end = text.find('\n', at);
        QAXFUZZ_CHECK(end != std::string::npos);
        const std::string line = text.substr(at, end - at);
        QAXFUZZ_CHECK(line.size() == 63 + count);
        char expected_address[9];
        std::snprintf(expected_address, sizeof expected_address, "%08X",
                      static_cast<unsigned>(address + static_cast<std::uint32_t>(offset)));
        QAXFUZZ_CHECK(line.compare(0, 8, expected_address) == 0);
        for (std::size_t j = 0; j < count; ++j) {
            QAXFUZZ_CHECK(line[63 + j] == shown(bytes[offset + j]));
        }
        at = end + 1;
    }
    QAXFUZZ_CHECK(at == text.size());
}

// The hex area of the dump's lines gives back the bytes, and nothing else.
void check_decodes_back(const std::string &text, const std::vector<unsigned char> &bytes)
{
    qax::MemorySource source(
        std::span(reinterpret_cast<const unsigned char *>(text.data()), text.size()));
    qax::HexTextSource decoder(source);
    std::vector<unsigned char> decoded(bytes.size() + 1);
    const std::size_t got = decoder.read(decoded.data(), decoded.size());
    QAXFUZZ_CHECK(!decoder.failed());
    QAXFUZZ_CHECK(got == bytes.size());
    QAXFUZZ_CHECK(std::equal(bytes.begin(), bytes.end(), decoded.begin()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qaxfuzz::Input input(data, size);
    const std::uint32_t address = input.word();
    const std::uint8_t choices = input.byte();
    // An exact copy, so that a read past the last byte is caught.
    const std::vector<unsigned char> bytes(input.rest(), input.rest() + input.rest_size());

    // Any first line number: paging is asked for but the stream is not
    // standard output, so the line numbers must not matter.
    const std::uint64_t first_line =
        (choices & 0x80) != 0 ? UINT64_MAX - (choices & 0x7F) : static_cast<std::uint64_t>(choices);
    const std::string text = qaxfuzz::capture([&](std::FILE *stream) {
        QAXFUZZ_CHECK(!qax::dump_lines(stream, bytes.data(), bytes.size(), address, first_line,
                                       true, no_key));
    });
    check_layout(text, bytes, address);
    check_decodes_back(text, bytes);

    // The exported dump writes the same, paged or not, to a stream that is
    // not standard output; a length of 0 or below writes nothing.
    const auto length = static_cast<std::int32_t>(bytes.size());
    const unsigned char *const first = bytes.empty() ? nullptr : bytes.data();
    QAXFUZZ_CHECK(qaxfuzz::capture([&](std::FILE *stream) {
                      fDumpData(stream, first, address, length, choices & 1);
                  }) == text);
    QAXFUZZ_CHECK(qaxfuzz::capture([&](std::FILE *stream) {
                      fDumpData(stream, first, address, -length - (choices & 0x7F), 1);
                  }).empty());

    char line[qax::kDumpLineBufferSize];
    const std::size_t count = std::min<std::size_t>(bytes.size(), choices % 17);
    const std::size_t written = qax::render_dump_line(line, bytes.data(), count, address);
    QAXFUZZ_CHECK(written == (count == 0 ? 0 : 64 + count));
    QAXFUZZ_CHECK(std::strlen(line) == written);
    return 0;
}
