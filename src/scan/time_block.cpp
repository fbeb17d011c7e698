#include "scan/time_block.hpp"

#include "time/system_time.hpp"

#include <array>

namespace qax {
namespace {

// A layout: the printer's format and the members its conversions print, in
// order. The format's conversions are %0Nd (a member) and %3s (the weekday).
struct Layout {
    TimeLayout layout;
    std::string_view format;
    std::array<WORD SYSTEMTIME::*, 7> members;
    std::size_t count;
};

constexpr std::array<Layout, 3> kLayouts = {{
    {TimeLayout::date_and_time,
     QAX_SYSTEM_TIME_FORMAT,
     {&SYSTEMTIME::wYear, &SYSTEMTIME::wMonth, &SYSTEMTIME::wDay, &SYSTEMTIME::wDayOfWeek,
      &SYSTEMTIME::wHour, &SYSTEMTIME::wMinute, &SYSTEMTIME::wSecond},
     7},
    {TimeLayout::date,
     QAX_DATE_FORMAT,
     {&SYSTEMTIME::wYear, &SYSTEMTIME::wMonth, &SYSTEMTIME::wDay, &SYSTEMTIME::wDayOfWeek},
     4},
    {TimeLayout::time_of_day,
     QAX_TIME_OF_DAY_FORMAT,
     {&SYSTEMTIME::wHour, &SYSTEMTIME::wMinute, &SYSTEMTIME::wSecond, &SYSTEMTIME::wMilliseconds},
     4},
}};

// The digits a WORD printed in decimal has at most.
constexpr std::size_t kWordDigits = 5;

// True when format's conversions are count members, each a %0Nd (N from 1
// to 5) or the weekday's %3s: the only ones read_from reads.
constexpr bool reads_conversions(std::string_view format, std::size_t count)
{
    std::size_t seen = 0;
    for (std::size_t f = 0; f < format.size(); ++f) {
        if (format[f] != '%') {
            continue;
        }
        const std::string_view conversion = format.substr(f, 4);
        if (conversion.starts_with("%3s")) {
            f += 2;
        } else if (conversion.size() == 4 && conversion[1] == '0' && conversion[2] >= '1' &&
                   conversion[2] <= '5' && conversion[3] == 'd') {
            f += 3;
        } else {
            return false;
        }
        ++seen;
    }
    return seen == count;
}
static_assert(reads_conversions(kLayouts[0].format, kLayouts[0].count) &&
                  reads_conversions(kLayouts[1].format, kLayouts[1].count) &&
                  reads_conversions(kLayouts[2].format, kLayouts[2].count),
              "the time layouts print their members with %0Nd and the weekday with %3s");

// The weekday at the start of text as weekday_text writes it, a table's
// name or "(?N)" from 7 up: the characters it takes, or 0.
std::size_t read_weekday(std::string_view text, WORD &day)
{
    WeekdayScratch scratch;
    if (text.starts_with("(?")) {
        const std::size_t close = text.find(')');
        if (close == std::string_view::npos || close < 3 || close > 2 + kWordDigits) {
            return 0;
        }
        unsigned number = 0;
        for (const char c : text.substr(2, close - 2)) {
            if (c < '0' || c > '9') {
                return 0;
            }
            number = number * 10 + static_cast<unsigned>(c - '0');
        }
        if (number > 0xFFFF) {
            return 0;
        }
        day = static_cast<WORD>(number);
        return weekday_text(day, scratch) == text.substr(0, close + 1) ? close + 1 : 0;
    }
    for (WORD d = 0; d < 7; ++d) {
        const std::string_view name = weekday_text(d, scratch);
        if (text.starts_with(name)) {
            day = d;
            return name.size();
        }
    }
    return 0;
}

// Runs layout's format from format[f] on against line[at] on, member m
// next, the members so far in t; adds every reading of the whole format to
// readings (shorter numbers first).
void read_from(const Layout &layout, std::size_t f, std::string_view line, std::size_t at,
               std::size_t m, SYSTEMTIME t, TimeReadings &readings, std::size_t &count)
{
    const std::string_view format = layout.format;
    for (; f < format.size() && format[f] != '%'; ++f, ++at) {
        if (at >= line.size() || line[at] != format[f]) {
            return;
        }
    }
    if (f == format.size()) {
        if (count < readings.size()) {
            readings[count++] = {{layout.layout, t}, at};
        }
        return;
    }
    WORD SYSTEMTIME::*member = layout.members[m];
    if (format.substr(f, 3) == "%3s") {
        if (const std::size_t day = read_weekday(line.substr(at), t.*member); day != 0) {
            read_from(layout, f + 3, line, at + day, m + 1, t, readings, count);
        }
        return;
    }
    // %0Nd: N to 5 digits, a leading 0 only with exactly N.
    const auto width = static_cast<std::size_t>(format[f + 2] - '0');
    unsigned value = 0;
    for (std::size_t digits = 1; digits <= kWordDigits; ++digits) {
        const std::size_t i = at + digits - 1;
        if (i >= line.size() || line[i] < '0' || line[i] > '9') {
            return;
        }
        value = value * 10 + static_cast<unsigned>(line[i] - '0');
        if (value > 0xFFFF || (digits > width && line[at] == '0')) {
            return;
        }
        if (digits >= width) {
            t.*member = static_cast<WORD>(value);
            read_from(layout, f + 4, line, at + digits, m + 1, t, readings, count);
        }
    }
}

} // namespace

const char *time_layout_name(TimeLayout layout)
{
    switch (layout) {
    case TimeLayout::date_and_time:
        return "date and time";
    case TimeLayout::date:
        return "date";
    case TimeLayout::time_of_day:
        return "time";
    }
    return "";
}

std::size_t read_time_readings(std::string_view line, TimeReadings &readings)
{
    std::size_t count = 0;
    if (line.empty() || line[0] < '0' || line[0] > '9') {
        return 0;
    }
    for (const Layout &layout : kLayouts) {
        read_from(layout, 0, line, 0, 0, SYSTEMTIME{}, readings, count);
    }
    return count;
}

} // namespace qax
