/*
 * Turns the number texts of the command line into 64-bit values. One private parser handles
 * suffix, base and range; the functions around it differ in the signs they take off first. The
 * CLI11 checks run that parser but leave the option as text, so whoever uses the option parses it
 * again.
 */
#include "numbers.hpp"

#include <charconv>
#include <string>

namespace qaxdbg {

namespace {

// A number without a sign before it.
std::optional<std::uint64_t> parse_unsigned(std::string_view text, std::uint64_t max = UINT64_MAX)
{
    std::uint64_t scale = 1;
    if (!text.empty()) {
        switch (text.back()) {
        case 'k':
            scale = std::uint64_t{1} << 10;
            break;
        case 'M':
            scale = std::uint64_t{1} << 20;
            break;
        case 'G':
            scale = std::uint64_t{1} << 30;
            break;
        default:
            break;
        }
    }
    // The suffix goes before the base is looked at: "0x10k" becomes "0x10", and the result is 16 *
    // 1024 = 16384.
    if (scale != 1) {
        text.remove_suffix(1);
    }
    int base = 10;
    // "0x" alone is too short for this branch and fails as octal "x"; "0" alone skips both and
    // stays decimal.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.size() > 1 && text[0] == '0') {
        base = 8;
        text.remove_prefix(1);
    }
    // Nothing is left of "" or "k"; a sign here is a second one, as in "++5", or follows the base,
    // as in "0x+5".
    if (text.empty() || text.front() == '+' || text.front() == '-') {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    // The stop test refuses a tail, as in "12z" or "09". Dividing max keeps the product from
    // overflowing: for max 4096, "5k" fails because 5 > 4096 / 1024 = 4.
    if (error != std::errc{} || stop != end || value > max / scale) {
        return std::nullopt;
    }
    return value * scale;
}

// A --skip text without the "+" that may stand before it, as xxd's
// "[+][-]seek" has it (a file is read from its start, so "+" changes nothing).
std::string_view skip_text(std::string_view text)
{
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    return text;
}

} // namespace

std::optional<std::uint64_t> parse_number(std::string_view text, std::uint64_t max)
{
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    return parse_unsigned(text, max);
}

CLI::Validator number_check(std::uint64_t max)
{
    return CLI::Validator(
        [max](std::string &text) -> std::string {
            if (parse_number(text, max)) {
                return {};
            }
            return "'" + text + "' is not a number from 0 to " + std::to_string(max) + " (" +
                   kNumberForms + ")";
        },
        "", "number");
}

CLI::Validator skip_check()
{
    return CLI::Validator(
        [](std::string &text) -> std::string {
            const std::string_view skip = skip_text(text);
            // A lone "-" leaves an empty text, which the parser refuses.
            if (parse_unsigned(skip.starts_with('-') ? skip.substr(1) : skip)) {
                return {};
            }
            return "'" + text + "' is not a number of bytes, or - and one to count from the end (" +
                   kNumberForms + ")";
        },
        "", "skip");
}

std::optional<std::uint64_t> skip_from_start(std::string_view text)
{
    const std::string_view skip = skip_text(text);
    if (skip.starts_with('-')) {
        return std::nullopt;
    }
    return parse_unsigned(skip);
}

std::optional<std::uint64_t> skip_from_end(std::string_view text)
{
    const std::string_view skip = skip_text(text);
    if (!skip.starts_with('-')) {
        return std::nullopt;
    }
    return parse_unsigned(skip.substr(1));
}

} // namespace qaxdbg
