// ISO-8601 calendar times on the command line, as SYSTEMTIME records.
#ifndef QAXDBG_TOOL_ISO_TIME_HPP
#define QAXDBG_TOOL_ISO_TIME_HPP

#include "QaxDbg.h"

#include <string>
#include <string_view>

namespace qaxdbg {

// Reads "YYYY-MM-DD", "YYYY-MM-DDThh:mm[:ss[.fff]]" (a space may stand for
// the T; "," for the "."), or, when time_only is allowed, "[T]hh:mm[:ss[.fff]]"
// alone (the date is then 0). Fills every member, the weekday computed from
// the date; at most three digits of fraction. Returns an empty string on
// success, else what is wrong, naming the forms that time_only allows.
std::string parse_iso_time(std::string_view text, bool time_only, SYSTEMTIME &time);

} // namespace qaxdbg

#endif // QAXDBG_TOOL_ISO_TIME_HPP
