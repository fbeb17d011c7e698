// Calendar time: the date, weekday and time of day of a SYSTEMTIME, written
// to a stream as one piece of text without a line end. Members print as they
// stand: nothing is checked against the calendar, and the weekday is the
// record's own day-of-week member.
//
// Each function returns the result of its one write: the number of
// characters written, or a negative value on an output error. A null stream
// or record writes nothing and gives a negative value.
#ifndef QAXDBG_SYSTEM_TIME_HPP
#define QAXDBG_SYSTEM_TIME_HPP

#include "QaxDbg.h"

#include <cstdio>

namespace qax {

// The layouts: the date with its weekday, and the time of day to the second.
// Every member is a WORD, promoted to int. The weekday is weekday_text's.
#define QAX_DATE_FORMAT "%04d/%02d/%02d %3s"
#define QAX_CLOCK_FORMAT "%02d:%02d:%02d"
#define QAX_SYSTEM_TIME_FORMAT QAX_DATE_FORMAT " " QAX_CLOCK_FORMAT
#define QAX_TIME_OF_DAY_FORMAT QAX_CLOCK_FORMAT ".%03d"

// Room for "(?65535)", the longest text of a day of week outside the table.
using WeekdayScratch = char[16];

// "Sun" to "Sat" for 0 to 6, or "(?N)" written into scratch from 7 up.
const char *weekday_text(WORD day_of_week, WeekdayScratch &scratch);

// "2024/03/15 Fri 09:07:05"
int print_system_time(std::FILE *stream, const SYSTEMTIME *time);

// "2024/03/15 Fri"
int print_system_date(std::FILE *stream, const SYSTEMTIME *time);

// "09:07:05.042"
int print_time_of_day(std::FILE *stream, const SYSTEMTIME *time);

// The current local time, as print_system_time writes it.
int print_local_system_time(std::FILE *stream);

} // namespace qax

#endif // QAXDBG_SYSTEM_TIME_HPP
