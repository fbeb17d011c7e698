#include "iso_time.hpp"

#include <cstdint>

namespace qaxdbg {
namespace {

// Reads exactly n digits at text[at...]; -1 when they are not there.
int digits(std::string_view text, std::size_t &at, std::size_t n)
{
    if (text.size() - at < n) {
        return -1;
    }
    int value = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    at += n;
    return value;
}

bool take(std::string_view text, std::size_t &at, char c)
{
    if (at < text.size() && text[at] == c) {
        ++at;
        return true;
    }
    return false;
}

bool leap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap(year) ? 29 : kDays[month - 1];
}

// 0 = Sunday, in the proleptic Gregorian calendar.
int weekday(int year, int month, int day)
{
    // Days from 1970-01-01 (a Thursday), by the civil-from-days method.
    const int y = month <= 2 ? year - 1 : year;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int year_of_era = y - era * 400;
    const int day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + day_of_era - 719468;
    return static_cast<int>(((days + 4) % 7 + 7) % 7);
}

constexpr const char *kForm = "expected YYYY-MM-DD, YYYY-MM-DDThh:mm[:ss[.sss]]";

// What is wrong with text that goes on at at.
std::string trailing(std::string_view text, std::size_t at)
{
    const char c = text[at];
    return c == 'Z' || c == '+' || c == '-' ? "time zones are not supported: give the local time"
                                            : kForm;
}

std::string parse_clock(std::string_view text, std::size_t &at, SYSTEMTIME &time)
{
    const int hour = digits(text, at, 2);
    if (hour < 0 || !take(text, at, ':')) {
        return kForm;
    }
    const int minute = digits(text, at, 2);
    if (minute < 0) {
        return kForm;
    }
    int second = 0;
    int millisecond = 0;
    if (take(text, at, ':')) {
        second = digits(text, at, 2);
        if (second < 0) {
            return kForm;
        }
        if (take(text, at, '.') || take(text, at, ',')) {
            int scale = 100;
            const std::size_t first = at;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
                millisecond += (text[at] - '0') * scale;
                scale /= 10;
                ++at;
            }
            if (at == first) {
                return kForm;
            }
        }
    }
    if (hour > 23 || minute > 59 || second > 60) {
        return "the time of day is out of range";
    }
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    time.wMilliseconds = static_cast<WORD>(millisecond);
    return {};
}

} // namespace

std::string parse_iso_time(std::string_view text, bool time_only, SYSTEMTIME &time)
{
    time = SYSTEMTIME{};
    std::size_t at = 0;
    const bool clock_first = text.size() > 2 && (text[0] == 'T' || text[2] == ':');
    if (clock_first) {
        if (!time_only) {
            return "a time of day alone needs --time; otherwise give the date too";
        }
        take(text, at, 'T');
        std::string error = parse_clock(text, at, time);
        if (error.empty() && at != text.size()) {
            error = trailing(text, at);
        }
        return error;
    }
    const int year = digits(text, at, 4);
    if (year < 0 || !take(text, at, '-')) {
        return kForm;
    }
    const int month = digits(text, at, 2);
    if (month < 0 || !take(text, at, '-')) {
        return kForm;
    }
    const int day = digits(text, at, 2);
    if (day < 0) {
        return kForm;
    }
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) {
        return "no such date";
    }
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wDayOfWeek = static_cast<WORD>(weekday(year, month, day));
    if (at == text.size()) {
        return {};
    }
    if (!take(text, at, 'T') && !take(text, at, ' ')) {
        return trailing(text, at);
    }
    std::string error = parse_clock(text, at, time);
    if (error.empty() && at != text.size()) {
        error = trailing(text, at);
    }
    return error;
}

} // namespace qaxdbg
