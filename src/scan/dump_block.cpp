#include "scan/dump_block.hpp"

#include "common/hex_digits.hpp"
#include "dump/dump.hpp"

#include <cstring>

namespace qax {

DumpRead read_dump_block(LineWindow &window, std::span<unsigned char, kScanDumpPiece> piece,
                         DumpSequence &sequence, bool continuing, DumpBlock &block)
{
    const LogLine *front = window.at(0);
    if (!continuing || (front != nullptr && front->after_quit)) {
        sequence.end();
    }
    // Every dump line starts as one: most lines of a log are told apart by
    // that alone, before they are read and rendered again.
    if (front == nullptr || front->overlong || !starts_as_dump_line(front->text)) {
        return {};
    }
    DumpSequence taken = sequence;
    DumpRead out;
    std::uint32_t first = 0;
    std::size_t length = 0;
    for (std::size_t k = 0;; ++k) {
        const LogLine *line = window.at(k);
        if (line == nullptr || line->overlong || (k > 0 && line->after_quit)) {
            break; // past a prompt the reader quit at, the next dump begins
        }
        if (!starts_as_dump_line(line->text)) {
            break;
        }
        const DumpLineRead read = read_dump_line(line->text);
        if (!read.ok) {
            out.broke = true;
            block.damaged = true;
            if (k == 0) {
                // Its address as the line gives it.
                for (std::size_t i = 0; i < kDumpAddressDigits; ++i) {
                    first =
                        first << 4 | static_cast<std::uint32_t>(hex::digit_value(line->text[i]));
                }
            }
            break;
        }
        const std::uint32_t address = read.line.address;
        if (k > 0) {
            const DumpSequence::Place place = taken.place(address);
            if (place == DumpSequence::Place::wrong) {
                out.broke = true; // a line missing, doubled or moved
                break;
            }
            if (place == DumpSequence::Place::begins ||
                address / kScanDumpPiece != first / kScanDumpPiece) {
                break;
            }
        } else {
            first = address;
        }
        taken.take(read.line);
        std::memcpy(piece.data() + length, read.line.bytes, read.line.count);
        length += read.line.count;
        out.lines = k + 1;
        if (read.line.count < kDumpBytesPerLine) {
            break; // a dump's last line
        }
    }
    if (out.lines > 0 || out.broke) {
        sequence = taken;
        block.address = first;
        block.bytes = piece.first(length);
    }
    return out;
}

} // namespace qax
