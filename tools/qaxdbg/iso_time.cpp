/*
 * Turns a date, a date with a clock, or a clock alone into a SYSTEMTIME, reporting errors as
 * message text, where empty means success. One cursor, at, runs left to right through the text:
 * the small helpers move it past what they accept and leave it in place when they refuse.
 * parse_iso_time picks the form from the first characters, reads the date itself and hands the
 * clock to parse_clock. That stops at the first character it cannot use, so its caller must check
 * that the text ends there.
 */
#include "iso_time.hpp"

#include <chrono>

namespace qaxdbg {
namespace {

// Reads exactly n digits at text[at...]; -1 when they are not there.
int digits(std::string_view text, std::size_t &at, std::size_t n)
{
    // Needs at <= text.size(), or the unsigned difference would wrap round.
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
    // Moved only once all n digits are read, so a refusal leaves the cursor in place.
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

// What the text should look like, for the message.
const char *forms(bool time_only)
{
    return time_only ? "expected hh:mm[:ss[.sss]] or YYYY-MM-DDThh:mm[:ss[.sss]]"
                     : "expected YYYY-MM-DD or YYYY-MM-DDThh:mm[:ss[.sss]]";
}

// What is wrong with text that goes on at at.
std::string trailing(std::string_view text, std::size_t at, bool time_only)
{
    // Needs at < text.size(); the callers come here only with text left over.
    const char c = text[at];
    return c == 'Z' || c == '+' || c == '-' ? "time zones are not supported: give the local time"
                                            : forms(time_only);
}

std::string parse_clock(std::string_view text, std::size_t &at, bool time_only, SYSTEMTIME &time)
{
    const char *const form = forms(time_only);
    const int hour = digits(text, at, 2);
    if (hour < 0 || !take(text, at, ':')) {
        return form;
    }
    const int minute = digits(text, at, 2);
    if (minute < 0) {
        return form;
    }
    int second = 0;
    int millisecond = 0;
    if (take(text, at, ':')) {
        second = digits(text, at, 2);
        if (second < 0) {
            return form;
        }
        if (take(text, at, '.') || take(text, at, ',')) {
            int scale = 100;
            const std::size_t first = at;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
                // Each digit weighs a tenth of the one before: ".25" gives 200 + 50 = 250. From
                // the fourth digit on scale is 0, so a long run adds nothing and cannot overflow
                // before it is refused below.
                millisecond += (text[at] - '0') * scale;
                scale /= 10;
                ++at;
            }
            if (at == first) {
                return form;
            }
            if (at - first > 3) {
                return "more than three fraction digits: the finest unit is the millisecond";
            }
        }
    }
    // Second 60, a leap second, passes. The check precedes the stores, so a refused clock leaves
    // time's clock members untouched.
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
    // Members not given stay 0. A clock refused after a good date leaves that date in time, so the
    // result counts only when the returned string is empty.
    time = SYSTEMTIME{};
    const char *const form = forms(time_only);
    std::size_t at = 0;
    // A date has a year digit at index 2, so a colon there can only mean hh:mm.
    const bool clock_first = text.size() > 2 && (text[0] == 'T' || text[2] == ':');
    if (clock_first) {
        if (!time_only) {
            return "a time of day alone needs --time; otherwise give the date too";
        }
        take(text, at, 'T');
        std::string error = parse_clock(text, at, time_only, time);
        if (error.empty() && at != text.size()) {
            error = trailing(text, at, time_only);
        }
        return error;
    }
    const int year = digits(text, at, 4);
    if (year < 0 || !take(text, at, '-')) {
        return form;
    }
    const int month = digits(text, at, 2);
    if (month < 0 || !take(text, at, '-')) {
        return form;
    }
    const int day = digits(text, at, 2);
    if (day < 0) {
        return form;
    }
    const std::chrono::year_month_day date{std::chrono::year{year},
                                           std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    // Refuses days such as 2023-02-30 before the weekday is computed from them.
    if (!date.ok()) {
        return "no such date";
    }
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    // c_encoding counts from Sunday as 0, as wDayOfWeek does.
    time.wDayOfWeek =
        static_cast<WORD>(std::chrono::weekday{std::chrono::sys_days{date}}.c_encoding());
    if (at == text.size()) {
        return {};
    }
    if (!take(text, at, 'T') && !take(text, at, ' ')) {
        return trailing(text, at, time_only);
    }
    std::string error = parse_clock(text, at, time_only, time);
    if (error.empty() && at != text.size()) {
        error = trailing(text, at, time_only);
    }
    return error;
}

} // namespace qaxdbg
