// The communication error notice and the bus and station status change
// notice, the records that read-data envelopes of types 3 and 4 carry.
#ifndef QAXDBG_RECORDS_NOTICES_HPP
#define QAXDBG_RECORDS_NOTICES_HPP

#include "QaxDbg.h"
#include "output/fields.hpp"

namespace qax {
namespace records {

inline constexpr FieldRow kErrRows[] = {
    QAX_ROW(V_ERR, error_stn, "error stn       :     0x%04X(%d)\n"),
    QAX_ROW(V_ERR, error_code, "error code      :     0x%04X(%d)\n"),
    QAX_ROW(V_ERR, fatal, "fatal(reserved) : 0x%08X(%d)\n"),
    QAX_ROW(V_ERR, flag, "flag(reserved)  :     0x%04X(%d)\n"),
    QAX_ROW(V_ERR, dummy1, "dummy1(reserved):     0x%04X(%d)\n"),
    QAX_ROW(V_ERR, rqid, "rqid(reserved)  : 0x%08X(%d)\n"),
};

// src_stn is one number here, not split into D and S like the frame's
// station words; the byte dummy between t_sts and master is printed too.
inline constexpr FieldRow kStatusRows[] = {
    QAX_ROW(V_STATUS, src_stn, "src_stn         :     0x%04X(%d)\n"),
    QAX_ROW(V_STATUS, b_sts, "b_sts           :       0x%02X(%d)\n"),
    QAX_ROW(V_STATUS, v_sts, "v_sts           :       0x%02X(%d)\n"),
    QAX_ROW(V_STATUS, t_sts, "t_sts           :       0x%02X(%d)\n"),
    QAX_ROW(V_STATUS, dummy, "dummy           :       0x%02X(%d)\n"),
    QAX_ROW(V_STATUS, master, "master          :     0x%04X(%d)\n"),
    QAX_ROW(V_STATUS, cpu_sts1, "cpu_sts1        : 0x%08X(%d)\n"),
    QAX_ROW(V_STATUS, cpu_sts2, "cpu_sts2        : 0x%08X(%d)\n"),
    QAX_ROW(V_STATUS, vhf_sts1, "vhf_sts1        : 0x%08X(%d)\n"),
    QAX_ROW(V_STATUS, vhf_sts2, "vhf_sts2        : 0x%08X(%d)\n"),
    QAX_ROW(V_STATUS, rsv_sts1, "rsv_sts1        : 0x%08X(%d)\n"),
    QAX_ROW(V_STATUS, rsv_sts2, "rsv_sts2        : 0x%08X(%d)\n"),
    QAX_ROW(V_STATUS, brc_sts1, "brc_sts1        : 0x%08X(%d)\n"),
    QAX_ROW(V_STATUS, brc_sts2, "brc_sts2        : 0x%08X(%d)\n"),
};

} // namespace records

inline constexpr RecordDescriptor v_err_descriptor = QAX_RECORD(V_ERR, records::kErrRows);
inline constexpr RecordDescriptor v_status_descriptor = QAX_RECORD(V_STATUS, records::kStatusRows);

} // namespace qax

#endif // QAXDBG_RECORDS_NOTICES_HPP
