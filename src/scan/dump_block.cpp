#include "scan/dump_block.hpp"

#include "common/hex_digits.hpp"
#include "dump/dump.hpp"

#include <algorithm>
#include <cstring>

namespace qax {

namespace {

// Whether line is a dump line that reads back; its read in read.
bool reads_as_dump_line(const LogLine *line, DumpLineRead &read)
{
    if (line == nullptr || line->overlong || !starts_as_dump_line(line->text)) {
        return false;
    }
    read = read_dump_line(line->text);
    return read.ok;
}

// The lines from the window's k on that do not read back as dump lines and
// fill exactly the gap to the dump line after them, which goes on at next
// plus their 16 bytes each; 0 if there are none such (program text between
// the lines of a dump fills no gap).
std::uint32_t gap_lines(LineWindow &window, std::size_t k, std::uint32_t next)
{
    for (std::size_t n = 0; n <= kScanDumpGapLines; ++n) {
        const LogLine *line = window.at(k + n);
        if (line == nullptr || line->text.empty() || line->after_quit) {
            return 0;
        }
        DumpLineRead read;
        if (reads_as_dump_line(line, read)) {
            const auto gap = static_cast<std::uint32_t>(n * kDumpBytesPerLine);
            return n > 0 && read.line.address == next + gap ? static_cast<std::uint32_t>(n) : 0;
        }
    }
    return 0;
}

} // namespace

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
        if (line == nullptr || (k > 0 && line->after_quit)) {
            break; // past a prompt the reader quit at, the next dump begins
        }
        DumpLineRead read;
        if (!reads_as_dump_line(line, read)) {
            // Damaged lines of this dump: one that begins as a dump line, or
            // those that fill the gap to the next; else its end.
            const std::uint32_t gap =
                k > 0 && taken.open() ? gap_lines(window, k, taken.next_address()) : 0;
            const bool begun = !line->overlong && starts_as_dump_line(line->text);
            if (gap == 0 && !begun) {
                break;
            }
            out.broke = true;
            block.damaged = std::max<std::uint32_t>(gap, 1);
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
            // Any address but the next begins a new dump.
            if (taken.place(address) != DumpSequence::Place::continues ||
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
