// Exported calendar-time printers: thin wrappers over system_time.cpp.
#include "QaxDbg.h"
#include "system_time.hpp"

extern "C" {

// A null stream gives -1 before the clock is read; otherwise the current time goes through the
// same layout as PrintSystemTime.
QAXDBG_API int QAXDBG_CALL PrintLocalSystemTime(FILE *stream)
{
    return qax::print_local_system_time(stream);
}

QAXDBG_API int QAXDBG_CALL PrintSystemTime(FILE *stream, const SYSTEMTIME *system_time)
{
    return qax::print_system_time(stream, system_time);
}

QAXDBG_API int QAXDBG_CALL PrintSystemTime_Date(FILE *stream, const SYSTEMTIME *system_time)
{
    return qax::print_system_date(stream, system_time);
}

// The only one of the four to print milliseconds: a member of 42 ends the text in ".042".
QAXDBG_API int QAXDBG_CALL PrintSystemTime_Time(FILE *stream, const SYSTEMTIME *system_time)
{
    return qax::print_time_of_day(stream, system_time);
}

} // extern "C"
