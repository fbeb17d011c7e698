// The hex dump: a pure line renderer and the paging loop that writes lines.
//
// A dump shows 16 bytes a line. Each line starts with a display address (the
// caller's address for the first byte, 16 more on every further line, modulo
// 2^32), then the bytes in hexadecimal in pairs, then one character per byte.
// When the caller asks for paging and the stream is the standard output
// stream object itself, the loop stops after lines 16, 32, 48, ... with a
// prompt and waits for a key: "q" or "Q" ends the dump, any other key (or no
// console at all) goes on.
//
// fDumpData is a thin wrapper over dump_lines; the qaxdbg tool streams files
// through dump_lines chunk by chunk.
#ifndef QAXDBG_DUMP_HPP
#define QAXDBG_DUMP_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace qax {

inline constexpr std::size_t kDumpBytesPerLine = 16;
inline constexpr std::uint64_t kDumpLinesPerPage = 16;

// A full line: 8 address digits, 10 spaces, 40 hex characters, 5 spaces,
// 16 characters and the line end; plus the terminating zero.
inline constexpr std::size_t kDumpLineLength = 80;
inline constexpr std::size_t kDumpLineBufferSize = kDumpLineLength + 1;

// Where the columns of a line start: the hex area after the address and ten
// spaces, the characters after the hex area padded to 45 columns.
inline constexpr std::size_t kDumpAddressDigits = 8;
inline constexpr std::size_t kDumpHexColumn = 18;
inline constexpr std::size_t kDumpCharacterColumn = 63;

// The column of byte j's two digits within the hex area: pairs of bytes, one
// space between pairs, two between the fourth and the fifth pair.
inline constexpr auto kDumpByteColumns = [] {
    std::array<std::uint8_t, kDumpBytesPerLine> columns{};
    for (std::size_t j = 0; j < kDumpBytesPerLine; ++j) {
        columns[j] = static_cast<std::uint8_t>(2 * j + j / 2 + j / 8);
    }
    return columns;
}();
static_assert(kDumpByteColumns[15] + 2 == 40, "a full hex area is 40 columns");

// Shown after lines 16, 32, 48, ... of a paged dump; no line end.
inline constexpr char kDumpPrompt[] = "<[enter]:continue [q]:quit> : ";

// The number of lines that length bytes take: length / 16 rounded up,
// computed without overflow for every length.
constexpr std::uint64_t dump_line_count(std::uint64_t length) noexcept
{
    return length / kDumpBytesPerLine + (length % kDumpBytesPerLine != 0 ? 1 : 0);
}

// Renders one line of count bytes (1 to 16; more are cut to 16) shown at
// address into line, with its "\n" and a terminating zero, and returns the
// number of characters before the zero (64 + count). A count of 0 renders
// the empty string. Pure: it reads bytes and writes line, nothing else.
//
// Sixteen bytes at 0x00401000 and five bytes at 0x00401010:
//
//   00401000          4D5A 9000 0300 0000  0400 0000 FFFF 0000     MZ..............
//   00401010          4865 6C6C 6F                                 Hello
//
// The hex area holds the bytes in pairs, one space between pairs and two
// between the fourth and the fifth; a short line pads its hex area with
// spaces to the same 45 columns, so the characters always start at column
// 63, and ends right after its last character. A character shows as itself
// when it is below 0x80 and isprint accepts it, otherwise as ".".
std::size_t render_dump_line(char (&line)[kDumpLineBufferSize], const unsigned char *bytes,
                             std::size_t count, std::uint32_t address) noexcept;

// How full lines are rendered: the best way the machine has (SSE2 vectors
// on x86-64), or the portable one in 64-bit integers that every other
// machine takes. Both give the same bytes; the tests compare them.
enum class DumpRenderer { best, portable };

// The characters that render_dump_lines needs for length bytes: a full line
// for every line, and room for the last line's terminating zero.
constexpr std::size_t dump_text_capacity(std::size_t length) noexcept
{
    return static_cast<std::size_t>(dump_line_count(length)) * kDumpLineLength + 1;
}

// Renders every line of length bytes, the first shown at address (each
// further line 16 higher, modulo 2^32), back to back into text, which holds
// at least dump_text_capacity(length) characters, and returns the number of
// characters of the lines (a terminating zero follows them). The lines are
// those dump_lines writes without prompts; every line but the last holds 16
// bytes. Null text or bytes render nothing. Pure, as render_dump_line.
std::size_t render_dump_lines(char *text, const unsigned char *bytes, std::size_t length,
                              std::uint32_t address,
                              DumpRenderer renderer = DumpRenderer::best) noexcept;

// Reads one key press at the console for the prompt: its character code, or
// -1 when there is no console or the read fails (the dump then goes on).
using DumpKeyReader = int (*)();

// The platform's console key read (_getch on Windows, QaxGetch elsewhere).
int read_console_key();

// Writes the lines of length bytes from bytes, the first shown at address
// (and every further line 16 higher, modulo 2^32), and returns true when the
// reader ended the dump with "q" or "Q" at a prompt (nothing more is written
// then), false when all lines were written. A null stream or null bytes
// write nothing and return false.
//
// Paging: when paging is true and stream is the standard output stream
// object itself (not merely the same file), the loop writes the prompt after
// every line whose number is a multiple of 16 other than 0, flushes the
// stream, and calls read_key: "q" or "Q" returns at once with the prompt
// left standing; any other key, -1 included, writes "\r" so that the next
// line overwrites the prompt, and the dump goes on. Line numbers count from
// first_line, so the first page holds 17 lines (0 to 16) when first_line is
// 0. The prompt goes to stream even when standard output is redirected to a
// file; read_key still reads the console.
//
// Chunks: a caller that has the bytes piece by piece gets exactly the
// output of one call over all of them, prompts included, by calling once per
// chunk with
//   - address    = the dump's display address + the chunk's byte offset
//                  (modulo 2^32),
//   - first_line = the chunk's byte offset / 16,
// where every chunk but the last holds a multiple of 16 bytes (a shorter
// chunk ends in a short line, as the end of a dump does), and by stopping as
// soon as a call returns true:
//
//   std::uint64_t offset = 0;
//   while (std::size_t got = read_chunk(buffer, sizeof buffer)) {   // 64 KiB
//       if (qax::dump_lines(out, buffer, got, base + std::uint32_t(offset),
//                           offset / 16, paging)) {
//           break;
//       }
//       offset += got;
//   }
bool dump_lines(std::FILE *stream, const unsigned char *bytes, std::uint64_t length,
                std::uint32_t address, std::uint64_t first_line, bool paging,
                DumpKeyReader read_key = read_console_key,
                DumpRenderer renderer = DumpRenderer::best);

} // namespace qax

#endif // QAXDBG_DUMP_HPP
