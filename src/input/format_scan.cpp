#include "input/format_scan.hpp"

#include "common/hex_digits.hpp"

#include <cstdint>
#include <cstring>

namespace qax {
namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Digit values by character (-1: not a digit) of the numbers %X writes and
// of those %d and %u write: looked up, for a line's random digits leave a
// test of their range no pattern to predict.
struct DigitTable {
    std::int8_t value[256];
};

template <int Base> constexpr DigitTable digit_table()
{
    DigitTable table{};
    for (int c = 0; c < 256; ++c) {
        const int d = hex::upper_digit_value(c);
        table.value[c] = static_cast<std::int8_t>(d < Base ? d : -1);
    }
    return table;
}

constexpr DigitTable kHexDigits = digit_table<16>();
constexpr DigitTable kDecimalDigits = digit_table<10>();

// A number of a %X, %d or %u conversion as it stands in a line.
struct Number {
    std::int64_t value = 0;
    std::size_t spaces = 0; // before it, as padding
    std::size_t digits = 0;
    std::size_t leading_zeros = 0; // zeros among the digits before the first other digit
    bool negative = false;
    bool too_wide = false; // more digits than any 32-bit value has
};

// Reads a number for conversion conv (its zero flag and width) at line[p]
// on, and moves p past it: the spaces a width pads with (up to one fewer
// than the width), a "-" for %d, then every digit. False when no digit
// stands there.
bool read_number(std::string_view line, std::size_t &p, char conv, bool zero, int width, Number &n)
{
    if (!zero) {
        for (int i = 1; i < width && p < line.size() && line[p] == ' '; ++i) {
            ++p;
            ++n.spaces;
        }
    }
    if (conv == 'd' && p < line.size() && line[p] == '-') {
        n.negative = true;
        ++p;
    }
    const int base = conv == 'X' ? 16 : 10;
    const std::int8_t *digit = conv == 'X' ? kHexDigits.value : kDecimalDigits.value;
    for (; p < line.size(); ++p, ++n.digits) {
        const std::int8_t d = digit[static_cast<unsigned char>(line[p])];
        if (d < 0) {
            break;
        }
        if (d == 0 && n.leading_zeros == n.digits) {
            ++n.leading_zeros;
        }
        if (n.value <= (std::int64_t{1} << 40)) {
            n.value = n.value * base + d;
        } else {
            n.too_wide = true;
        }
    }
    if (n.negative) {
        n.value = -n.value;
    }
    return n.digits > 0;
}

// True when n stands in the line as printf writes its value with a
// conversion of this zero flag and width: spaces before it and digits as
// many as the width asks, no leading zero beyond that, no "-0".
bool as_printed(const Number &n, bool zero, std::size_t width)
{
    const std::size_t least = n.digits > n.leading_zeros ? n.digits - n.leading_zeros : 1;
    if (n.negative && n.leading_zeros == n.digits) {
        return false;
    }
    const std::size_t sign = n.negative ? 1 : 0;
    if (zero) {
        const std::size_t padded = width > sign ? width - sign : 0;
        return n.digits == (least > padded ? least : padded);
    }
    const std::size_t used = sign + least;
    return n.digits == least && n.spaces == (width > used ? width - used : 0);
}

// A conversion's number is told apart from what follows it only when it is
// one of %X, %d and %u and the next character of the format cannot
// continue it.
bool ends_number(char conv, char next)
{
    return (conv == 'X' || conv == 'd' || conv == 'u') && next != '%' && !is_digit(next) &&
           (conv != 'X' || hex::upper_digit_value(next) < 0);
}

// scan_format, and with reprint, the test that the line is what printing
// the numbers read with format writes.
template <bool Check>
Scanned scan(const char *format, std::string_view line, std::int64_t *values, std::size_t max,
             Reprint *reprint)
{
    Scanned out;
    std::size_t p = 0;
    bool too_wide = false;
    bool known = true;
    bool printed = true;
    bool line_end = false;
    std::uint32_t as_signed = 0;
    for (const char *f = format; *f != '\0';) {
        if (*f == '\n' && f[1] == '\0') {
            if (p != line.size()) {
                return out;
            }
            line_end = true;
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
        if (conv == 's') {
            if (!zero) {
                for (int i = 1; i < width && p < line.size() && line[p] == ' '; ++i) {
                    ++p;
                }
            }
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
            known = false;
            continue;
        }
        if (out.count == max) {
            return out;
        }
        Number n;
        if (!read_number(line, p, conv, zero, width, n)) {
            return out;
        }
        too_wide = too_wide || n.too_wide;
        if constexpr (Check) {
            if (!ends_number(conv, *f) || out.count >= 32) {
                known = false;
            } else {
                printed = printed && as_printed(n, zero, static_cast<std::size_t>(width));
                if (conv == 'd') {
                    as_signed |= std::uint32_t{1} << out.count;
                }
            }
        }
        values[out.count++] = n.value;
    }
    out.fit = too_wide ? Fit::bad : Fit::good;
    if constexpr (Check) {
        reprint->known = known && line_end;
        reprint->printed = printed;
        reprint->as_signed = as_signed;
    }
    return out;
}

} // namespace

Scanned scan_format(const char *format, std::string_view line, std::int64_t *values,
                    std::size_t max)
{
    return scan<false>(format, line, values, max, nullptr);
}

Scanned scan_format(const char *format, std::string_view line, std::int64_t *values,
                    std::size_t max, Reprint &reprint)
{
    reprint = {};
    return scan<true>(format, line, values, max, &reprint);
}

FormatPlan::FormatPlan(const char *format) : format_(format)
{
    const std::size_t size = std::strlen(format);
    if (size == 0 || format[size - 1] != '\n' || size > UINT16_MAX) {
        return;
    }
    std::size_t at = 0; // where the literal text before the next conversion starts
    for (std::size_t f = 0; f < size;) {
        if (format[f] != '%') {
            ++f;
            continue;
        }
        if (count_ == kMaxConversions) {
            return;
        }
        Step &step = steps_[count_];
        step.literal_at = static_cast<std::uint16_t>(at);
        step.literal_size = static_cast<std::uint16_t>(f - at);
        ++f;
        step.zero = format[f] == '0';
        int width = 0;
        while (is_digit(format[f])) {
            width = width * 10 + (format[f] - '0');
            ++f;
            if (width > 255) {
                return;
            }
        }
        step.width = static_cast<std::uint16_t>(width);
        step.conv = format[f++];
        if (!ends_number(step.conv, format[f])) {
            return;
        }
        if (step.conv == 'd') {
            as_signed_ |= std::uint32_t{1} << count_;
        }
        ++count_;
        at = f;
    }
    // The final "\n" is the end of the line, not text of it.
    tail_at_ = static_cast<std::uint16_t>(at);
    tail_size_ = static_cast<std::uint16_t>(size - 1 - at);
    usable_ = true;
}

Scanned FormatPlan::scan(std::string_view line, std::int64_t *values, std::size_t max,
                         Reprint &reprint) const
{
    Scanned out;
    reprint = {};
    std::size_t p = 0;
    bool too_wide = false;
    bool printed = true;
    for (std::size_t c = 0; c < count_; ++c) {
        const Step &step = steps_[c];
        if (line.size() - p < step.literal_size ||
            std::memcmp(line.data() + p, format_ + step.literal_at, step.literal_size) != 0 ||
            c == max) {
            return out;
        }
        p += step.literal_size;
        Number n;
        if (!read_number(line, p, step.conv, step.zero, step.width, n)) {
            return out;
        }
        too_wide = too_wide || n.too_wide;
        printed = printed && as_printed(n, step.zero, step.width);
        values[c] = n.value;
    }
    if (line.size() - p != tail_size_ ||
        std::memcmp(line.data() + p, format_ + tail_at_, tail_size_) != 0) {
        return out;
    }
    out.count = count_;
    out.fit = too_wide ? Fit::bad : Fit::good;
    reprint.known = true;
    reprint.printed = printed;
    reprint.as_signed = as_signed_;
    return out;
}

FormatPlans::FormatPlans() : slots_(kSlots)
{
}

const FormatPlan *FormatPlans::find(const char *format)
{
    // Formats are a program's constants: their addresses tell them apart.
    const auto key = reinterpret_cast<std::uintptr_t>(format);
    std::size_t i = static_cast<std::size_t>((key >> 3) * 0x9E3779B97F4A7C15u >> 54) % kSlots;
    for (;; i = (i + 1) % kSlots) {
        Slot &slot = slots_[i];
        if (slot.format == format) {
            return slot.plan.usable() ? &slot.plan : nullptr;
        }
        if (slot.format == nullptr) {
            if (used_ >= kSlots / 2) {
                return nullptr;
            }
            ++used_;
            slot.format = format;
            slot.plan = FormatPlan(format);
            return slot.plan.usable() ? &slot.plan : nullptr;
        }
    }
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
