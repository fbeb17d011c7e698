// The prefix pattern engine: the longest match at a line's start, for each
// construct of its subset, and the logger shapes.
#include "input/line_prefix.hpp"
#include "input/prefix_regex.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// One pattern and one text to try it on. `length` counts bytes and keeps two outcomes apart: "a*"
// on "b" matches with length 0, while "a+" on "b" gives nullopt.
struct MatchCase {
    const char *pattern;
    std::string text;
    std::optional<std::size_t> length; // of the longest match; none: no match
};

TEST(PrefixRegex, LongestMatchAtTheStart)
{
    // Some rows need more than one path through the pattern: for "(a?){3}a{3}" on "aaa" each
    // optional group has to match nothing, so that three bytes are left for a{3}. In the last row
    // "+" repeats only the byte before it, 0xA5, which gives 3 + 1 = 4.
    const MatchCase cases[] = {
        {"abc", "abcd", 3},
        {"abc", "abd", std::nullopt},
        {"abc", "xabc", std::nullopt}, // anchored
        {"^ab", "abc", 2},
        {"a.c", "a\nc", 3}, // "." is any byte
        {"a*", "aaab", 3},
        {"a*", "b", 0},
        {"a+", "b", std::nullopt},
        {"a+b", "aaab", 4},
        {"ab?c", "ac", 2},
        {"ab?c", "abc", 3},
        {"a{2}", "aaa", 2},
        {"a{2,}", "aaaa", 4},
        {"a{1,3}", "aaaa", 3},
        {"a{0,0}b", "b", 1},
        {"a|ab|abc", "abcd", 3}, // the longest alternative, not the first
        {"(a|b)*c", "ababc", 5},
        {"(ab)+", "ababa", 4},
        {"()a", "a", 1},
        {"a|", "b", 0},
        {".*: ", "x: y: z", 6}, // the longest: up to the last ": "
        {"[^:]*: ", "x: y: z", 3},
        {"[a-c]+", "abcd", 3},
        {"[]a]+", "]a]b", 3},
        {"[^]a]+", "xy]", 2},
        {"[a-]+", "a-a", 3},
        {"[\\]+", "\\\\x", 2}, // "\" is itself in a bracket
        {"[[:digit:]]+x", "123x", 4},
        {"[[:alpha:][:space:]]+", "ab c1", 4},
        {"[[:xdigit:]]+", "09afAFg", 6},
        {"\\.\\*\\[", ".*[", 3},
        {"(a*)*b", "aaab", 4}, // an empty loop ends
        {"(a?){3}a{3}", "aaa", 3},
        {"\xe6\x97\xa5+", "\xe6\x97\xa5\xa5x", 4}, // bytes, not characters
    };
    for (const MatchCase &c : cases) {
        qax::PrefixRegex::Error error;
        const std::optional<qax::PrefixRegex> regex = qax::PrefixRegex::compile(c.pattern, error);
        // A pattern that does not compile ends the whole test here, because the next line
        // dereferences `regex`. A wrong length only fails its own row, and the loop goes on.
        ASSERT_TRUE(regex) << c.pattern << ": " << error.column << ": " << error.what;
        EXPECT_EQ(regex->longest_prefix(c.text), c.length) << c.pattern << " on " << c.text;
    }
}

// Pins both sides of the state limit: 16 copies of a{255} fit, 17 do not. A change to kMaxStates,
// or to the number of states a repetition takes, can move that boundary.
TEST(PrefixRegex, RepetitionsCopyWithinTheStateLimit)
{
    qax::PrefixRegex::Error error;
    const auto big = qax::PrefixRegex::compile("(a{255}){16}", error);
    ASSERT_TRUE(big) << error.what;
    EXPECT_LE(big->states(), qax::PrefixRegex::kMaxStates);
    // The text is longer than the 4080 bytes the pattern can take, so the match ends at the
    // repetition's bound and not at the end of the text.
    EXPECT_EQ(big->longest_prefix(std::string(5000, 'a')), 255 * 16);
    EXPECT_FALSE(qax::PrefixRegex::compile("(a{255}){17}", error));
    // Column 9 lies in the outer {17}, not in the inner {255}, which compiled above. The value
    // comes from the failed call just before, which reuses `error`.
    EXPECT_EQ(error.column, 9U);
}

// A line and the prefix expected of it. For "Jan  4 14:00:00 host prog[123]: text" the time and
// its space take 16 bytes, the writer 14 and ": " 2, so `length` is 32.
struct ShapeCase {
    const char *shape;
    const char *line;
    std::size_t length; // 0: no prefix
    const char *writer;
};

TEST(LinePrefix, LoggerShapes)
{
    // The colon needs a space or the end of the line after it: "h p[1]:" matches, "prog:text" does
    // not.
    const ShapeCase cases[] = {
        {"syslog", "Jan  4 14:00:00 host prog[123]: text", 32, "host prog[123]"},
        {"syslog", "Jan 04 14:00:00 host prog: text", 27, "host prog"},
        {"syslog", "Feb 29 00:00:00 h p[1]:", 23, "h p[1]"}, // an empty message
        {"syslog", "Jan  4 14:00:00 host prog[12x]: text", 0, ""},
        {"syslog", "Jan 4 14:00:00 host prog: text", 0, ""},
        {"syslog", "Jan 32 14:00:00 host prog: text", 0, ""},
        {"syslog", "Jan  4 24:00:00 host prog: text", 0, ""},
        {"syslog", "Foo  4 14:00:00 host prog: text", 0, ""},
        {"syslog", "Jan  4 14:00:00 host prog:text", 0, ""},
        {"iso", "2027-01-04T14:00:00+01:00 host prog[1]: x", 40, "host prog[1]"},
        {"iso", "2027-01-04T14:00:00.123456-0500 host prog[1]: x", 46, "host prog[1]"},
        {"iso", "2027-01-04T14:00:00Z host prog: x", 32, "host prog"},
        {"iso", "2027-01-04T14:00:00 host prog: x", 31, "host prog"},
        {"iso", "2027-01-04T14:00:00. host prog: x", 0, ""},
        {"iso", "2027-13-04T14:00:00 host prog: x", 0, ""},
        {"iso", "2027-01-04 14:00:00 host prog: x", 0, ""},
    };
    for (const ShapeCase &c : cases) {
        std::string error;
        const std::optional<qax::LinePrefix> prefix = qax::LinePrefix::parse(c.shape, error);
        ASSERT_TRUE(prefix) << error;
        const std::string_view line = c.line;
        const std::optional<qax::PrefixMatch> match = prefix->match(line);
        // No match is folded into 0, the table's mark for it; `writer` is then left unchecked.
        EXPECT_EQ(match ? match->length : 0, c.length) << c.line;
        if (match) {
            EXPECT_EQ(line.substr(match->writer_begin, match->writer_length), c.writer) << c.line;
        }
    }
}

// A tab fills up to the next multiple of eight: 7 spaces after "a", a full 8 after "12345678". The
// three-byte UTF-8 character counts as one column, so it also gets 7.
TEST(LinePrefix, TabsToEightColumnStops)
{
    // Shared by all four calls; each result is compared before the next call can overwrite it.
    std::string scratch;
    EXPECT_EQ(qax::expand_tabs("a\tb", scratch), "a       b");
    EXPECT_EQ(qax::expand_tabs("12345678\tb", scratch), "12345678        b");
    EXPECT_EQ(qax::expand_tabs("\xe6\x97\xa5\tb", scratch), "\xe6\x97\xa5       b");
    EXPECT_EQ(qax::expand_tabs("none", scratch), "none");
}

} // namespace
