// A regular expression for the prefix a logger writes before each line: a
// small extended regular expression (ERE) matched at the start of a line,
// the longest match winning, as POSIX says.
//
// The pattern is compiled into a program of a Thompson NFA and run as a Pike
// VM: every state is visited at most once for each byte of the line, with an
// explicit stack, so matching never recurses and its work is bounded by the
// program's states times the bytes read (it stops as soon as no state is
// alive, past the prefix). The same engine runs on every platform.
//
// The subset: literal bytes; "\" before any character that is not a letter
// or digit (that character); "." (any byte); bracket classes "[abc]",
// "[^a-z]", "[[:digit:]]" (the classes alnum alpha blank cntrl digit graph
// lower print punct space upper xdigit; "]" first and "\" are themselves, as
// POSIX has it); "*", "+", "?", "{m}", "{m,}", "{m,n}" (m <= n <= 255);
// "|"; groups "(...)". The match is anchored at the line's start: "^" may
// stand first and changes nothing. "$", back-references and escapes such as
// "\d" are errors.
#ifndef QAXDBG_INPUT_PREFIX_REGEX_HPP
#define QAXDBG_INPUT_PREFIX_REGEX_HPP

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qax {

class PrefixRegex {
  public:
    // The longest pattern, and the most states its program may have (a
    // repetition copies what it repeats).
    static constexpr std::size_t kMaxPatternBytes = 1024;
    static constexpr std::size_t kMaxStates = 4096;
    static constexpr unsigned kMaxRepeat = 255;
    static constexpr unsigned kMaxDepth = 64; // groups inside groups

    struct Error {
        std::size_t column = 0; // of the pattern's byte at fault, from 1
        std::string what;
    };

    // The program of pattern; none, with error set, when it is bad.
    static std::optional<PrefixRegex> compile(std::string_view pattern, Error &error);

    // The length of the longest match at the start of text; none when no
    // prefix of text matches.
    std::optional<std::size_t> longest_prefix(std::string_view text) const;

    std::size_t states() const
    {
        return program_.size();
    }

  private:
    struct Inst {
        enum class Op : std::uint8_t { byte, split, jump, match };
        Op op = Op::match;
        std::uint32_t x = 0;   // jump and split: the next state; split's first choice
        std::uint32_t y = 0;   // split: the second choice
        std::uint32_t set = 0; // byte: index into sets_
    };
    friend class PrefixRegexCompiler;

    std::vector<Inst> program_;
    std::vector<std::bitset<256>> sets_;
};

} // namespace qax

#endif // QAXDBG_INPUT_PREFIX_REGEX_HPP
