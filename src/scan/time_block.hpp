// The time block reader of the log scanner: a calendar time at the start of
// a line, in one of the layouts of src/time/system_time.hpp. A time has no
// line end of its own: the rest of its line is not part of it.
#ifndef QAXDBG_SCAN_TIME_BLOCK_HPP
#define QAXDBG_SCAN_TIME_BLOCK_HPP

#include "QaxDbg.h"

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

// Reads a time from the start of line into block; the characters it takes,
// or 0 when line does not start with one.
std::size_t read_time_block(std::string_view line, TimeBlock &block);

} // namespace qax

#endif // QAXDBG_SCAN_TIME_BLOCK_HPP
