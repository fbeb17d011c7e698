// The dump block reader of the log scanner: the lines render_dump_line
// writes (read through the one dump-line reader, dump_line.hpp), joined by
// its rules: while each line's address is the previous line's plus its
// bytes, up to a dump's short last line or a line that begins a new dump.
// A dump is cut into pieces at addresses that are multiples of
// kScanDumpPiece (a piece holds the lines that begin between two), so that
// its blocks do not depend on where reading started.
#ifndef QAXDBG_SCAN_DUMP_BLOCK_HPP
#define QAXDBG_SCAN_DUMP_BLOCK_HPP

#include "input/dump_line.hpp"
#include "scan/line_window.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

namespace qax {

// The most bytes one dump block holds.
inline constexpr std::size_t kScanDumpPiece = 4096;

// A block of dump lines: the address of the first byte, and the bytes.
struct DumpBlock {
    std::uint32_t address = 0;
    std::span<const unsigned char> bytes;
    // It broke at a line meant as a dump line that does not read back (a
    // damaged character): that line is reported with the block.
    bool damaged = false;
};

// How a dump block ends.
struct DumpRead {
    std::size_t lines = 0; // read in full; 0 and not broke: no dump line at the front
    bool broke = false;    // at the line after them: damaged, or at a wrong address
};

// Reads the dump lines from the window's front on into piece, and block
// when there are any (block.bytes points into piece). sequence holds the
// dump lines taken before; continuing says the last block was a dump that
// ended on the line before the front, else the open dump ends first.
DumpRead read_dump_block(LineWindow &window, std::span<unsigned char, kScanDumpPiece> piece,
                         DumpSequence &sequence, bool continuing, DumpBlock &block);

} // namespace qax

#endif // QAXDBG_SCAN_DUMP_BLOCK_HPP
