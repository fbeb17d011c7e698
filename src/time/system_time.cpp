// Calendar time printing. Every member is a 16-bit unsigned value that the
// variadic call promotes (zero-extends) to int, so each prints as a decimal
// from 0 to 65535 under "%d", padded with zeros but never cut.
#include "system_time.hpp"

#include "../output/output.h"
#ifndef _WIN32
#include "QaxPlatform.h" // the Win32 GetLocalTime on Linux
#endif

#include <iterator>

namespace qax {
namespace {

// The two halves the formats share: the date with its weekday, and the
// time of day to the second.
#define QAX_DATE_FORMAT "%04d/%02d/%02d %3s"
#define QAX_CLOCK_FORMAT "%02d:%02d:%02d"

constexpr int kNothingWritten = -1;

constexpr const char *kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Room for "(?65535)", the longest text of a day of week outside the table.
using WeekdayScratch = char[16];

// The weekday table's entry, or "(?N)" written into scratch for a day of
// week from 7 up.
const char *weekday_text(WORD day_of_week, WeekdayScratch &scratch)
{
    if (day_of_week < std::size(kWeekdays)) {
        return kWeekdays[day_of_week];
    }
    qax_snprintf(scratch, sizeof scratch, "(?%d)", day_of_week);
    return scratch;
}

} // namespace

int print_system_time(std::FILE *stream, const SYSTEMTIME *time)
{
    if (stream == nullptr || time == nullptr) {
        return kNothingWritten;
    }
    WeekdayScratch scratch;
    return qax_fprintf(stream, QAX_DATE_FORMAT " " QAX_CLOCK_FORMAT, time->wYear, time->wMonth,
                       time->wDay, weekday_text(time->wDayOfWeek, scratch), time->wHour,
                       time->wMinute, time->wSecond);
}

int print_system_date(std::FILE *stream, const SYSTEMTIME *time)
{
    if (stream == nullptr || time == nullptr) {
        return kNothingWritten;
    }
    WeekdayScratch scratch;
    return qax_fprintf(stream, QAX_DATE_FORMAT, time->wYear, time->wMonth, time->wDay,
                       weekday_text(time->wDayOfWeek, scratch));
}

int print_time_of_day(std::FILE *stream, const SYSTEMTIME *time)
{
    if (stream == nullptr || time == nullptr) {
        return kNothingWritten;
    }
    return qax_fprintf(stream, QAX_CLOCK_FORMAT ".%03d", time->wHour, time->wMinute, time->wSecond,
                       time->wMilliseconds);
}

int print_local_system_time(std::FILE *stream)
{
    if (stream == nullptr) {
        return kNothingWritten;
    }
    SYSTEMTIME now;
    GetLocalTime(&now);
    return print_system_time(stream, &now);
}

} // namespace qax
