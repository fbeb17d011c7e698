// The station information block and its timer pairs. Arrays print one
// indexed line per element; each of the 64 embedded timers prints a header
// line and then its own two rows.
#ifndef QAXDBG_RECORDS_SINF_HPP
#define QAXDBG_RECORDS_SINF_HPP

#include "QaxDbg.h"
#include "output/fields.hpp"

namespace qax {
namespace records {

inline constexpr FieldRow kVtimerRows[] = {
    QAX_ROW(VTIMER, t_ack, "t_ack           :     0x%04X(%d)\n"),
    QAX_ROW(VTIMER, t_rsp, "t_rsp           :     0x%04X(%d)\n"),
};

} // namespace records

inline constexpr RecordDescriptor vtimer_descriptor = QAX_RECORD(VTIMER, records::kVtimerRows);

namespace records {

// The scalar t_sts and the array t_sts_array both print under the label
// t_sts, the array with its index.
inline constexpr FieldRow kSinfRows[] = {
    QAX_ROW(V_SINF, flag, "flag            : 0x%08X(%u)\n"),
    QAX_ROW(V_SINF, v_mode, "v_mode          :     0x%04X(%d)\n"),
    QAX_ROW(V_SINF, t_helthy, "t_helthy        :     0x%04X(%d)\n"),
    QAX_ROW(V_SINF, r_send, "r_send          :     0x%04X(%d)\n"),
    QAX_ROW(V_SINF, r_busy, "r_busy          :     0x%04X(%d)\n"),
    QAX_ROW(V_SINF, d_token, "d_token         :     0x%04X(%d)\n"),
    QAX_ROW(V_SINF, th_tkn, "th_tkn          :     0x%04X(%d)\n"),
    QAX_ROW(V_SINF, tw_tknb, "tw_tknb         :     0x%04X(%d)\n"),
    QAX_ROW(V_SINF, tw_tkn, "tw_tkn          :     0x%04X(%d)\n"),
    QAX_ROW(V_SINF, t_resp, "t_resp          :     0x%04X(%d)\n"),
    QAX_ROW(V_SINF, t_madr, "t_madr          :     0x%04X(%d)\n"),
    QAX_ROW(V_SINF, t_rcv, "t_rcv           :     0x%04X(%d)\n"),
    QAX_ROW(V_SINF, t_sts, "t_sts           :     0x%04X(%d)\n"),
    QAX_ARRAY_ROW(V_SINF, t_sts_array, "t_sts[%d]        :     0x%04X(%d)\n"),
    QAX_ARRAY_ROW(V_SINF, r_scan0, "r_scan0[%d]      : 0x%08X(%u)\n"),
    QAX_ARRAY_ROW(V_SINF, r_scan1, "r_scan1[%d]      : 0x%08X(%u)\n"),
    QAX_ARRAY_ROW(V_SINF, r_scanbuf0, "r_scanbuf0[%02d]  :     0x%04X(%d)\n"),
    QAX_ARRAY_ROW(V_SINF, r_scanbuf1, "r_scanbuf1[%02d]  :     0x%04X(%d)\n"),
    QAX_ARRAY_ROW(V_SINF, r_domain, "r_domain[%02d]    : 0x%08X(%u)\n"),
    QAX_ROW(V_SINF, rsv1, "rsv1            : 0x%08X(%d)\n"),
    QAX_ROW(V_SINF, n_point, "n_point         :     0x%04X(%d)\n"),
    QAX_ROW(V_SINF, t_myrsp, "t_myrsp         :     0x%04X(%d)\n"),
    QAX_RECORDS_ROW(V_SINF, vtimer, "vtimer[%02d]-------------------------\n", vtimer_descriptor),
    QAX_ARRAY_ROW(V_SINF, n_sndbuf, "n_sndbuf[%d]     :     0x%04X(%d)\n"),
    QAX_ARRAY_ROW(V_SINF, s_sndbuf, "s_sndbuf[%d]     :     0x%04X(%d)\n"),
    QAX_ROW(V_SINF, n_rcvbuf, "n_rcvbuf        :     0x%04X(%d)\n"),
    QAX_ROW(V_SINF, s_rcvbuf, "s_rcvbuf        :     0x%04X(%d)\n"),
    QAX_ROW(V_SINF, t_inval, "t_inval         :     0x%04X(%d)\n"),
    QAX_ROW(V_SINF, sif_flag, "sif_flag        :     0x%04X(%u)\n"),
};

} // namespace records

inline constexpr RecordDescriptor v_sinf_descriptor = QAX_RECORD(V_SINF, records::kSinfRows);

} // namespace qax

#endif // QAXDBG_RECORDS_SINF_HPP
