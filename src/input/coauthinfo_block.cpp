#include "input/coauthinfo_block.hpp"

#include "com/coauthinfo.hpp"
#include "com/principal_name.hpp"
#include "common/hex_digits.hpp"
#include "input/format_scan.hpp"

#include <cstdint>
#include <cstring>
#include <iterator>

namespace qax {

std::optional<std::size_t> read_coauthinfo_block(LineWindow &window, CoauthinfoBlock &block)
{
    COAUTHINFO record{};
    block.principal_name.reset();
    std::size_t read = 0;
    for (; read < kCoauthinfoLines; ++read) {
        const LogLine *line = window.at(read);
        const std::string_view label = coauthinfo_label(read);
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
        if (digits == 0 || digits > 16 || value > UINTPTR_MAX) {
            break;
        }
        set_coauthinfo_value(record, read, static_cast<std::uintptr_t>(value));
        char rendered[256];
        if (read == kCoauthinfoPrincipalLine) {
            const int n = format_principal_head(rendered, sizeof rendered, label.data(),
                                                record.pwszServerPrincName);
            if (record.pwszServerPrincName == nullptr) {
                if (!same_line(rendered, n, text, true)) {
                    break;
                }
                continue;
            }
            // The head, the name, the closing quote.
            const std::string_view end(kPrincipalNameEnd, std::size(kPrincipalNameEnd) - 2);
            if (n < 0 || text.size() < static_cast<std::size_t>(n) + end.size() ||
                text.compare(0, static_cast<std::size_t>(n), rendered) != 0 ||
                text.substr(text.size() - end.size()) != end) {
                break;
            }
            block.principal_name =
                text.substr(static_cast<std::size_t>(n),
                            text.size() - end.size() - static_cast<std::size_t>(n));
            continue;
        }
        if (!same_line(rendered, format_coauthinfo_line(rendered, sizeof rendered, read, record),
                       text, true)) {
            break;
        }
    }
    if (read == 0 &&
        window.at(0)->text.compare(0, std::strlen(coauthinfo_label(0)), coauthinfo_label(0)) != 0) {
        return std::nullopt;
    }
    block.members = record;
    return read;
}

} // namespace qax
