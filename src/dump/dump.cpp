// The dump's line renderer and paging loop.
#include "dump.hpp"

#include "common/hex_digits.hpp"
#include "output/output.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstring>

// The vector renderer: SSE2, which every x86-64 processor has. Elsewhere
// (32-bit x86 among them) the portable one alone.
#if defined(__SSE2__) && (defined(__x86_64__) || defined(_M_X64))
#define QAX_DUMP_SSE2 1
#include <emmintrin.h>
#else
#define QAX_DUMP_SSE2 0
#endif

namespace qax {
namespace {

// The two digits of every byte value.
constexpr auto kByteDigits = [] {
    std::array<std::array<char, 2>, 256> digits{};
    for (std::size_t b = 0; b < 256; ++b) {
        digits[b] = {hex::kUpperDigits[b >> 4], hex::kUpperDigits[b & 0x0F]};
    }
    return digits;
}();

// The characters of the printable ASCII range, the C locale's: what
// isprint says of the seven-bit characters in nearly every locale.
constexpr char ascii_shown(unsigned char byte) noexcept
{
    return byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : '.';
}

// The character that shows each byte value in the character column, filled
// in as the bytes come, or all at once for a long dump: a dump asks the
// runtime's isprint at most once per seven-bit character however long it
// is, not once per byte. Bytes from 0x80 up never reach isprint and show as
// "." in every locale. Lives for one call (no state outlives it).
class ShownCharacters {
  public:
    ShownCharacters() noexcept
    {
        std::memset(shown_.data() + 0x80, '.', 0x80);
    }

    char operator()(unsigned char byte) noexcept
    {
        char &shown = shown_[byte];
        if (shown == kUnknown) {
            shown = std::isprint(byte) != 0 ? static_cast<char>(byte) : '.';
        }
        return shown;
    }

    // The characters of eight bytes, byte k's in bits 8k to 8k + 7.
    std::uint64_t operator()(const unsigned char *bytes) noexcept
    {
        std::uint64_t word = known(bytes);
        if (!complete_ && has_zero_byte(word)) {
            word = 0;
            for (std::size_t k = 0; k < 8; ++k) {
                word |= std::uint64_t{static_cast<unsigned char>((*this)(bytes[k]))} << (8 * k);
            }
        }
        return word;
    }

    // Asks for every seven-bit character not asked for yet, for a dump long
    // enough to need most of them; then says whether the answers are those
    // of the printable ASCII range, which a vector can compute.
    void ask_all() noexcept
    {
        ascii_ = true;
        for (unsigned byte = 0; byte < 0x80; ++byte) {
            const auto b = static_cast<unsigned char>(byte);
            ascii_ = (*this)(b) == ascii_shown(b) && ascii_;
        }
        complete_ = true;
    }

    // Whether ask_all found the characters of the printable ASCII range.
    bool ascii() const noexcept
    {
        return ascii_;
    }

  private:
    static constexpr bool has_zero_byte(std::uint64_t word) noexcept
    {
        return ((word - 0x0101010101010101u) & ~word & 0x8080808080808080u) != 0;
    }

    // A character not asked for yet reads as a zero byte in the word.
    std::uint64_t known(const unsigned char *bytes) const noexcept
    {
        std::uint64_t word = 0;
        for (std::size_t k = 0; k < 8; ++k) {
            word |= std::uint64_t{static_cast<unsigned char>(shown_[bytes[k]])} << (8 * k);
        }
        return word;
    }

    // No byte shows as a zero: 0x00 is not printable.
    static constexpr char kUnknown = '\0';
    alignas(64) std::array<char, 256> shown_{};
    bool complete_ = false;
    bool ascii_ = false;
};

// From this many bytes on, a call asks for all 128 characters at its start
// (and may take the vector path): a few lines' work, small beside the dump.
constexpr std::size_t kAskAllFrom = 16 * kDumpBytesPerLine;

// Eight bytes into memory at to, the one in bits 8k to 8k + 7 at to[k]
// whatever the machine's byte order; and the same for four bytes.
void store_word(char *to, std::uint64_t word) noexcept
{
    if constexpr (std::endian::native != std::endian::little) {
        std::uint64_t swapped = 0;
        for (std::size_t k = 0; k < 8; ++k) {
            swapped |= ((word >> (8 * k)) & 0xFF) << (8 * (7 - k));
        }
        word = swapped;
    }
    std::memcpy(to, &word, sizeof word);
}

void store_half(char *to, std::uint32_t half) noexcept
{
    if constexpr (std::endian::native != std::endian::little) {
        half = (half >> 24) | ((half >> 8) & 0xFF00) | ((half << 8) & 0xFF0000) | (half << 24);
    }
    std::memcpy(to, &half, sizeof half);
}

std::uint32_t load_half(const unsigned char *from) noexcept
{
    return std::uint32_t{from[0]} | std::uint32_t{from[1]} << 8 | std::uint32_t{from[2]} << 16 |
           std::uint32_t{from[3]} << 24;
}

// The eight hex digits of four bytes, byte k's in bits 8k to 8k + 7 of
// four: the first digit of byte k in bits 16k to 16k + 7 of the result, its
// second digit in the next eight. Computed in one register: the bytes are
// spread to one a 16-bit lane, split into nibbles, and every nibble of 10
// and up (which carries into bit 4 when 6 is added) gets the 7 between '9'
// and 'A'.
constexpr std::uint64_t hex_digits(std::uint32_t four) noexcept
{
    std::uint64_t spread = four;
    spread = (spread | spread << 16) & 0x0000FFFF0000FFFFu;
    spread = (spread | spread << 8) & 0x00FF00FF00FF00FFu;
    const std::uint64_t nibbles =
        (spread >> 4 & 0x000F000F000F000Fu) | (spread & 0x000F000F000F000Fu) << 8;
    const std::uint64_t letters = (nibbles + 0x0606060606060606u) >> 4 & 0x0101010101010101u;
    return nibbles + 0x3030303030303030u + letters * 7;
}
static_assert(hex_digits(0x00FF9A10u) == 0x3030'4646'4139'3031u, "10 9A FF 00");

// The eight digits of the addresses of a dump's lines. An address's upper
// three bytes change once in 16 lines: their digits are kept, and only the
// low byte's two are looked up for each line.
class AddressDigits {
  public:
    explicit AddressDigits(std::uint32_t first) noexcept : upper_(~first >> 8)
    {
    }

    // Address's digits, the first in bits 0 to 7.
    std::uint64_t operator()(std::uint32_t address) noexcept
    {
        if (address >> 8 != upper_) {
            upper_ = address >> 8;
            const std::uint32_t in_order =
                (address >> 24) | (address >> 8 & 0xFF00) | (address << 8 & 0xFF0000);
            upper_digits_ = hex_digits(in_order) & 0x0000FFFFFFFFFFFFu;
        }
        const auto low = static_cast<unsigned char>(address);
        return upper_digits_ |
               std::uint64_t{static_cast<unsigned char>(kByteDigits[low][0])} << 48 |
               std::uint64_t{static_cast<unsigned char>(kByteDigits[low][1])} << 56;
    }

  private:
    std::uint32_t upper_;
    std::uint64_t upper_digits_ = 0;
};

// A full line's fixed characters: the spaces between the columns and the
// line end, everything else written over them.
constexpr auto kFullLineTemplate = [] {
    std::array<char, kDumpLineLength> line{};
    for (char &c : line) {
        c = ' ';
    }
    line[kDumpLineLength - 1] = '\n';
    return line;
}();

// Where the four groups of a full line's hex area start: each holds four
// bytes as two pairs of digits with a space between them ("0001 0203"),
// the second group two spaces before the third.
constexpr std::array<std::size_t, 4> kDumpGroupColumns = {
    kDumpByteColumns[0], kDumpByteColumns[4], kDumpByteColumns[8], kDumpByteColumns[12]};
static_assert(kDumpByteColumns[2] == kDumpGroupColumns[0] + 5 &&
                  kDumpByteColumns[6] == kDumpGroupColumns[1] + 5 &&
                  kDumpByteColumns[10] == kDumpGroupColumns[2] + 5 &&
                  kDumpByteColumns[14] == kDumpGroupColumns[3] + 5,
              "a group's second pair follows its first after one space");

// A group's eight digits (the first in bits 0 to 7) into its two pairs.
void store_group(char *hex_area, std::size_t group, std::uint64_t digits) noexcept
{
    store_half(hex_area + kDumpGroupColumns[group], static_cast<std::uint32_t>(digits));
    store_half(hex_area + kDumpGroupColumns[group] + 5, static_cast<std::uint32_t>(digits >> 32));
}

// The 16 characters of a full line, eight at a time. Out of line: the
// vector renderer needs it only when isprint is not that of ASCII.
[[gnu::noinline]] void store_characters(char *characters, const unsigned char *bytes,
                                        ShownCharacters &shown) noexcept
{
    store_word(characters, shown(bytes));
    store_word(characters + 8, shown(bytes + 8));
}

// Renders a line of 16 bytes, its kDumpLineLength characters without a
// terminating zero, from registers: the template, then the address's and
// each group's digits computed four bytes at a time and stored whole, and
// the characters stored eight at a time. Portable C++.
// Inlined into the loops of lines, as the vector renderer.
[[gnu::always_inline]] inline void render_full_line(char *line, const unsigned char *bytes,
                                                    std::uint64_t address_digits,
                                                    ShownCharacters &shown) noexcept
{
    std::memcpy(line, kFullLineTemplate.data(), kDumpLineLength);
    store_word(line, address_digits);
    char *const hex_area = line + kDumpHexColumn;
    for (std::size_t g = 0; g < 4; ++g) {
        store_group(hex_area, g, hex_digits(load_half(bytes + 4 * g)));
    }
    store_characters(line + kDumpCharacterColumn, bytes, shown);
}

#if QAX_DUMP_SSE2
// Vector intrinsics only here, behind the check above; render_full_line
// is the portable path beside it, and the tests compare the two.
// Each nibble n of nibbles as the digit '0' + n, and 7 more from 10 on.
inline __m128i ascii_digits(__m128i nibbles) noexcept
{
    const __m128i letters =
        _mm_and_si128(_mm_cmpgt_epi8(nibbles, _mm_set1_epi8(9)), _mm_set1_epi8(7));
    return _mm_add_epi8(_mm_add_epi8(nibbles, _mm_set1_epi8('0')), letters);
}

// The same line from SSE2 vectors (every x86-64 processor has them): the 32
// digits of the 16 bytes at once, and the characters at once when the
// answers of isprint are those of the printable ASCII range.
[[gnu::always_inline]] inline void render_full_line_sse2(char *line, const unsigned char *bytes,
                                                         std::uint64_t address_digits,
                                                         ShownCharacters &shown) noexcept
{
    std::memcpy(line, kFullLineTemplate.data(), kDumpLineLength);
    store_word(line, address_digits);
    __m128i data;
    std::memcpy(&data, bytes, sizeof data);
    const __m128i low_nibbles = _mm_set1_epi8(0x0F);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(data, 4), low_nibbles);
    const __m128i low = _mm_and_si128(data, low_nibbles);
    const __m128i first = ascii_digits(_mm_unpacklo_epi8(high, low));  // bytes 0 to 7
    const __m128i second = ascii_digits(_mm_unpackhi_epi8(high, low)); // bytes 8 to 15
    char *const hex_area = line + kDumpHexColumn;
    store_group(hex_area, 0, static_cast<std::uint64_t>(_mm_cvtsi128_si64(first)));
    store_group(hex_area, 1,
                static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(first, first))));
    store_group(hex_area, 2, static_cast<std::uint64_t>(_mm_cvtsi128_si64(second)));
    store_group(hex_area, 3,
                static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(second, second))));
    char *const characters = line + kDumpCharacterColumn;
    if (shown.ascii()) {
        // 0x20 to 0x7E as signed bytes: above 0x1F and below 0x7F, which
        // leaves out 0x7F and every byte from 0x80 (negative).
        const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(data, _mm_set1_epi8(0x1F)),
                                                _mm_cmplt_epi8(data, _mm_set1_epi8(0x7F)));
        const __m128i shown_bytes = _mm_or_si128(_mm_and_si128(printable, data),
                                                 _mm_andnot_si128(printable, _mm_set1_epi8('.')));
        std::memcpy(characters, &shown_bytes, sizeof shown_bytes);
    } else {
        store_characters(characters, bytes, shown);
    }
}
#endif

// Renders one line into the kDumpLineBufferSize characters at line, a byte
// at a time: the short last line of a dump.
std::size_t render_short_line(char *line, const unsigned char *bytes, std::size_t count,
                              std::uint32_t address, ShownCharacters &shown) noexcept
{
    // Spaces up to the characters, then the address and the digits on them.
    std::memset(line, ' ', kDumpCharacterColumn);
    for (std::size_t i = 0; i < 4; ++i) {
        std::memcpy(line + 2 * i, kByteDigits[(address >> (24 - 8 * i)) & 0xFF].data(), 2);
    }
    char *const hex_area = line + kDumpHexColumn;
    char *const characters = line + kDumpCharacterColumn;
    for (std::size_t j = 0; j < count; ++j) {
        const unsigned char byte = bytes[j];
        std::memcpy(hex_area + kDumpByteColumns[j], kByteDigits[byte].data(), 2);
        characters[j] = shown(byte);
    }
    characters[count] = '\n';
    characters[count + 1] = '\0';
    return kDumpCharacterColumn + count + 1;
}

// The full lines' renderer of a call: the vector one where the machine
// has it, unless the portable one is asked for.
using FullLineRenderer = void (*)(char *, const unsigned char *, std::uint64_t,
                                  ShownCharacters &) noexcept;

// Renders the lines of length bytes (see render_dump_lines) with the full
// lines' renderer render, every line's terminating zero where the next
// starts.
template <FullLineRenderer render>
std::size_t render_lines(char *text, const unsigned char *bytes, std::size_t length,
                         std::uint32_t address) noexcept
{
    ShownCharacters shown;
    if (length >= kAskAllFrom) {
        shown.ask_all();
    }
    AddressDigits address_digits(address);
    const std::size_t full = length / kDumpBytesPerLine;
    char *line = text;
    for (std::size_t i = 0; i < full; ++i) {
        const std::size_t offset = i * kDumpBytesPerLine;
        render(line, bytes + offset, address_digits(address + static_cast<std::uint32_t>(offset)),
               shown);
        line += kDumpLineLength;
    }
    const std::size_t offset = full * kDumpBytesPerLine;
    if (offset < length) {
        line += render_short_line(line, bytes + offset, length - offset,
                                  address + static_cast<std::uint32_t>(offset), shown);
    }
    *line = '\0';
    return static_cast<std::size_t>(line - text);
}

// Writes the prompt, flushes it to the console and reads the answer: true
// when it is "q" or "Q"; on any other key the "\r" that lets the next line
// overwrite the prompt is written.
bool reader_quits(std::FILE *stream, DumpKeyReader read_key)
{
    qax_fprintf(stream, "%s", kDumpPrompt);
    std::fflush(stream);
    const int key = read_key();
    if (key == 'q' || key == 'Q') {
        return true;
    }
    qax_fprintf(stream, "\r");
    return false;
}

} // namespace

std::size_t render_dump_line(char (&line)[kDumpLineBufferSize], const unsigned char *bytes,
                             std::size_t count, std::uint32_t address) noexcept
{
    if (bytes == nullptr || count == 0) {
        line[0] = '\0';
        return 0;
    }
    return render_dump_lines(line, bytes, std::min(count, kDumpBytesPerLine), address);
}

std::size_t render_dump_lines(char *text, const unsigned char *bytes, std::size_t length,
                              std::uint32_t address, DumpRenderer renderer) noexcept
{
    if (text == nullptr || bytes == nullptr) {
        return 0;
    }
#if QAX_DUMP_SSE2
    if (renderer == DumpRenderer::best) {
        return render_lines<render_full_line_sse2>(text, bytes, length, address);
    }
#endif
    (void)renderer;
    return render_lines<render_full_line>(text, bytes, length, address);
}

namespace {

// dump_lines with the full lines' renderer render.
template <FullLineRenderer render>
bool write_lines(std::FILE *stream, const unsigned char *bytes, std::uint64_t length,
                 std::uint32_t address, std::uint64_t first_line, bool paging,
                 DumpKeyReader read_key)
{
    const bool prompts = paging && stream == qax_stdout();
    const std::uint64_t lines = dump_line_count(length);
    ShownCharacters shown;
    if (length >= kAskAllFrom) {
        shown.ask_all();
    }
    AddressDigits address_digits(address);
    // One cache line and a bit, on a boundary of its own.
    alignas(64) char line[kDumpLineBufferSize];
    for (std::uint64_t i = 0; i < lines; ++i) {
        const std::uint64_t offset = i * kDumpBytesPerLine;
        const std::uint64_t left = length - offset;
        const auto line_address = address + static_cast<std::uint32_t>(offset);
        std::size_t size = kDumpLineLength;
        if (left >= kDumpBytesPerLine) {
            render(line, bytes + offset, address_digits(line_address), shown);
        } else {
            size = render_short_line(line, bytes + offset, static_cast<std::size_t>(left),
                                     line_address, shown);
        }
        // One write per line: a line of this dump never tears.
        qax_write_text(stream, line, size);
        const std::uint64_t number = first_line + i;
        if (prompts && number != 0 && number % kDumpLinesPerPage == 0 &&
            reader_quits(stream, read_key)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool dump_lines(std::FILE *stream, const unsigned char *bytes, std::uint64_t length,
                std::uint32_t address, std::uint64_t first_line, bool paging,
                DumpKeyReader read_key, DumpRenderer renderer)
{
    if (stream == nullptr || bytes == nullptr) {
        return false;
    }
#if QAX_DUMP_SSE2
    if (renderer == DumpRenderer::best) {
        return write_lines<render_full_line_sse2>(stream, bytes, length, address, first_line,
                                                  paging, read_key);
    }
#endif
    (void)renderer;
    return write_lines<render_full_line>(stream, bytes, length, address, first_line, paging,
                                         read_key);
}

} // namespace qax
