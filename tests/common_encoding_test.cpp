// The one UTF-8 decoder and encoder and the one byte-order-mark classifier
// (src/common): what each reads at the start of a text, on well-formed and
// ill-formed input of every kind, so that every reader's own policy for bad
// bytes (one U+FFFD per maximal subpart, or one byte kept as it is) follows
// from the same answers.
#include "common/byte_order_mark.hpp"
#include "common/utf16.hpp"
#include "common/utf8.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

using qax::utf8::Surrogates;

// One answer of the decoder in a form that can be compared and printed. The expected lists below
// fill it by position, so the order of the members matters.
struct Step {
    char32_t character;
    std::size_t size;
    bool well_formed;

    // EXPECT_EQ on two vectors of steps compares them element by element through this.
    bool operator==(const Step &) const = default;
};

// Lets a failed comparison show its steps readably. The character is cast because C++20 deletes
// the stream operator for char32_t on a char stream, and std::dec comes before the size because
// std::hex would otherwise stay in force.
std::ostream &operator<<(std::ostream &out, const Step &step)
{
    return out << "{U+" << std::hex << static_cast<unsigned long>(step.character) << std::dec
               << ", " << step.size << (step.well_formed ? ", well-formed}" : ", ill-formed}");
}

// What the decoder reads from the start of text to its end, each step
// beginning where the last one's size ends.
std::vector<Step> steps(const std::string &text, Surrogates surrogates)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    std::vector<Step> out;
    // The loop has no step of its own: it ends only because decode reports a size of at least 1
    // for any text that is left, ill-formed bytes included.
    for (std::size_t at = 0; at < text.size();) {
        // The decoder is given the count of bytes left, so it can tell a character cut off by the
        // end: F0 9F 98 with nothing after it is one ill-formed step of size 3.
        const qax::utf8::Decoded decoded =
            qax::utf8::decode(bytes + at, text.size() - at, surrogates);
        out.push_back({decoded.character, decoded.size, decoded.well_formed});
        at += decoded.size;
    }
    return out;
}

// The character expected in every ill-formed step, whatever the bytes were.
constexpr char32_t kBad = qax::utf8::kReplacement;

// Checks the whole sequence of steps for each text, so a wrong size shows up twice: in its own
// step and in where the next one begins.
TEST(Utf8Decode, EachCharacterOrIllFormedPartWithItsLength)
{
    struct Case {
        const char *name;
        std::string text;
        Surrogates surrogates;
        std::vector<Step> expected;
    };
    // Whether a bad sequence is one step or several depends on its second byte. E3 81 followed by
    // a quote is a valid beginning, so it is one step of 2 bytes. E0 80 AF is three steps of 1
    // byte, because after E0 the second byte must be at least A0. In the same way F4 allows at
    // most 8F, so F4 90 80 80 gives four steps.
    const Case cases[] = {
        {"ASCII", "A\x7F", Surrogates::ill_formed, {{0x41, 1, true}, {0x7F, 1, true}}},
        {"each length at its edges",
         "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
         Surrogates::ill_formed,
         {{0x80, 2, true},
          {0x7FF, 2, true},
          {0x800, 3, true},
          {0xFFFF, 3, true},
          {0x10000, 4, true},
          {0x10FFFF, 4, true}}},
        {"stray continuations",
         "\x80\xBF",
         Surrogates::ill_formed,
         {{kBad, 1, false}, {kBad, 1, false}}},
        {"leads that begin nothing",
         "\xC0\xC1\xF5\xFF",
         Surrogates::ill_formed,
         {{kBad, 1, false}, {kBad, 1, false}, {kBad, 1, false}, {kBad, 1, false}}},
        {"overlong forms: the lead alone, then each continuation",
         "\xC0\xAF\xE0\x80\xAF\xF0\x80\x80\xAF",
         Surrogates::ill_formed,
         {{kBad, 1, false},
          {kBad, 1, false},
          {kBad, 1, false},
          {kBad, 1, false},
          {kBad, 1, false},
          {kBad, 1, false},
          {kBad, 1, false},
          {kBad, 1, false},
          {kBad, 1, false}}},
        {"past U+10FFFF",
         "\xF4\x90\x80\x80",
         Surrogates::ill_formed,
         {{kBad, 1, false}, {kBad, 1, false}, {kBad, 1, false}, {kBad, 1, false}}},
        {"a surrogate refused, the last character before it taken",
         "\xED\xA0\x80\xED\x9F\xBF",
         Surrogates::ill_formed,
         {{kBad, 1, false}, {kBad, 1, false}, {kBad, 1, false}, {0xD7FF, 3, true}}},
        {"surrogates taken",
         "\xED\xA0\x80\xED\xBF\xBF",
         Surrogates::taken,
         {{0xD800, 3, true}, {0xDFFF, 3, true}}},
        {"surrogates taken, overlong forms still not",
         "\xE0\x9F\xBF",
         Surrogates::taken,
         {{kBad, 1, false}, {kBad, 1, false}, {kBad, 1, false}}},
        {"broken by another byte: its maximal subpart",
         "\xE3\x81\"\xF0\x9F\x98\\\xC3\n",
         Surrogates::ill_formed,
         {{kBad, 2, false},
          {'"', 1, true},
          {kBad, 3, false},
          {'\\', 1, true},
          {kBad, 1, false},
          {'\n', 1, true}}},
        {"broken by the end", "\xF0\x9F\x98", Surrogates::ill_formed, {{kBad, 3, false}}},
        {"two bytes of three at the end", "\xE3\x81", Surrogates::taken, {{kBad, 2, false}}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(steps(c.text, c.surrogates), c.expected) << c.name;
        // is_well_formed takes no Surrogates argument and refuses surrogates, so a case decoded
        // with them taken is expected to fail here even where all its steps are well-formed. A new
        // case with Surrogates::taken must therefore hold text that the strict reading refuses.
        EXPECT_EQ(qax::utf8::is_well_formed(reinterpret_cast<const unsigned char *>(c.text.data()),
                                            c.text.size()),
                  c.surrogates == Surrogates::ill_formed &&
                      std::all_of(c.expected.begin(), c.expected.end(),
                                  [](const Step &step) { return step.well_formed; }))
            << c.name;
    }
}

// The values sit on both sides of each change of length: 7F takes one byte and 80 two, 7FF two and
// 800 three, FFFF three and 10000 four. D800 is there because the encoder writes a surrogate as
// three bytes like any other value; refusing one is left to the decoder.
TEST(Utf8Encode, EachLengthAtItsEdges)
{
    struct Case {
        char32_t character;
        std::string bytes;
    };
    // The zero character is built with a count, as a string made from the literal "\0" would be
    // empty instead of one byte long.
    const Case cases[] = {
        {0x00, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD800, "\xED\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case &c : cases) {
        char out[qax::utf8::kMaxBytes] = {};
        const std::size_t size = qax::utf8::encode(c.character, out);
        // Only the returned size says where the bytes end; zero is itself a character of one byte,
        // so a terminator could not.
        EXPECT_EQ(std::string(out, size), c.bytes)
            << std::hex << static_cast<unsigned long>(c.character);
    }
}

// Every character the encoder writes, the decoder reads back whole; a
// surrogate only where surrogates are taken.
TEST(Utf8Encode, EveryCharacterDecodesBack)
{
    // Runs through all 1,114,112 values, surrogates included. The checks are ASSERTs, so the first
    // wrong character ends the test instead of reporting each one after it.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        char out[qax::utf8::kMaxBytes] = {};
        const std::size_t size = qax::utf8::encode(c, out);
        const auto *bytes = reinterpret_cast<const unsigned char *>(out);
        const qax::utf8::Decoded taken = qax::utf8::decode(bytes, size, Surrogates::taken);
        ASSERT_TRUE(taken.well_formed && taken.character == c && taken.size == size)
            << std::hex << static_cast<unsigned long>(c);
        // Called without the third argument, decode refuses surrogates: D7FF must be well-formed,
        // D800 to DFFF must not, and E000 must be again.
        const qax::utf8::Decoded refused = qax::utf8::decode(bytes, size);
        ASSERT_EQ(refused.well_formed, !qax::utf16::is_surrogate(c))
            << std::hex << static_cast<unsigned long>(c);
    }
}

// Checks the mark together with its size, the number of bytes to skip before the text; with no
// mark the size is 0.
TEST(ByteOrderMark, WhichMarkAndItsLength)
{
    using qax::bom::Mark;
    struct Case {
        std::string head;
        Mark mark;
        std::size_t size;
    };
    // FF FE 00 00 needs its explicit length, or the string would stop at the first zero; it counts
    // as a UTF-16 mark of 2 bytes, with the zeros left as text. The "A" after FE FF is a separate
    // literal because a hex escape would take it as another digit. A doubled UTF-8 mark has size
    // 3: only the first one is taken. Marks that are cut short or differ in the last byte count as
    // none.
    const Case cases[] = {
        {"\xFF\xFE", Mark::utf16le, 2},
        {std::string("\xFF\xFE\0\0", 4), Mark::utf16le, 2},
        {"\xFE\xFF"
         "A",
         Mark::utf16be, 2},
        {"\xEF\xBB\xBF", Mark::utf8, 3},
        {"\xEF\xBB\xBF\xEF\xBB\xBF", Mark::utf8, 3},
        {"\xEF\xBB", Mark::none, 0},
        {"\xEF\xBB\xBE", Mark::none, 0},
        {"\xFF", Mark::none, 0},
        {"\xFE\xFE", Mark::none, 0},
        {"\xBB\xBF", Mark::none, 0},
        {"REGEDIT4", Mark::none, 0},
        {"", Mark::none, 0},
    };
    for (const Case &c : cases) {
        const qax::bom::Found found = qax::bom::classify(
            reinterpret_cast<const unsigned char *>(c.head.data()), c.head.size());
        EXPECT_EQ(found.mark, c.mark) << c.head;
        EXPECT_EQ(found.size, c.size) << c.head;
    }
    // Ties the shared constant to the same three bytes that the cases above expect to be
    // classified as Mark::utf8.
    EXPECT_EQ(qax::kUtf8Mark, "\xEF\xBB\xBF");
}

} // namespace
