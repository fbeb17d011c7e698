#include "scan/format_scan.hpp"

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

// Reads a number for conversion conv (its zero flag and width) at line[at]
// on, and moves at past it: the spaces a width pads with (up to one fewer
// than the width), a "-" for %d, then every digit. False when no digit
// stands there.
bool read_number(std::string_view line, std::size_t &at, char conv, bool zero, int width, Number &n)
{
    // In locals, which the compiler keeps in registers: the loop writes
    // through no reference.
    const char *text = line.data();
    const std::size_t size = line.size();
    std::size_t p = at;
    if (!zero) {
        for (int i = 1; i < width && p < size && text[p] == ' '; ++i) {
            ++p;
        }
        n.spaces = p - at;
    }
    if (conv == 'd' && p < size && text[p] == '-') {
        n.negative = true;
        ++p;
    }
    const int base = conv == 'X' ? 16 : 10;
    const std::int8_t *digit = conv == 'X' ? kHexDigits.value : kDecimalDigits.value;
    const std::size_t first = p;
    std::int64_t value = 0;
    bool too_wide = false;
    for (; p < size; ++p) {
        const std::int8_t d = digit[static_cast<unsigned char>(text[p])];
        if (d < 0) {
            break;
        }
        if (value <= (std::int64_t{1} << 40)) {
            value = value * base + d;
        } else {
            too_wide = true;
        }
    }
    std::size_t leading_zeros = 0;
    while (first + leading_zeros < p && text[first + leading_zeros] == '0') {
        ++leading_zeros;
    }
    at = p;
    n.digits = p - first;
    n.leading_zeros = leading_zeros;
    n.value = n.negative ? -value : value;
    n.too_wide = too_wide;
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

// True when the n bytes at a and b are the same: the short literal runs of
// a line format, compared eight bytes at a time without a call.
bool same_bytes(const char *a, const char *b, std::size_t n)
{
    for (; n >= 8; a += 8, b += 8, n -= 8) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y) {
            return false;
        }
    }
    for (; n > 0; ++a, ++b, --n) {
        if (*a != *b) {
            return false;
        }
    }
    return true;
}

// A zero-padded %X of width digits (at most eight) read where exactly that
// many digits stand, as it is printed: false when another number stands
// there (fewer or more digits), to be read digit by digit.
bool read_padded_hex(std::string_view line, std::size_t &p, std::size_t width, Number &n)
{
    if (line.size() - p < width) {
        return false;
    }
    const char *digits = line.data() + p;
    std::int64_t value = 0;
    int all = 0; // negative when a character is no digit
    for (std::size_t i = 0; i < width; ++i) {
        const std::int8_t d = kHexDigits.value[static_cast<unsigned char>(digits[i])];
        all |= d;
        value = value * 16 + d;
    }
    if (all < 0 || (line.size() - p > width &&
                    kHexDigits.value[static_cast<unsigned char>(digits[width])] >= 0)) {
        return false;
    }
    p += width;
    n.value = value;
    n.digits = width;
    return true;
}

// A %d or %u without a width, of at most eleven digits (no more than a
// 32-bit value has, and one to spare), read and tested in one pass: false
// when a longer number stands there, to be read by read_number. printed
// tells whether it stands as printf writes its value: no leading zero, no
// "-0".
bool read_plain_decimal(std::string_view line, std::size_t &p, char conv, Number &n, bool &printed)
{
    const char *text = line.data();
    const std::size_t size = line.size();
    std::size_t q = p;
    const bool negative = conv == 'd' && q < size && text[q] == '-';
    q += negative ? 1 : 0;
    const std::size_t first = q;
    const std::size_t last = size - q > 12 ? q + 12 : size;
    std::int64_t value = 0;
    for (; q < last; ++q) {
        const std::int8_t d = kDecimalDigits.value[static_cast<unsigned char>(text[q])];
        if (d < 0) {
            break;
        }
        value = value * 10 + d;
    }
    const std::size_t digits = q - first;
    if (digits > 11) {
        return false;
    }
    p = q;
    n.negative = negative;
    n.digits = digits;
    n.value = negative ? -value : value;
    printed = digits == 1 ? !(negative && text[first] == '0') : text[first] != '0';
    return true;
}

// A conversion's number is told apart from what follows it only when it is
// one of %X, %d and %u and the next character of the format cannot
// continue it.
bool ends_number(char conv, char next)
{
    return (conv == 'X' || conv == 'd' || conv == 'u') && next != '%' && !is_digit(next) &&
           (conv != 'X' || hex::upper_digit_value(next) < 0);
}

// A conversion of a format: its zero flag, width and letter.
struct Conversion {
    bool zero = false;
    int width = 0;
    char conv = 0;
};

// The conversion at format[f] (after its '%'), f moved past it.
Conversion read_conversion(std::string_view format, std::size_t &f)
{
    Conversion c;
    c.zero = f < format.size() && format[f] == '0';
    while (f < format.size() && is_digit(format[f])) {
        c.width = c.width * 10 + (format[f] - '0');
        ++f;
    }
    c.conv = f < format.size() ? format[f++] : '\0';
    return c;
}

// What scan() has found of the printed form of the numbers read, for
// Reprint: whether every conversion's number can be told, whether each
// stands as printed, and which are %d.
struct Told {
    bool known = true;
    bool printed = true;
    std::uint32_t as_signed = 0;

    // Notes number n of conversion c, the next of the format being next.
    void note(const Conversion &c, char next, const Number &n, std::size_t i)
    {
        if (!ends_number(c.conv, next) || i >= 32) {
            known = false;
            return;
        }
        printed = printed && as_printed(n, c.zero, static_cast<std::size_t>(c.width));
        if (c.conv == 'd') {
            as_signed |= std::uint32_t{1} << i;
        }
    }
};

// scan_format; with told, what printing the numbers read gives too.
Scanned scan(std::string_view format, std::string_view line, std::int64_t *values, std::size_t max,
             Told *told)
{
    Scanned out;
    std::size_t p = 0;
    bool too_wide = false;
    bool line_end = false;
    for (std::size_t f = 0; f < format.size();) {
        // The final "\n": the line ends here.
        if (format[f] == '\n' && f + 1 == format.size()) {
            if (p != line.size()) {
                return out;
            }
            line_end = true;
            break;
        }
        // Literal text, as it stands.
        if (format[f] != '%') {
            if (p >= line.size() || line[p] != format[f]) {
                return out;
            }
            ++p;
            ++f;
            continue;
        }
        // A number.
        ++f;
        const Conversion c = read_conversion(format, f);
        Number n;
        if (out.count == max || !read_number(line, p, c.conv, c.zero, c.width, n)) {
            return out;
        }
        too_wide = too_wide || n.too_wide;
        if (told != nullptr) {
            told->note(c, f < format.size() ? format[f] : '\0', n, out.count);
        }
        values[out.count++] = n.value;
    }
    out.fit = too_wide ? Fit::bad : Fit::good;
    out.end = p;
    if (told != nullptr) {
        told->known = told->known && line_end;
    }
    return out;
}

} // namespace

Scanned scan_format(std::string_view format, std::string_view line, std::int64_t *values,
                    std::size_t max)
{
    return scan(format, line, values, max, nullptr);
}

Scanned scan_format(std::string_view format, std::string_view line, std::int64_t *values,
                    std::size_t max, Reprint &reprint)
{
    Told told;
    const Scanned scanned = scan(format, line, values, max, &told);
    reprint = {};
    if (scanned.fit != Fit::none) {
        reprint.known = told.known;
        reprint.printed = told.printed;
        reprint.as_signed = told.as_signed;
    }
    return scanned;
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
        step.padded_hex = step.conv == 'X' && step.zero && width > 0 && width <= 8;
        step.plain_decimal = step.conv != 'X' && width <= 1;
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
            !same_bytes(line.data() + p, format_ + step.literal_at, step.literal_size) ||
            c == max) {
            return out;
        }
        p += step.literal_size;
        Number n;
        if (step.padded_hex && read_padded_hex(line, p, step.width, n)) {
            values[c] = n.value; // as printed: the width's digits, no more
            continue;
        }
        bool plain_printed = false;
        if (step.plain_decimal && read_plain_decimal(line, p, step.conv, n, plain_printed)) {
            if (n.digits == 0) {
                return out;
            }
            printed = printed && plain_printed;
            values[c] = n.value;
            continue;
        }
        if (!read_number(line, p, step.conv, step.zero, step.width, n)) {
            return out;
        }
        too_wide = too_wide || n.too_wide;
        printed = printed && as_printed(n, step.zero, step.width);
        values[c] = n.value;
    }
    if (line.size() - p != tail_size_ ||
        !same_bytes(line.data() + p, format_ + tail_at_, tail_size_)) {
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

const FormatPlan *FormatPlans::add(std::size_t i, const char *format)
{
    if (used_ >= kSlots / 2) {
        return nullptr;
    }
    ++used_;
    Slot &slot = slots_[i];
    slot.format = format;
    slot.plan = FormatPlan(format);
    return slot.plan.usable() ? &slot.plan : nullptr;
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
