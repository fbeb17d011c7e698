#include "scan/time_block.hpp"

#include "output/output.h"
#include "scan/format_scan.hpp"
#include "time/system_time.hpp"

#include <algorithm>
#include <iterator>

namespace qax {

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
    struct Layout {
        TimeLayout layout;
        const char *format;
    };
    constexpr Layout kLayouts[] = {
        {TimeLayout::date_and_time, QAX_SYSTEM_TIME_FORMAT},
        {TimeLayout::date, QAX_DATE_FORMAT},
        {TimeLayout::time_of_day, QAX_TIME_OF_DAY_FORMAT},
    };
    for (const Layout &layout : kLayouts) {
        std::int64_t v[6] = {};
        const Scanned scanned = scan_format(layout.format, line, v, std::size(v));
        if (scanned.fit != Fit::good ||
            std::any_of(v, v + scanned.count, [](std::int64_t x) { return x < 0 || x > 0xFFFF; })) {
            continue;
        }
        SYSTEMTIME t{};
        char text[64];
        int n = -1;
        const auto w = [&v](std::size_t i) { return static_cast<WORD>(v[i]); };
        if (layout.layout == TimeLayout::time_of_day) {
            t.wHour = w(0);
            t.wMinute = w(1);
            t.wSecond = w(2);
            t.wMilliseconds = w(3);
            n = qax_snprintf(text, sizeof text, QAX_TIME_OF_DAY_FORMAT, t.wHour, t.wMinute,
                             t.wSecond, t.wMilliseconds);
        } else {
            // The weekday: the table's names, or "(?N)" from 7 up.
            const std::string_view day = scanned.text;
            bool known = false;
            WeekdayScratch scratch;
            if (day.size() > 3) {
                WORD number = 0;
                for (const char c : day.substr(2, day.size() - 3)) {
                    number = static_cast<WORD>(number * 10 + (c - '0'));
                }
                known = day[2] >= '0' && day[2] <= '9' && day.size() <= 8 &&
                        weekday_text(number, scratch) == day;
                t.wDayOfWeek = number;
            } else {
                for (WORD d = 0; d < 7 && !known; ++d) {
                    known = day == weekday_text(d, scratch);
                    t.wDayOfWeek = d;
                }
            }
            if (!known) {
                continue;
            }
            t.wYear = w(0);
            t.wMonth = w(1);
            t.wDay = w(2);
            if (layout.layout == TimeLayout::date_and_time) {
                t.wHour = w(3);
                t.wMinute = w(4);
                t.wSecond = w(5);
                n = qax_snprintf(text, sizeof text, QAX_SYSTEM_TIME_FORMAT, t.wYear, t.wMonth,
                                 t.wDay, weekday_text(t.wDayOfWeek, scratch), t.wHour, t.wMinute,
                                 t.wSecond);
            } else {
                n = qax_snprintf(text, sizeof text, QAX_DATE_FORMAT, t.wYear, t.wMonth, t.wDay,
                                 weekday_text(t.wDayOfWeek, scratch));
            }
        }
        if (!same_line(text, n, line, false)) {
            continue;
        }
        block.layout = layout.layout;
        block.time = t;
        return static_cast<std::size_t>(n);
    }
    return 0;
}

} // namespace qax
