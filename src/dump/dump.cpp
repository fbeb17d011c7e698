// The dump's line renderer and paging loop.
#include "dump.hpp"

#include "output/output.h"

#include <cctype>
#include <cstring>

namespace qax {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The address field is followed by ten spaces; the hex area and the spaces
// after it always fill 45 columns, so the characters start at column 63.
constexpr std::size_t kAddressGap = 10;
constexpr std::size_t kHexAndGapWidth = 45;

char *put_byte_hex(char *out, unsigned char byte) noexcept
{
    out[0] = kHexDigits[byte >> 4];
    out[1] = kHexDigits[byte & 0x0F];
    return out + 2;
}

// Bytes from 0x80 up never reach isprint: they show as "." in every locale.
char shown_character(unsigned char byte) noexcept
{
    return byte < 0x80 && std::isprint(byte) != 0 ? static_cast<char>(byte) : '.';
}

// Writes the prompt, flushes it to the console and reads the answer: true
// when it is "q" or "Q"; on any other key the "\r" that lets the next line
// overwrite the prompt is written.
bool reader_quits(std::FILE *stream, DumpKeyReader read_key)
{
    qax_fprintf(stream, "%s", kDumpPrompt);
    std::fflush(stream);
    const int key = read_key();
    if (key == 'q' || key == 'Q') {
        return true;
    }
    qax_fprintf(stream, "\r");
    return false;
}

} // namespace

std::size_t render_dump_line(char (&line)[kDumpLineBufferSize], const unsigned char *bytes,
                             std::size_t count, std::uint32_t address) noexcept
{
    if (bytes == nullptr || count == 0) {
        line[0] = '\0';
        return 0;
    }
    if (count > kDumpBytesPerLine) {
        count = kDumpBytesPerLine;
    }
    char *out = line;
    for (int shift = 28; shift >= 0; shift -= 4) {
        *out++ = kHexDigits[(address >> shift) & 0x0F];
    }
    std::memset(out, ' ', kAddressGap);
    out += kAddressGap;

    char *const hex_area = out;
    for (std::size_t j = 0; j < count; ++j) {
        if (j != 0 && j % 2 == 0) {
            *out++ = ' ';
        }
        if (j == 8) {
            *out++ = ' ';
        }
        out = put_byte_hex(out, bytes[j]);
    }
    const std::size_t padding = kHexAndGapWidth - static_cast<std::size_t>(out - hex_area);
    std::memset(out, ' ', padding);
    out += padding;

    for (std::size_t j = 0; j < count; ++j) {
        *out++ = shown_character(bytes[j]);
    }
    *out++ = '\n';
    *out = '\0';
    return static_cast<std::size_t>(out - line);
}

bool dump_lines(std::FILE *stream, const unsigned char *bytes, std::uint64_t length,
                std::uint32_t address, std::uint64_t first_line, bool paging,
                DumpKeyReader read_key)
{
    if (stream == nullptr || bytes == nullptr) {
        return false;
    }
    const bool prompts = paging && stream == qax_stdout();
    const std::uint64_t lines = dump_line_count(length);
    char line[kDumpLineBufferSize];
    for (std::uint64_t i = 0; i < lines; ++i) {
        const std::uint64_t offset = i * kDumpBytesPerLine;
        const std::uint64_t left = length - offset;
        const std::size_t count =
            left < kDumpBytesPerLine ? static_cast<std::size_t>(left) : kDumpBytesPerLine;
        render_dump_line(line, bytes + offset, count, address + static_cast<std::uint32_t>(offset));
        // One write per line: a line of this dump never tears.
        qax_fprintf(stream, "%s", line);
        const std::uint64_t number = first_line + i;
        if (prompts && number != 0 && number % kDumpLinesPerPage == 0 &&
            reader_quits(stream, read_key)) {
            return true;
        }
    }
    return false;
}

} // namespace qax
