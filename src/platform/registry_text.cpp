/*
 * Converts registry text between narrow strings and UTF-16 and builds the folded form by which
 * names compare. Narrow input is walked through decode_utf8, which turns a malformed byte into an
 * escaped unit, and append_utf8 reverses that step. fold_name converts the whole name first, then
 * maps each code unit by itself. Nothing here keeps state, and the append functions add to the
 * caller's string without clearing it.
 */
#include "registry_text.hpp"

#include "ascii_case.hpp"
#include "utf8.hpp"

namespace qaxreg {
namespace {

void append_unit(std::u16string &out, char32_t character)
{
    if (character < 0x10000) {
        out.push_back(static_cast<char16_t>(character));
    } else {
        out.push_back(qax::utf16::high_surrogate(character));
        out.push_back(qax::utf16::low_surrogate(character));
    }
}

char16_t upper(char16_t c)
{
    if (c < 0x80) {
        return qax::ascii::to_upper(c);
    }
    // 0xF7 is the division sign, not a letter, so it stays out of the range: 0xE9 becomes 0xC9,
    // but 0xF7 is unchanged.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F) || (c >= 0xFF41 && c <= 0xFF5A)) {
        return static_cast<char16_t>(c - 0x20);
    }
    if (c == 0xFF) {
        return 0x178;
    }
    // Subtracting 0x20 would give the unassigned 0x3A2; this way both lower-case sigmas fold to
    // 0x3A3 and compare equal.
    if (c == 0x3C2) { // final sigma
        return 0x3A3;
    }
    if (c >= 0x450 && c <= 0x45F) {
        return static_cast<char16_t>(c - 0x50);
    }
    // Latin Extended-A: upper and lower case side by side; the dotted and
    // dotless i (U+0130, U+0131) and U+0138, U+0149, U+017F have no pair.
    const bool odd = (c & 1) != 0;
    if (((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) &&
        odd) {
        return static_cast<char16_t>(c - 1);
    }
    // In these two ranges the capital is the odd one, so the parity test is reversed: 0x13A
    // becomes 0x139.
    if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && !odd) {
        return static_cast<char16_t>(c - 1);
    }
    return c;
}

} // namespace

Decoded decode_utf8(const unsigned char *text, std::size_t size)
{
    const qax::utf8::Decoded decoded = qax::utf8::decode(text, size);
    if (!decoded.well_formed) {
        // ASCII bytes decode by themselves, so text[0] is at least 0x80 here: 0xFF gives 0xDCFF.
        return {escaped_byte_first - 0x80 + text[0], 1};
    }
    return {decoded.character, decoded.size};
}

void append_utf8(std::string &out, char32_t character)
{
    if (is_escaped_byte(character)) {
        out.push_back(static_cast<char>(character - escaped_byte_first + 0x80));
        return;
    }
    char bytes[qax::utf8::kMaxBytes];
    out.append(bytes, qax::utf8::encode(character, bytes));
}

void append_utf16(std::u16string &out, std::string_view narrow)
{
    const auto *text = reinterpret_cast<const unsigned char *>(narrow.data());
    std::size_t at = 0;
    while (at < narrow.size()) {
        const Decoded decoded = decode_utf8(text + at, narrow.size() - at);
        append_unit(out, decoded.character);
        at += decoded.size;
    }
}

bool utf16le_to_narrow(std::string &out, const unsigned char *bytes, std::size_t size)
{
    if (size % 2 != 0) {
        return false;
    }
    const std::size_t units = size / 2;
    const auto unit = [bytes](std::size_t i) {
        return static_cast<char32_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    };
    for (std::size_t i = 0; i < units; ++i) {
        char32_t character = unit(i);
        // Pairs are tested before escaped bytes because a low surrogate may lie in the escaped
        // range: D83D DC80 is U+1F480, not a stray unit followed by the byte 0x80.
        if (qax::utf16::is_high_surrogate(character) && i + 1 < units &&
            qax::utf16::is_low_surrogate(unit(i + 1))) {
            character = qax::utf16::join_surrogates(character, unit(i + 1));
            ++i;
        } else if (is_surrogate(character) && !is_escaped_byte(character)) {
            return false;
        }
        append_utf8(out, character);
    }
    return true;
}

std::size_t name_length(std::string_view narrow)
{
    const auto *text = reinterpret_cast<const unsigned char *>(narrow.data());
    std::size_t units = 0;
    std::size_t at = 0;
    while (at < narrow.size()) {
        const Decoded decoded = decode_utf8(text + at, narrow.size() - at);
        units += decoded.character < 0x10000 ? 1 : 2;
        at += decoded.size;
    }
    return units;
}

std::u16string fold_name(std::string_view narrow)
{
    std::u16string folded;
    // UTF-16 never needs more units than the narrow text has bytes (four bytes give two units), so
    // this one reservation is enough.
    folded.reserve(narrow.size());
    append_utf16(folded, narrow);
    for (char16_t &c : folded) {
        c = upper(c);
    }
    return folded;
}

} // namespace qaxreg
