// The log block: 47 unsigned 32-bit counters, one line each.
#ifndef QAXDBG_RECORDS_LOG_HPP
#define QAXDBG_RECORDS_LOG_HPP

#include "QaxDbg.h"
#include "output/fields.hpp"

namespace qax {
namespace records {

// Each row pairs a member with a hand-written label, padded to 16 characters so that the colons
// line up; a value of 26 in sacked prints as 0x0000001A(26) after its label. The decimal
// conversion is %u, unlike the frame header's %d, so a counter at 0xFFFFFFFF shows 4294967295 and
// not -1. Label and member are separate arguments, so a rename has to change both. Take care with
// near-identical names such as rover and rovr, or sacked, rsacked and racked: they are different
// counters with lines of their own.
inline constexpr FieldRow kLogRows[] = {
    QAX_ROW(V_LOG, sacked, "sacked          : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, racked, "racked          : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, sackls, "sackls          : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, rackls, "rackls          : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, sbc, "sbc             : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, rbc, "rbc             : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, sscan, "sscan           : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, rscan, "rscan           : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, stime, "stime           : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, rtime, "rtime           : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, shealthy, "shealthy        : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, rhealthy, "rhealthy        : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, rtkn, "rtkn            : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, rhap, "rhap            : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, rsacked, "rsacked         : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, rracked, "rracked         : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, rntkn, "rntkn           : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, rdtkn, "rdtkn           : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, sbusy, "sbusy           : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, rbusy, "rbusy           : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, sbfail, "sbfail          : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, rbfail, "rbfail          : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, tovr, "tovr            : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, scol, "scol            : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, snocr, "snocr           : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, scroff, "scroff          : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, sleng, "sleng           : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, sunder, "sunder          : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, rsum, "rsum            : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, rform, "rform           : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, rcrc, "rcrc            : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, rleng, "rleng           : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, rover, "rover           : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, breqout, "breqout         : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, berrout, "berrout         : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, parity, "parity          : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, markerr, "markerr         : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, sparity, "sparity         : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, dparity, "dparity         : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, aluerr, "aluerr          : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, dmaout, "dmaout          : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, dmaretry, "dmaretry        : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, swtout, "swtout          : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, chksum, "chksum          : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, rovr, "rovr            : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, comerr, "comerr          : 0x%08X(%u)\n"),
    QAX_ROW(V_LOG, stschg, "stschg          : 0x%08X(%u)\n"),
};

} // namespace records

// No layout is passed, unlike the envelope's descriptor, because this record has only field rows:
// no caption and no carried record. The catalog's list refers to this object by name, and both the
// table of types and the exported printer are generated from that entry, so the name must change
// in both places together.
inline constexpr RecordDescriptor v_log_descriptor = QAX_RECORD(V_LOG, records::kLogRows);

} // namespace qax

#endif // QAXDBG_RECORDS_LOG_HPP
