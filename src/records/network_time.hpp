// The network time records. msec is signed and sign-extended, so a negative
// value shows eight hexadecimal digits; V_VTC and V_VTCREG share a layout and
// differ only in the decimal conversion.
#ifndef QAXDBG_RECORDS_NETWORK_TIME_HPP
#define QAXDBG_RECORDS_NETWORK_TIME_HPP

#include "QaxDbg.h"
#include "output/fields.hpp"

namespace qax {
namespace records {

inline constexpr FieldRow kTimeRows[] = {
    QAX_ROW(V_TIME, sec, "sec             : 0x%08X(%u)\n"),
    QAX_ROW(V_TIME, msec, "msec            :     0x%04X(%d)\n"),
    QAX_ROW(V_TIME, master_stn, "master_stn      :     0x%04X(%u)\n"),
};

inline constexpr FieldRow kVtimeRows[] = {
    QAX_ROW(V_VTIME, sec, "sec             : 0x%08X(%u)\n"),
    QAX_ROW(V_VTIME, msec, "msec            :     0x%04X(%d)\n"),
    QAX_ROW(V_VTIME, rsv, "rsv             :       0x%02X(%u)\n"),
    QAX_ROW(V_VTIME, npoint, "npoint          :       0x%02X(%u)\n"),
    QAX_ROW(V_VTIME, flag, "flag            : 0x%08X(%u)\n"),
    QAX_ROW(V_VTIME, master_stn, "master_stn      :     0x%04X(%u)\n"),
    QAX_ROW(V_VTIME, source_stn, "source_stn      :     0x%04X(%u)\n"),
};

inline constexpr FieldRow kVtcRows[] = {
    QAX_ROW(V_VTC, flag, "flag            : 0x%08X(%d)\n"),
    QAX_ROW(V_VTC, dummy, "dummy           : 0x%08X(%d)\n"),
};

inline constexpr FieldRow kVtcregRows[] = {
    QAX_ROW(V_VTCREG, flag, "flag            : 0x%08X(%u)\n"),
    QAX_ROW(V_VTCREG, dummy, "dummy           : 0x%08X(%u)\n"),
};

} // namespace records

inline constexpr RecordDescriptor v_time_descriptor = QAX_RECORD(V_TIME, records::kTimeRows);
inline constexpr RecordDescriptor v_vtime_descriptor = QAX_RECORD(V_VTIME, records::kVtimeRows);
inline constexpr RecordDescriptor v_vtc_descriptor = QAX_RECORD(V_VTC, records::kVtcRows);
inline constexpr RecordDescriptor v_vtcreg_descriptor = QAX_RECORD(V_VTCREG, records::kVtcregRows);

} // namespace qax

#endif // QAXDBG_RECORDS_NETWORK_TIME_HPP
