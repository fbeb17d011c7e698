#include "input/coauthinfo_block.hpp"

#include "com/principal_name.hpp"
#include "common/hex_digits.hpp"
#include "input/format_scan.hpp"

#include <cstring>
#include <iterator>

namespace qax {
namespace {

constexpr PointerWidth kOtherWidth =
    kPointerWidth == PointerWidth::bits32 ? PointerWidth::bits64 : PointerWidth::bits32;

// Renders line k showing value in the form of width: the whole line, or of
// the principal name's line what comes before the name.
int render(char (&rendered)[256], std::size_t k, const char *label, std::uint64_t value,
           PointerWidth width)
{
    return k == kCoauthinfoPrincipalLine
               ? format_principal_head(rendered, sizeof rendered, label, value, width)
               : format_coauthinfo_line(rendered, sizeof rendered, k, value, width);
}

// True when text is what rendered holds: the whole line, or for a principal
// name its head, the name and the closing quote.
bool fits(const char *rendered, int n, std::string_view text, bool named)
{
    if (!named) {
        return same_line(rendered, n, text, true);
    }
    const std::string_view end(kPrincipalNameEnd, std::size(kPrincipalNameEnd) - 2);
    return n >= 0 && text.size() >= static_cast<std::size_t>(n) + end.size() &&
           text.compare(0, static_cast<std::size_t>(n), rendered) == 0 && text.ends_with(end);
}

} // namespace

std::optional<std::size_t> read_coauthinfo_block(LineWindow &window, CoauthinfoBlock &block)
{
    // The line the block begins at: its first, or a later one where the
    // lines before it are missing or damaged. Most lines are told by the
    // labels' first characters alone.
    const std::string_view front = window.at(0)->text;
    std::size_t start = 0;
    while (start < kCoauthinfoLines && (front.empty() || front[0] != coauthinfo_label(start)[0] ||
                                        !front.starts_with(coauthinfo_label(start)))) {
        ++start;
    }
    if (start == kCoauthinfoLines) {
        return std::nullopt;
    }
    block = CoauthinfoBlock{};
    block.first_line = static_cast<std::uint32_t>(start);
    // The form of the pointers, once a line has told it.
    std::optional<PointerWidth> told;
    std::size_t read = 0;
    for (std::size_t k = start; k < kCoauthinfoLines; ++k, ++read) {
        const LogLine *line = window.at(read);
        const std::string_view label = coauthinfo_label(k);
        if (line == nullptr || line->overlong || line->text.compare(0, label.size(), label) != 0) {
            break;
        }
        // The value's digits, behind a placeholder or "0x" where the line has
        // them; printing the value again settles the rest.
        const std::string_view text = line->text;
        std::size_t p = label.size();
        for (const std::string_view skip : {"???????? ", "0x"}) {
            if (text.substr(p, skip.size()) == skip) {
                p += skip.size();
            }
        }
        std::uint64_t value = 0;
        std::size_t digits = 0;
        for (; p < text.size() && hex::upper_digit_value(text[p]) >= 0 && digits <= 16;
             ++p, ++digits) {
            value = value << 4 | static_cast<std::uint64_t>(hex::upper_digit_value(text[p]));
        }
        if (digits == 0 || digits > 16) {
            break;
        }
        const bool named = k == kCoauthinfoPrincipalLine && value != 0;
        char rendered[256];
        int n = render(rendered, k, label.data(), value, told.value_or(kPointerWidth));
        bool good = fits(rendered, n, text, named);
        if (!good && !told && coauthinfo_shows_pointer(k)) {
            n = render(rendered, k, label.data(), value, kOtherWidth);
            good = fits(rendered, n, text, named);
            if (good) {
                told = kOtherWidth;
            }
        } else if (good && !told && coauthinfo_shows_pointer(k)) {
            // This build's form; told only where the other form differs.
            char other[256];
            const int m = render(other, k, label.data(), value, kOtherWidth);
            if (m != n || std::strcmp(other, rendered) != 0) {
                told = kPointerWidth;
            }
        }
        if (!good) {
            break;
        }
        block.values[k] = value;
        if (named) {
            block.principal_name = text.substr(static_cast<std::size_t>(n),
                                               text.size() - (std::size(kPrincipalNameEnd) - 2) -
                                                   static_cast<std::size_t>(n));
        }
    }
    if (start > 0 && read == 0) {
        return std::nullopt; // a line like a member's that is none
    }
    block.width = told.value_or(kPointerWidth);
    return read;
}

} // namespace qax
