// The dump block reader of the log scanner: the lines render_dump_line
// writes, joined while each is a full line and the next one's address
// follows on, up to kScanDumpPiece bytes a block.
#ifndef QAXDBG_INPUT_DUMP_BLOCK_HPP
#define QAXDBG_INPUT_DUMP_BLOCK_HPP

#include "input/line_window.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

namespace qax {

// The most bytes one dump block holds; a longer dump is cut into blocks.
inline constexpr std::size_t kScanDumpPiece = 4096;

// A block of dump lines: the address of the first byte, and the bytes.
struct DumpBlock {
    std::uint32_t address = 0;
    std::span<const unsigned char> bytes;
};

// Reads the dump lines from the window's front on into piece; the lines
// read (0 when the front line is no dump line), with block set when some
// were. block.bytes points into piece.
std::size_t read_dump_block(LineWindow &window, std::span<unsigned char, kScanDumpPiece> piece,
                            DumpBlock &block);

} // namespace qax

#endif // QAXDBG_INPUT_DUMP_BLOCK_HPP
