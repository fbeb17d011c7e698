// The dump block reader of the log scanner: the lines render_dump_line
// writes (read through the one dump-line reader, dump_line.hpp), joined
// while each line's address is the previous line's plus its bytes, up to a
// dump's short last line. A dump line right after another at any other
// address begins a new dump (dumps printed back to back). Lines that do not
// read back as dump lines and fill exactly the gap between a dump's last
// whole line and a dump line at the address after them are damaged lines of
// that dump: it broke there.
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

// The most damaged lines taken as a dump's own (by the gap they fill).
inline constexpr std::size_t kScanDumpGapLines = 16;

// A block of dump lines: the address of the first byte, and the bytes.
struct DumpBlock {
    std::uint32_t address = 0;
    std::span<const unsigned char> bytes;
    // It broke at lines meant as dump lines that do not read back (a damaged
    // character, or lines that fill the gap in its addresses): so many lines
    // from where it broke are reported with the block.
    std::uint32_t damaged = 0;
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
