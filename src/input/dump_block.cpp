#include "input/dump_block.hpp"

#include "dump/dump.hpp"
#include "input/dump_line.hpp"

#include <cstring>

namespace qax {

std::size_t read_dump_block(LineWindow &window, std::span<unsigned char, kScanDumpPiece> piece,
                            DumpBlock &block)
{
    std::uint32_t address = 0;
    std::size_t length = 0;
    std::size_t k = 0;
    for (; length < piece.size(); ++k) {
        const LogLine *line = window.at(k);
        if (line == nullptr || line->overlong) {
            break;
        }
        const DumpLineRead read = read_dump_line(line->text);
        if (!read.ok ||
            (k > 0 && read.line.address != address + static_cast<std::uint32_t>(length))) {
            break;
        }
        if (k == 0) {
            address = read.line.address;
        }
        std::memcpy(piece.data() + length, read.line.bytes, read.line.count);
        length += read.line.count;
        if (read.line.count < kDumpBytesPerLine) {
            ++k;
            break;
        }
    }
    if (k > 0) {
        block.address = address;
        block.bytes = piece.first(length);
    }
    return k;
}

} // namespace qax
