// The frame header: fifteen field lines, the two station words split into
// their high (D) and low (S) bytes.
#ifndef QAXDBG_RECORDS_FRAME_HPP
#define QAXDBG_RECORDS_FRAME_HPP

#include "QaxDbg.h"
#include "output/fields.hpp"

namespace qax {
namespace records {

// Rows stand in the order of the printed lines. The spaces before each hexadecimal number make up
// for its width, so eight, four and two digits all fill ten columns and the decimal parentheses
// line up. A station row feeds four conversions from one word: 0x0102 prints as 0x0102(258)(D:1
// S:2).
inline constexpr FieldRow kFrameRows[] = {
    QAX_ROW(V_FRAME, request_id, "Request ID      : 0x%08X(%d)\n"),
    QAX_ROW(V_FRAME, hoc_hec, "HOC/HEC         :     0x%04X(%d)\n"),
    QAX_ROW(V_FRAME, a_timer, "A-Timer         :     0x%04X(%d)\n"),
    QAX_ROW(V_FRAME, dummy, "dummy           : 0x%08X(%d)\n"),
    QAX_STATION_ROW(V_FRAME, dest_stn, "dest STN        :     0x%04X(%d)(D:%d S:%d)\n"),
    QAX_STATION_ROW(V_FRAME, src_stn, "src STN         :     0x%04X(%d)(D:%d S:%d)\n"),
    QAX_ROW(V_FRAME, length, "length          :     0x%04X(%d)\n"),
    QAX_ROW(V_FRAME, control_flag, "control flag    :     0x%04X(%d)\n"),
    QAX_ROW(V_FRAME, header_check_sum, "header check sum:     0x%04X(%d)\n"),
    QAX_ROW(V_FRAME, data_check_sum, "data check sum  :     0x%04X(%d)\n"),
    QAX_ROW(V_FRAME, frame_type, "frame type      :       0x%02X(%d)\n"),
    QAX_ROW(V_FRAME, status, "status          :       0x%02X(%d)\n"),
    QAX_ROW(V_FRAME, echo, "echo            :     0x%04X(%d)\n"),
    QAX_ROW(V_FRAME, ap_command, "AP command      :     0x%04X(%d)\n"),
    QAX_ROW(V_FRAME, data_word_length, "data word length:     0x%04X(%d)\n"),
};

} // namespace records

// It is constexpr because the envelope's table takes its address for data types 1 and 2 and
// compares its name while compiling.
inline constexpr RecordDescriptor v_frame_descriptor = QAX_RECORD(V_FRAME, records::kFrameRows);

} // namespace qax

#endif // QAXDBG_RECORDS_FRAME_HPP
