// Calendar time printing. Every member is a 16-bit unsigned value that the
// variadic call promotes (zero-extends) to int, so each prints as a decimal
// from 0 to 65535 under "%d", padded with zeros but never cut.
#include "system_time.hpp"

#include "output/output.h"
#ifndef _WIN32
#include "QaxPlatform.h" // the stand-in's QaxGetLocalTime on Linux
#endif

#include <iterator>

namespace qax {
namespace {

constexpr int kNothingWritten = -1;

constexpr const char *kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

} // namespace

const char *weekday_text(WORD day_of_week, WeekdayScratch &scratch)
{
    if (day_of_week < std::size(kWeekdays)) {
        return kWeekdays[day_of_week];
    }
    qax_snprintf(scratch, sizeof scratch, "(?%d)", day_of_week);
    return scratch;
}

int print_system_time(std::FILE *stream, const SYSTEMTIME *time)
{
    if (stream == nullptr || time == nullptr) {
        return kNothingWritten;
    }
    WeekdayScratch scratch;
    return qax_fprintf(stream, QAX_SYSTEM_TIME_FORMAT, time->wYear, time->wMonth, time->wDay,
                       weekday_text(time->wDayOfWeek, scratch), time->wHour, time->wMinute,
                       time->wSecond);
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
    return qax_fprintf(stream, QAX_TIME_OF_DAY_FORMAT, time->wHour, time->wMinute, time->wSecond,
                       time->wMilliseconds);
}

int print_local_system_time(std::FILE *stream)
{
    if (stream == nullptr) {
        return kNothingWritten;
    }
    SYSTEMTIME now;
#ifdef _WIN32
    GetLocalTime(&now);
#else
    // The stand-in's own name, which no program defines: a program's own
    // GetLocalTime (as porting shims define one) cannot take its place.
    QaxGetLocalTime(&now);
#endif
    return print_system_time(stream, &now);
}

} // namespace qax
