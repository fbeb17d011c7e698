#include "scan/time_block.hpp"

#include "output/output.h"
#include "scan/format_scan.hpp"
#include "time/system_time.hpp"

#include <algorithm>
#include <iterator>

namespace qax {
namespace {

// The printers' layouts taken apart where the weekday stands: the date's
// numbers before it ("%04d/%02d/%02d "), the clock after it in a date and
// time (" %02d:%02d:%02d").
constexpr std::string_view kDate = QAX_DATE_FORMAT;
constexpr std::string_view kWeekday = "%3s";
static_assert(kDate.ends_with(kWeekday), "the weekday ends the date");
constexpr std::string_view kDateNumbers = kDate.substr(0, kDate.size() - kWeekday.size());
constexpr std::string_view kDateAndTime = QAX_SYSTEM_TIME_FORMAT;
static_assert(kDateAndTime.starts_with(kDate), "a date and time begins with the date");
constexpr std::string_view kClock = kDateAndTime.substr(kDate.size());

// The numbers of format at the start of text, at most n of them, into
// values: the characters they took, or 0 when text does not begin so or a
// number is no member (a WORD).
std::size_t read_numbers(std::string_view format, std::string_view text, std::int64_t *values,
                         std::size_t n)
{
    const Scanned scanned = scan_format(format, text, values, n);
    if (scanned.fit != Fit::good || scanned.count != n ||
        std::any_of(values, values + n, [](std::int64_t x) { return x < 0 || x > 0xFFFF; })) {
        return 0;
    }
    return scanned.end;
}

// The weekday at the start of text as weekday_text writes it, a table's
// name or "(?N)" from 7 up: the characters it takes, or 0.
std::size_t read_weekday(std::string_view text, WORD &day)
{
    WeekdayScratch scratch;
    if (text.starts_with("(?")) {
        const std::size_t close = text.find(')');
        if (close == std::string_view::npos || close < 3 || close > 7) {
            return 0;
        }
        WORD number = 0;
        for (const char c : text.substr(2, close - 2)) {
            if (c < '0' || c > '9') {
                return 0;
            }
            number = static_cast<WORD>(number * 10 + (c - '0'));
        }
        day = number;
        return weekday_text(number, scratch) == text.substr(0, close + 1) ? close + 1 : 0;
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

// The time printed as layout at the start of line into t: the characters
// it takes, or 0.
std::size_t read_layout(TimeLayout layout, std::string_view line, SYSTEMTIME &t)
{
    std::int64_t v[4] = {};
    const auto w = [&v](std::size_t i) { return static_cast<WORD>(v[i]); };
    if (layout == TimeLayout::time_of_day) {
        const std::size_t length = read_numbers(QAX_TIME_OF_DAY_FORMAT, line, v, 4);
        t.wHour = w(0);
        t.wMinute = w(1);
        t.wSecond = w(2);
        t.wMilliseconds = w(3);
        return length;
    }
    std::size_t at = read_numbers(kDateNumbers, line, v, 3);
    const std::size_t day = at != 0 ? read_weekday(line.substr(at), t.wDayOfWeek) : 0;
    if (day == 0) {
        return 0;
    }
    t.wYear = w(0);
    t.wMonth = w(1);
    t.wDay = w(2);
    at += day;
    if (layout == TimeLayout::date) {
        return at;
    }
    const std::size_t clock = read_numbers(kClock, line.substr(at), v, 3);
    t.wHour = w(0);
    t.wMinute = w(1);
    t.wSecond = w(2);
    return clock != 0 ? at + clock : 0;
}

// t printed as layout, into text; the characters written, or -1.
int print_layout(TimeLayout layout, const SYSTEMTIME &t, char (&text)[64])
{
    WeekdayScratch scratch;
    switch (layout) {
    case TimeLayout::time_of_day:
        return qax_snprintf(text, sizeof text, QAX_TIME_OF_DAY_FORMAT, t.wHour, t.wMinute,
                            t.wSecond, t.wMilliseconds);
    case TimeLayout::date:
        return qax_snprintf(text, sizeof text, QAX_DATE_FORMAT, t.wYear, t.wMonth, t.wDay,
                            weekday_text(t.wDayOfWeek, scratch));
    case TimeLayout::date_and_time:
        break;
    }
    return qax_snprintf(text, sizeof text, QAX_SYSTEM_TIME_FORMAT, t.wYear, t.wMonth, t.wDay,
                        weekday_text(t.wDayOfWeek, scratch), t.wHour, t.wMinute, t.wSecond);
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

std::size_t read_time_block(std::string_view line, TimeBlock &block)
{
    if (line.empty() || line[0] < '0' || line[0] > '9') {
        return 0;
    }
    // The longest layout first: a date and time begins with a date.
    for (const TimeLayout layout :
         {TimeLayout::date_and_time, TimeLayout::date, TimeLayout::time_of_day}) {
        SYSTEMTIME t{};
        if (read_layout(layout, line, t) == 0) {
            continue;
        }
        // Printed again: the line must begin with the very text.
        char text[64];
        const int length = print_layout(layout, t, text);
        if (!same_line(text, length, line, false)) {
            continue;
        }
        block.layout = layout;
        block.time = t;
        return static_cast<std::size_t>(length);
    }
    return 0;
}

} // namespace qax
