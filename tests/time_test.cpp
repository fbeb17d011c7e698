// Calendar time printers: exact bytes, results, null arguments, and the
// current local time against the clock read around the call.
#include "QaxDbg.h"
#ifndef _WIN32
#include "QaxPlatform.h" // the Win32 GetLocalTime on Linux
#endif
#include "support/capture.hpp"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

SYSTEMTIME make_time(WORD year, WORD month, WORD day_of_week, WORD day, WORD hour, WORD minute,
                     WORD second, WORD milliseconds)
{
    SYSTEMTIME time;
    time.wYear = year;
    time.wMonth = month;
    time.wDayOfWeek = day_of_week;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    time.wMilliseconds = milliseconds;
    return time;
}

// What one printer wrote and returned.
struct Written {
    std::string bytes;
    int result;
};

Written call(int (*printer)(FILE *, const SYSTEMTIME *), const SYSTEMTIME *time)
{
    int result = 0;
    std::string bytes = qaxtest::capture([&](FILE *out) { result = printer(out, time); });
    return {bytes, result};
}

struct TimeCase {
    const char *name;
    SYSTEMTIME time;
    const char *full;        // PrintSystemTime
    const char *date;        // PrintSystemTime_Date
    const char *time_of_day; // PrintSystemTime_Time
};

const TimeCase kCases[] = {
    {"example", make_time(2024, 3, 5, 15, 9, 7, 5, 42), "2024/03/15 Fri 09:07:05", "2024/03/15 Fri",
     "09:07:05.042"},
    {"sunday", make_time(2024, 3, 0, 10, 23, 59, 59, 999), "2024/03/10 Sun 23:59:59",
     "2024/03/10 Sun", "23:59:59.999"},
    {"saturday", make_time(2024, 3, 6, 16, 0, 0, 0, 0), "2024/03/16 Sat 00:00:00", "2024/03/16 Sat",
     "00:00:00.000"},
    {"day of week 7", make_time(2024, 3, 7, 15, 9, 7, 5, 42), "2024/03/15 (?7) 09:07:05",
     "2024/03/15 (?7)", "09:07:05.042"},
    {"day of week 0xFFFF", make_time(2024, 3, 0xFFFF, 15, 9, 7, 5, 42),
     "2024/03/15 (?65535) 09:07:05", "2024/03/15 (?65535)", "09:07:05.042"},
    {"year 5 month 0", make_time(5, 0, 1, 1, 1, 2, 3, 7), "0005/00/01 Mon 01:02:03",
     "0005/00/01 Mon", "01:02:03.007"},
    {"year 12345 milliseconds 1000", make_time(12345, 13, 2, 0, 99, 60, 61, 1000),
     "12345/13/00 Tue 99:60:61", "12345/13/00 Tue", "99:60:61.1000"},
    {"hour 0xFFFF", make_time(2024, 3, 5, 15, 0xFFFF, 7, 5, 42), "2024/03/15 Fri 65535:07:05",
     "2024/03/15 Fri", "65535:07:05.042"},
    {"every member 0xFFFF",
     make_time(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF),
     "65535/65535/65535 (?65535) 65535:65535:65535", "65535/65535/65535 (?65535)",
     "65535:65535:65535.65535"},
};

void PrintTo(const TimeCase &c, std::ostream *out)
{
    *out << c.name;
}

class TimeText : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeText, EachPrinterWritesItsTextAndReturnsItsLength)
{
    const TimeCase &c = GetParam();
    const SYSTEMTIME before = c.time;
    const struct {
        int (*printer)(FILE *, const SYSTEMTIME *);
        std::string expected;
    } printers[] = {
        {PrintSystemTime, c.full},
        {PrintSystemTime_Date, c.date},
        {PrintSystemTime_Time, c.time_of_day},
    };
    for (const auto &p : printers) {
        const Written w = call(p.printer, &c.time);
        EXPECT_EQ(w.bytes, p.expected);
        EXPECT_EQ(w.result, static_cast<int>(p.expected.size()));
    }
    // The record is only read.
    EXPECT_EQ(std::memcmp(&before, &c.time, sizeof before), 0);
}

INSTANTIATE_TEST_SUITE_P(Time, TimeText, ::testing::ValuesIn(kCases), [](const auto &info) {
    std::string name = info.param.name;
    for (char &c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
});

TEST(Time, SuccessiveCallsFollowEachOtherDirectly)
{
    const SYSTEMTIME first = make_time(2024, 3, 5, 15, 9, 7, 5, 42);
    const SYSTEMTIME second = make_time(2024, 3, 7, 16, 10, 0, 0, 0);
    const std::string out = qaxtest::capture([&](FILE *f) {
        PrintSystemTime(f, &first);
        PrintSystemTime(f, &second);
        PrintSystemTime_Time(f, &first);
    });
    EXPECT_EQ(out, "2024/03/15 Fri 09:07:052024/03/16 (?7) 10:00:0009:07:05.042");
}

TEST(Time, NullArgumentsWriteNothingAndReturnNegative)
{
    const SYSTEMTIME time = make_time(2024, 3, 5, 15, 9, 7, 5, 42);
    for (auto *printer : {PrintSystemTime, PrintSystemTime_Date, PrintSystemTime_Time}) {
        EXPECT_LT(printer(nullptr, &time), 0);
        const Written w = call(printer, nullptr);
        EXPECT_EQ(w.bytes, "");
        EXPECT_LT(w.result, 0);
    }
    EXPECT_LT(PrintLocalSystemTime(nullptr), 0);
}

#ifndef _WIN32
// Linux only: the Windows runtime takes a write to a read-only stream into
// the stream's buffer and reports the refusal only when it is flushed, so
// there the write's own result does not show it.
TEST(Time, AFailedWriteGivesANegativeResult)
{
    // A stream open for reading only refuses every write.
    const std::string path = qaxtest::temp_path("time-readonly");
    std::FILE *make = std::fopen(path.c_str(), "wb");
    ASSERT_NE(make, nullptr);
    std::fclose(make);
    std::FILE *in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    const SYSTEMTIME time = make_time(2024, 3, 5, 15, 9, 7, 5, 42);
    EXPECT_LT(PrintSystemTime(in, &time), 0);
    EXPECT_LT(PrintSystemTime_Date(in, &time), 0);
    EXPECT_LT(PrintSystemTime_Time(in, &time), 0);
    EXPECT_LT(PrintLocalSystemTime(in), 0);
    std::fclose(in);
    std::remove(path.c_str());
}
#endif

// --- The current local time -------------------------------------------

using Clock = std::chrono::system_clock;

std::tm local_calendar(std::time_t seconds)
{
    return *std::localtime(&seconds); // single-threaded test
}

// The text PrintSystemTime shows for a calendar time, weekday from the date.
std::string expected_text(const std::tm &t)
{
    static const char *const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %s %02d:%02d:%02d", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, weekdays[t.tm_wday], t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

// Every whole second from first to last, the first one rounded down.
template <typename Check>
bool any_second(Clock::time_point first, Clock::time_point last, Check check)
{
    for (std::time_t s = Clock::to_time_t(std::chrono::floor<std::chrono::seconds>(first));
         s <= Clock::to_time_t(last); ++s) {
        if (check(s)) {
            return true;
        }
    }
    return false;
}

TEST(LocalTime, PrintsTheLocalTimeOfTheCall)
{
    int result = 0;
    const Clock::time_point before = Clock::now();
    const std::string out = qaxtest::capture([&](FILE *f) { result = PrintLocalSystemTime(f); });
    const Clock::time_point after = Clock::now();
    EXPECT_EQ(result, static_cast<int>(out.size()));
    // The text of some second between the two clock reads, its weekday the
    // one of its date.
    EXPECT_TRUE(any_second(before, after, [&](std::time_t s) {
        return out == expected_text(local_calendar(s));
    })) << out;
}

#ifndef _WIN32
// The Linux stand-in for GetLocalTime; on Windows the system's own is used.

bool same_fields(const SYSTEMTIME &t, const std::tm &c)
{
    return t.wYear == c.tm_year + 1900 && t.wMonth == c.tm_mon + 1 && t.wDay == c.tm_mday &&
           t.wDayOfWeek == c.tm_wday && t.wHour == c.tm_hour && t.wMinute == c.tm_min &&
           t.wSecond == c.tm_sec;
}

TEST(LocalTime, StandInFillsEveryMemberToTheMillisecond)
{
    SYSTEMTIME now;
    std::memset(&now, 0xEE, sizeof now);
    const Clock::time_point before = Clock::now();
    GetLocalTime(&now);
    const Clock::time_point after = Clock::now();
    using std::chrono::milliseconds;
    EXPECT_LT(now.wMilliseconds, 1000);
    EXPECT_TRUE(any_second(before, after,
                           [&](std::time_t s) {
                               if (!same_fields(now, local_calendar(s))) {
                                   return false;
                               }
                               const auto at = std::chrono::floor<milliseconds>(
                                   Clock::from_time_t(s) + milliseconds(now.wMilliseconds));
                               return at >= std::chrono::floor<milliseconds>(before) &&
                                      at <= std::chrono::floor<milliseconds>(after);
                           }))
        << now.wYear << "/" << now.wMonth << "/" << now.wDay << " " << now.wDayOfWeek << " "
        << now.wHour << ":" << now.wMinute << ":" << now.wSecond << "." << now.wMilliseconds;
}

// Sets TZ for one test and puts the old value back.
class TimeZone : public ::testing::Test {
  protected:
    void SetUp() override
    {
        const char *tz = std::getenv("TZ");
        had_tz_ = tz != nullptr;
        if (had_tz_) {
            saved_tz_ = tz;
        }
    }
    void TearDown() override
    {
        if (had_tz_) {
            setenv("TZ", saved_tz_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

  private:
    bool had_tz_ = false;
    std::string saved_tz_;
};

TEST_F(TimeZone, StandInFollowsTheTimeZoneSetting)
{
    // Nine hours east of UTC, no summer time: the stand-in's hour is the UTC
    // hour plus nine, and a later change of TZ counts at once.
    for (const char *zone : {"UTC0", "JST-9"}) {
        setenv("TZ", zone, 1);
        SYSTEMTIME now;
        const Clock::time_point before = Clock::now();
        GetLocalTime(&now);
        const Clock::time_point after = Clock::now();
        const long offset = zone[0] == 'J' ? 9 * 3600 : 0;
        EXPECT_TRUE(any_second(before, after, [&](std::time_t s) {
            const std::time_t shifted = s + offset;
            std::tm utc{};
            gmtime_r(&shifted, &utc);
            return same_fields(now, utc);
        })) << zone;
    }
}
#endif

} // namespace
