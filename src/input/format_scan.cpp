#include "input/format_scan.hpp"

#include "common/hex_digits.hpp"

#include <cstring>

namespace qax {
namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

Scanned scan_format(const char *format, std::string_view line, std::int64_t *values,
                    std::size_t max)
{
    Scanned out;
    std::size_t p = 0;
    bool too_wide = false;
    for (const char *f = format; *f != '\0';) {
        if (*f == '\n' && f[1] == '\0') {
            if (p != line.size()) {
                return out;
            }
            break;
        }
        if (*f != '%') {
            if (p >= line.size() || line[p] != *f) {
                return out;
            }
            ++p;
            ++f;
            continue;
        }
        ++f;
        const bool zero = *f == '0';
        int width = 0;
        while (is_digit(*f)) {
            width = width * 10 + (*f - '0');
            ++f;
        }
        const char conv = *f++;
        if (!zero) {
            for (int i = 1; i < width && p < line.size() && line[p] == ' '; ++i) {
                ++p;
            }
        }
        if (conv == 's') {
            // A weekday: three letters, or "(?N)".
            const std::size_t start = p;
            if (line.substr(p, 2) == "(?") {
                const std::size_t close = line.find(')', p);
                if (close == std::string_view::npos) {
                    return out;
                }
                p = close + 1;
            } else {
                if (line.size() - p < 3) {
                    return out;
                }
                p += 3;
            }
            out.text = line.substr(start, p - start);
            continue;
        }
        if (out.count == max) {
            return out;
        }
        bool negative = false;
        if (conv == 'd' && p < line.size() && line[p] == '-') {
            negative = true;
            ++p;
        }
        std::int64_t value = 0;
        std::size_t digits = 0;
        const int base = conv == 'X' ? 16 : 10;
        for (; p < line.size(); ++p, ++digits) {
            const int d = base == 16 ? hex::upper_digit_value(line[p])
                                     : (is_digit(line[p]) ? line[p] - '0' : -1);
            if (d < 0) {
                break;
            }
            if (value <= (std::int64_t{1} << 40)) {
                value = value * base + d;
            } else {
                too_wide = true;
            }
        }
        if (digits == 0) {
            return out;
        }
        values[out.count++] = negative ? -value : value;
    }
    out.fit = too_wide ? Fit::bad : Fit::good;
    return out;
}

bool same_line(const char *rendered, int length, std::string_view line, bool line_end)
{
    if (length < 0) {
        return false;
    }
    const auto n = static_cast<std::size_t>(length);
    if (line_end) {
        return n == line.size() + 1 && rendered[line.size()] == '\n' &&
               std::memcmp(rendered, line.data(), line.size()) == 0;
    }
    return n <= line.size() && std::memcmp(rendered, line.data(), n) == 0;
}

} // namespace qax
