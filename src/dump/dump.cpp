// The dump's line renderer and paging loop.
#include "dump.hpp"

#include "output/output.h"

#include <array>
#include <cctype>
#include <cstring>

namespace qax {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Where the columns of a line start: the hex area after the address and ten
// spaces, the characters after the hex area padded to 45 columns.
constexpr std::size_t kHexColumn = 18;
constexpr std::size_t kCharacterColumn = 63;

// The column of byte j's two digits within the hex area: pairs of bytes, one
// space between pairs, two between the fourth and the fifth pair.
constexpr auto kByteColumns = [] {
    std::array<std::uint8_t, kDumpBytesPerLine> columns{};
    for (std::size_t j = 0; j < kDumpBytesPerLine; ++j) {
        columns[j] = static_cast<std::uint8_t>(2 * j + j / 2 + j / 8);
    }
    return columns;
}();
static_assert(kByteColumns[15] + 2 == 40, "a full hex area is 40 columns");

// The two digits of every byte value.
constexpr auto kByteDigits = [] {
    std::array<std::array<char, 2>, 256> digits{};
    for (std::size_t b = 0; b < 256; ++b) {
        digits[b] = {kHexDigits[b >> 4], kHexDigits[b & 0x0F]};
    }
    return digits;
}();

// isprint's verdicts on the seven-bit characters, each asked for once: a
// dump calls the runtime's test at most 128 times however long it is, not
// once per byte. Lives for one call (no state outlives it).
class PrintableAscii {
  public:
    // Whether byte shows as itself. Bytes from 0x80 up never do, in every
    // locale, and are never passed to isprint: the lookup is made with the
    // low seven bits and its answer masked off for them, so that the choice
    // needs no branch on the byte.
    bool operator()(unsigned char byte) noexcept
    {
        const auto low = static_cast<unsigned char>(byte & 0x7F);
        Verdict &verdict = verdicts_[low];
        if (verdict == Verdict::unknown) {
            verdict = std::isprint(low) != 0 ? Verdict::printable : Verdict::not_printable;
        }
        return (verdict == Verdict::printable) & (byte < 0x80);
    }

  private:
    enum class Verdict : std::uint8_t { unknown, printable, not_printable };
    std::array<Verdict, 128> verdicts_{};
};

std::size_t render_line(char (&line)[kDumpLineBufferSize], const unsigned char *bytes,
                        std::size_t count, std::uint32_t address,
                        PrintableAscii &printable) noexcept
{
    if (bytes == nullptr || count == 0) {
        line[0] = '\0';
        return 0;
    }
    if (count > kDumpBytesPerLine) {
        count = kDumpBytesPerLine;
    }
    // Spaces up to the characters, then the address and the digits on them.
    std::memset(line, ' ', kCharacterColumn);
    for (std::size_t i = 0; i < 8; ++i) {
        line[i] = kHexDigits[(address >> (28 - 4 * i)) & 0x0F];
    }
    char *const hex_area = line + kHexColumn;
    char *const characters = line + kCharacterColumn;
    for (std::size_t j = 0; j < count; ++j) {
        const unsigned char byte = bytes[j];
        std::memcpy(hex_area + kByteColumns[j], kByteDigits[byte].data(), 2);
        // The byte or ".", chosen without a branch: on binary data a branch
        // would be mispredicted for every other byte.
        const unsigned keep = 0u - static_cast<unsigned>(printable(byte));
        characters[j] = static_cast<char>((byte & keep) | ('.' & ~keep));
    }
    characters[count] = '\n';
    characters[count + 1] = '\0';
    return kCharacterColumn + count + 1;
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
    PrintableAscii printable;
    return render_line(line, bytes, count, address, printable);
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
    PrintableAscii printable;
    char line[kDumpLineBufferSize];
    for (std::uint64_t i = 0; i < lines; ++i) {
        const std::uint64_t offset = i * kDumpBytesPerLine;
        const std::uint64_t left = length - offset;
        const std::size_t count =
            left < kDumpBytesPerLine ? static_cast<std::size_t>(left) : kDumpBytesPerLine;
        render_line(line, bytes + offset, count, address + static_cast<std::uint32_t>(offset),
                    printable);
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
