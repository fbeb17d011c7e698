// The dump's line renderer and paging loop.
#include "dump.hpp"

#include "common/hex_digits.hpp"
#include "output/output.h"

#include <array>
#include <cctype>
#include <cstring>

namespace qax {
namespace {

// The two digits of every byte value.
constexpr auto kByteDigits = [] {
    std::array<std::array<char, 2>, 256> digits{};
    for (std::size_t b = 0; b < 256; ++b) {
        digits[b] = {hex::kUpperDigits[b >> 4], hex::kUpperDigits[b & 0x0F]};
    }
    return digits;
}();

// The character that shows each byte value in the character column, filled
// in as the bytes come: a dump asks the runtime's isprint at most once per
// seven-bit character however long it is, not once per byte. Bytes from 0x80
// up never reach isprint and show as "." in every locale. Lives for one call
// (no state outlives it).
class ShownCharacters {
  public:
    ShownCharacters() noexcept
    {
        std::memset(shown_.data() + 0x80, '.', 0x80);
    }

    char operator()(unsigned char byte) noexcept
    {
        char &shown = shown_[byte];
        if (shown == kUnknown) {
            shown = std::isprint(byte) != 0 ? static_cast<char>(byte) : '.';
        }
        return shown;
    }

  private:
    // No byte shows as a zero: 0x00 is not printable.
    static constexpr char kUnknown = '\0';
    std::array<char, 256> shown_{};
};

// Renders one line into the kDumpLineBufferSize characters at line.
std::size_t render_line(char *line, const unsigned char *bytes, std::size_t count,
                        std::uint32_t address, ShownCharacters &shown) noexcept
{
    if (bytes == nullptr || count == 0) {
        line[0] = '\0';
        return 0;
    }
    if (count > kDumpBytesPerLine) {
        count = kDumpBytesPerLine;
    }
    // Spaces up to the characters, then the address and the digits on them.
    std::memset(line, ' ', kDumpCharacterColumn);
    for (std::size_t i = 0; i < 4; ++i) {
        std::memcpy(line + 2 * i, kByteDigits[(address >> (24 - 8 * i)) & 0xFF].data(), 2);
    }
    char *const hex_area = line + kDumpHexColumn;
    char *const characters = line + kDumpCharacterColumn;
    for (std::size_t j = 0; j < count; ++j) {
        const unsigned char byte = bytes[j];
        std::memcpy(hex_area + kDumpByteColumns[j], kByteDigits[byte].data(), 2);
        characters[j] = shown(byte);
    }
    characters[count] = '\n';
    characters[count + 1] = '\0';
    return kDumpCharacterColumn + count + 1;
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
    ShownCharacters shown;
    return render_line(line, bytes, count, address, shown);
}

std::size_t render_dump_lines(char *text, const unsigned char *bytes, std::size_t length,
                              std::uint32_t address) noexcept
{
    if (text == nullptr || bytes == nullptr) {
        return 0;
    }
    ShownCharacters shown;
    std::size_t written = 0;
    for (std::size_t offset = 0; offset < length; offset += kDumpBytesPerLine) {
        // Each line's terminating zero falls where the next line starts.
        written += render_line(text + written, bytes + offset, length - offset,
                               address + static_cast<std::uint32_t>(offset), shown);
    }
    return written;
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
    ShownCharacters shown;
    char line[kDumpLineBufferSize];
    for (std::uint64_t i = 0; i < lines; ++i) {
        const std::uint64_t offset = i * kDumpBytesPerLine;
        const std::uint64_t left = length - offset;
        const std::size_t count =
            left < kDumpBytesPerLine ? static_cast<std::size_t>(left) : kDumpBytesPerLine;
        const std::size_t size = render_line(line, bytes + offset, count,
                                             address + static_cast<std::uint32_t>(offset), shown);
        // One write per line: a line of this dump never tears.
        qax_write_text(stream, line, size);
        const std::uint64_t number = first_line + i;
        if (prompts && number != 0 && number % kDumpLinesPerPage == 0 &&
            reader_quits(stream, read_key)) {
            return true;
        }
    }
    return false;
}

} // namespace qax
