// The network time records. msec is signed and sign-extended, so a negative
// value shows eight hexadecimal digits; V_VTC and V_VTCREG share a layout and
// differ only in the decimal conversion.
#include "QaxDbg.h"
#include "catalog.hpp"

namespace qax {
namespace {

constexpr FieldRow kTimeRows[] = {
    QAX_ROW(V_TIME, sec, "sec             : 0x%08X(%u)\n"),
    QAX_ROW(V_TIME, msec, "msec            :     0x%04X(%d)\n"),
    QAX_ROW(V_TIME, master_stn, "master_stn      :     0x%04X(%u)\n"),
};

constexpr FieldRow kVtimeRows[] = {
    QAX_ROW(V_VTIME, sec, "sec             : 0x%08X(%u)\n"),
    QAX_ROW(V_VTIME, msec, "msec            :     0x%04X(%d)\n"),
    QAX_ROW(V_VTIME, rsv, "rsv             :       0x%02X(%u)\n"),
    QAX_ROW(V_VTIME, npoint, "npoint          :       0x%02X(%u)\n"),
    QAX_ROW(V_VTIME, flag, "flag            : 0x%08X(%u)\n"),
    QAX_ROW(V_VTIME, master_stn, "master_stn      :     0x%04X(%u)\n"),
    QAX_ROW(V_VTIME, source_stn, "source_stn      :     0x%04X(%u)\n"),
};

constexpr FieldRow kVtcRows[] = {
    QAX_ROW(V_VTC, flag, "flag            : 0x%08X(%d)\n"),
    QAX_ROW(V_VTC, dummy, "dummy           : 0x%08X(%d)\n"),
};

constexpr FieldRow kVtcregRows[] = {
    QAX_ROW(V_VTCREG, flag, "flag            : 0x%08X(%u)\n"),
    QAX_ROW(V_VTCREG, dummy, "dummy           : 0x%08X(%u)\n"),
};

} // namespace

constinit const RecordDescriptor v_time_descriptor = QAX_RECORD(V_TIME, kTimeRows);
constinit const RecordDescriptor v_vtime_descriptor = QAX_RECORD(V_VTIME, kVtimeRows);
constinit const RecordDescriptor v_vtc_descriptor = QAX_RECORD(V_VTC, kVtcRows);
constinit const RecordDescriptor v_vtcreg_descriptor = QAX_RECORD(V_VTCREG, kVtcregRows);

} // namespace qax
