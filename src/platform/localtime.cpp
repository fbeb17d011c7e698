// QaxGetLocalTime, also exported as GetLocalTime: the current time in the
// local time zone, to the millisecond, the day of the week counted from
// Sunday as 0.
#include "QaxPlatform.h"

#include <ctime>

extern "C" QAXPLATFORM_API void QaxGetLocalTime(SYSTEMTIME *system_time)
{
    if (system_time == nullptr) {
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const time_t seconds = now.tv_sec;
    // localtime_r, unlike localtime, need not look at the time zone setting;
    // tzset makes a changed TZ count from the next call on.
    tzset();
    tm local{};
    localtime_r(&seconds, &local);
    system_time->wYear = static_cast<WORD>(local.tm_year + 1900);
    system_time->wMonth = static_cast<WORD>(local.tm_mon + 1);
    system_time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    system_time->wDay = static_cast<WORD>(local.tm_mday);
    system_time->wHour = static_cast<WORD>(local.tm_hour);
    system_time->wMinute = static_cast<WORD>(local.tm_min);
    // A leap second shows as 59, as on Windows.
    system_time->wSecond = static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec);
    system_time->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}

// The Win32 name: the same function. QaxDbg calls QaxGetLocalTime, which no
// program defines, so that a program's own GetLocalTime (as porting shims
// define one) replaces it for that program's calls only.
extern "C" QAXPLATFORM_API void GetLocalTime(SYSTEMTIME *system_time)
    __attribute__((alias("QaxGetLocalTime")));
