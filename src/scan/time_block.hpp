// The time block reader of the log scanner: a calendar time at the start of
// a line, in one of the layouts of src/time/system_time.hpp. A time has no
// line end of its own: the rest of its line is not part of it, and its last
// member may run on into what follows (a dump line whose address begins
// with digits, another time), so that a line may hold several readings.
#ifndef QAXDBG_SCAN_TIME_BLOCK_HPP
#define QAXDBG_SCAN_TIME_BLOCK_HPP

#include "QaxDbg.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qax {

enum class TimeLayout : std::uint8_t { date_and_time, date, time_of_day };

// "date and time", "date" or "time".
const char *time_layout_name(TimeLayout layout);

// A calendar time: its layout, and the members the layout shows (the
// others are zero).
struct TimeBlock {
    TimeLayout layout = TimeLayout::date_and_time;
    SYSTEMTIME time{};
};

// One way to read a time at the start of a line: the time and the
// characters it takes.
struct TimeReading {
    TimeBlock block;
    std::size_t length = 0;
};

// The most readings a line allows: a member printed with %0Nd has N to 5
// digits (a WORD has at most 5), and a leading 0 only when it has exactly N;
// only the last member of a layout has nothing after it to end its digits.
inline constexpr std::size_t kTimeReadings = 8;
using TimeReadings = std::array<TimeReading, kTimeReadings>;

// Every reading of a time at the start of line, in the order they are
// preferred when what follows says nothing: a date and time before a date,
// then the shorter before the longer. Their count; 0 when line does not
// start with a time.
std::size_t read_time_readings(std::string_view line, TimeReadings &readings);

} // namespace qax

#endif // QAXDBG_SCAN_TIME_BLOCK_HPP
