// The dump-line reader: the address and bytes are taken from their columns
// and the line is rendered again; the text is a dump line when the two are
// the same (but for spaces the rendering ends in and the text lacks), and
// wrong first where they first differ.
#include "dump_line.hpp"

#include "common/hex_digits.hpp"

#include <algorithm>

namespace qax {
namespace {

constexpr const char *kAddressDigit = "a hex digit of the address";
constexpr const char *kAddressUpper = "an upper-case hex digit of the address";
constexpr const char *kUpper = "an upper-case hex digit";
constexpr const char *kSpace = "a space";
constexpr const char *kCharacter = "the character of the byte";
constexpr const char *kEnd = "the end of the line";

// What a dump line has at column at (from 0), in the words of a message.
const char *column_expects(std::size_t at)
{
    if (at < kDumpAddressDigits) {
        return kAddressDigit;
    }
    if (at >= kDumpCharacterColumn) {
        return kCharacter;
    }
    if (at >= kDumpHexColumn) {
        for (const std::uint8_t column : kDumpByteColumns) {
            if (at == kDumpHexColumn + column) {
                return kExpectPair;
            }
            if (at == kDumpHexColumn + column + 1) {
                return kExpectSecondDigit;
            }
        }
    }
    return kSpace;
}

DumpLineRead wrong(std::size_t column, const char *expected)
{
    DumpLineRead read;
    read.column = column;
    read.expected = expected;
    return read;
}

} // namespace

DumpLineRead read_dump_line(std::string_view text) noexcept
{
    const auto digit_at = [&](std::size_t at) {
        return at < text.size() ? hex::digit_value(static_cast<unsigned char>(text[at])) : -1;
    };
    // Digits are read in either case and one that is not there reads as 0:
    // the rendering then differs from the text first where the text is wrong
    // (a lower-case digit included).
    DumpLine line;
    for (std::size_t i = 0; i < kDumpAddressDigits; ++i) {
        line.address = line.address << 4 | static_cast<std::uint32_t>(std::max(digit_at(i), 0));
    }
    std::size_t count = 0; // the bytes to render, the last one perhaps half there
    while (count < kDumpBytesPerLine) {
        const std::size_t at = kDumpHexColumn + kDumpByteColumns[count];
        const int high = digit_at(at);
        const int low = digit_at(at + 1);
        if (high < 0) {
            break;
        }
        line.bytes[count++] = static_cast<unsigned char>(high << 4 | std::max(low, 0));
        if (low < 0) {
            break;
        }
    }
    line.count = std::max<std::size_t>(count, 1);
    char rendered[kDumpLineBufferSize];
    const std::size_t length =
        render_dump_line(rendered, line.bytes, line.count, line.address) - 1; // without "\n"
    const std::size_t common = std::min(length, text.size());
    const auto *mismatch = std::mismatch(text.data(), text.data() + common, rendered).first;
    const auto at = static_cast<std::size_t>(mismatch - text.data());
    if (at < common) {
        const int c = static_cast<unsigned char>(text[at]);
        const int want = static_cast<unsigned char>(rendered[at]);
        if (at < kDumpCharacterColumn && hex::digit_value(c) >= 0 &&
            hex::digit_value(c) == hex::digit_value(want)) {
            return wrong(at, at < kDumpAddressDigits ? kAddressUpper : kUpper);
        }
        return wrong(at, column_expects(at));
    }
    // An editor may have stripped the spaces the line ended in: the bytes
    // whose characters are missing are those the hex digits give, and each
    // must show as a space.
    const std::string_view tail(rendered + common, length - common);
    if (text.size() < length && tail.find_first_not_of(' ') != std::string_view::npos) {
        return wrong(text.size(), column_expects(text.size()));
    }
    if (text.size() > length) {
        return wrong(length, kEnd);
    }
    DumpLineRead read;
    read.ok = true;
    read.line = line;
    return read;
}

bool starts_as_dump_line(std::string_view text) noexcept
{
    if (text.size() <= kDumpHexColumn) {
        return false;
    }
    for (std::size_t at = 0; at <= kDumpHexColumn; ++at) {
        const int c = static_cast<unsigned char>(text[at]);
        const bool digit = at < kDumpAddressDigits || at == kDumpHexColumn;
        if (digit ? hex::digit_value(c) < 0 : c != ' ') {
            return false;
        }
    }
    return true;
}

DumpPromptRead read_dump_prompt(std::string_view text) noexcept
{
    const std::string_view prompt(kDumpPrompt);
    if (!text.starts_with(prompt)) {
        return {};
    }
    const bool key = text.size() > prompt.size() && text[prompt.size()] == '\r';
    return {key ? DumpPrompt::key : DumpPrompt::quit, prompt.size() + (key ? 1 : 0)};
}

} // namespace qax
