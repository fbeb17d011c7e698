// Numbers on qaxdbg's command line, as xxd reads them and a little more.
#ifndef QAXDBG_TOOL_NUMBERS_HPP
#define QAXDBG_TOOL_NUMBERS_HPP

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qaxdbg {

// How numbers on the command line are written, for help texts and messages.
inline constexpr const char *kNumberForms =
    "decimal, 0x hexadecimal or 0 octal (+N is N); k, M, G: times 1024, 1024^2, 1024^3";

// A number as xxd reads them: 0x and hexadecimal digits, a leading 0 and
// octal digits, else decimal digits, with a "+" before it allowed; beyond
// xxd, a suffix k, M or G multiplies it by 1024, 1024^2 or 1024^3. Empty
// when the text is not one or exceeds max.
std::optional<std::uint64_t> parse_number(std::string_view text, std::uint64_t max = UINT64_MAX);

// The CLI11 check for an option that takes such a number.
CLI::Validator number_check(std::uint64_t max = UINT64_MAX);

// The CLI11 check for --skip: such a number, or "-" and one, which counts
// back from the end of the input ("+" may stand before either, as in xxd).
CLI::Validator skip_check();

// The bytes of a --skip text when it counts from the start: empty for "-N"
// (resolve_skip, input_file.hpp, counts back) or a bad text.
std::optional<std::uint64_t> skip_from_start(std::string_view text);

// N of a "-N" --skip text; empty for any other.
std::optional<std::uint64_t> skip_from_end(std::string_view text);

} // namespace qaxdbg

#endif // QAXDBG_TOOL_NUMBERS_HPP
