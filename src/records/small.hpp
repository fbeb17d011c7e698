// The six small records. One label can stand for fields of different widths
// in different records, so each row keeps its own format: V_RDRSC prints its
// 16-bit size and rsize in the eight-digit layout, V_IOR its signed size with
// an unsigned decimal.
#ifndef QAXDBG_RECORDS_SMALL_HPP
#define QAXDBG_RECORDS_SMALL_HPP

#include "QaxDbg.h"
#include "output/fields.hpp"

namespace qax {
namespace records {

inline constexpr FieldRow kDefrscRows[] = {
    QAX_ROW(V_DEFRSC, bno, "bno             : 0x%08X(%d)\n"),
};

inline constexpr FieldRow kDefscRows[] = {
    QAX_ROW(V_DEFSC, bno, "bno             : 0x%08X(%d)\n"),
    QAX_ROW(V_DEFSC, time, "time            : 0x%08X(%d)\n"),
};

inline constexpr FieldRow kRdrscRows[] = {
    QAX_ROW(V_RDRSC, stn, "stn             : 0x%08X(%d)\n"),
    QAX_ROW(V_RDRSC, bno, "bno             : 0x%08X(%d)\n"),
    QAX_ROW(V_RDRSC, offset, "offset          : 0x%08X(%d)\n"),
    QAX_ROW(V_RDRSC, size, "size            : 0x%08X(%d)\n", Layout::eight_digits),
    QAX_ROW(V_RDRSC, rsize, "rsize           : 0x%08X(%d)\n", Layout::eight_digits),
    QAX_ROW(V_RDRSC, rsec, "rsec            : 0x%08X(%d)\n"),
    QAX_ROW(V_RDRSC, rms, "rms             :     0x%04X(%d)\n"),
    QAX_ROW(V_RDRSC, rsv, "rsv             :     0x%04X(%d)\n"),
};

inline constexpr FieldRow kWrtscRows[] = {
    QAX_ROW(V_WRTSC, bno, "bno             : 0x%08X(%d)\n"),
    QAX_ROW(V_WRTSC, offset, "offset          : 0x%08X(%d)\n"),
    QAX_ROW(V_WRTSC, wsize, "wsize           : 0x%08X(%d)\n"),
    QAX_ROW(V_WRTSC, size, "size            : 0x%08X(%d)\n"),
};

inline constexpr FieldRow kIorRows[] = {
    QAX_ROW(V_IOR, ioaddr, "ioaddr          :     0x%04X(%u)\n"),
    QAX_ROW(V_IOR, size, "size            :     0x%04X(%u)\n"),
};

inline constexpr FieldRow kDebugRows[] = {
    QAX_ROW(V_DEBUG, apcmd, "apcmd           :     0x%04X(%u)\n"),
    QAX_ROW(V_DEBUG, stn, "stn             :     0x%04X(%u)\n"),
};

} // namespace records

inline constexpr RecordDescriptor v_defrsc_descriptor = QAX_RECORD(V_DEFRSC, records::kDefrscRows);
inline constexpr RecordDescriptor v_defsc_descriptor = QAX_RECORD(V_DEFSC, records::kDefscRows);
inline constexpr RecordDescriptor v_rdrsc_descriptor = QAX_RECORD(V_RDRSC, records::kRdrscRows);
inline constexpr RecordDescriptor v_wrtsc_descriptor = QAX_RECORD(V_WRTSC, records::kWrtscRows);
inline constexpr RecordDescriptor v_ior_descriptor = QAX_RECORD(V_IOR, records::kIorRows);
inline constexpr RecordDescriptor v_debug_descriptor = QAX_RECORD(V_DEBUG, records::kDebugRows);

} // namespace qax

#endif // QAXDBG_RECORDS_SMALL_HPP
