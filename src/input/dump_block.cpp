#include "input/dump_block.hpp"

#include "common/hex_digits.hpp"
#include "dump/dump.hpp"
#include "input/format_scan.hpp"

#include <cstring>
#include <string_view>

namespace qax {
namespace {

// Reads a dump line: its address and bytes into address and bytes; the
// count of bytes (1 to kDumpBytesPerLine), or 0 when line is not one that render_dump_line
// writes.
std::size_t read_dump_line(std::string_view line, unsigned char (&bytes)[kDumpBytesPerLine],
                           std::uint32_t &address)
{
    if (line.size() < kDumpAddressDigits + 2 || line[kDumpAddressDigits] != ' ') {
        return 0;
    }
    address = 0;
    for (std::size_t i = 0; i < kDumpAddressDigits; ++i) {
        const int d = hex::upper_digit_value(line[i]);
        if (d < 0) {
            return 0;
        }
        address = address << 4 | static_cast<std::uint32_t>(d);
    }
    // The hex area: groups of one or two digit pairs, one or two spaces
    // apart; the characters stand further off. Printing the bytes again
    // settles where the hex area ends.
    std::size_t p = kDumpAddressDigits;
    std::size_t count = 0;
    while (count < kDumpBytesPerLine) {
        std::size_t spaces = 0;
        while (p < line.size() && line[p] == ' ') {
            ++p;
            ++spaces;
        }
        if (spaces == 0 || (count > 0 && spaces > 2)) {
            break;
        }
        std::size_t pairs = 0;
        while (pairs < 2 && count < kDumpBytesPerLine && p + 1 < line.size() &&
               hex::upper_digit_value(line[p]) >= 0 && hex::upper_digit_value(line[p + 1]) >= 0) {
            bytes[count++] = static_cast<unsigned char>(hex::upper_digit_value(line[p]) << 4 |
                                                        hex::upper_digit_value(line[p + 1]));
            p += 2;
            ++pairs;
        }
        if (pairs == 0) {
            break;
        }
    }
    // The characters column is ambiguous with the hex area for a short line
    // of digit characters; try every count from the most bytes down.
    char text[kDumpLineBufferSize];
    for (std::size_t n = count; n > 0; --n) {
        if (same_line(text, static_cast<int>(render_dump_line(text, bytes, n, address)), line,
                      true)) {
            return n;
        }
    }
    return 0;
}

} // namespace

std::size_t read_dump_block(LineWindow &window, std::span<unsigned char, kScanDumpPiece> piece,
                            DumpBlock &block)
{
    unsigned char bytes[kDumpBytesPerLine];
    std::uint32_t address = 0;
    std::size_t length = 0;
    std::size_t k = 0;
    for (; length < piece.size(); ++k) {
        const LogLine *line = window.at(k);
        if (line == nullptr || line->overlong) {
            break;
        }
        std::uint32_t at = 0;
        const std::size_t count = read_dump_line(line->text, bytes, at);
        if (count == 0 || (k > 0 && at != address + static_cast<std::uint32_t>(length))) {
            break;
        }
        if (k == 0) {
            address = at;
        }
        std::memcpy(piece.data() + length, bytes, count);
        length += count;
        if (count < kDumpBytesPerLine) {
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
