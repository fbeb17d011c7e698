// The interface records' descriptors, one per record type, each defined
// beside its field table in the record files of this directory (constexpr,
// so that each is checked when built against the records it holds or
// carries), and the catalog that lists them (for the exported printers, the
// command-line tool, the fuzzers and the benchmarks).
#ifndef QAXDBG_CATALOG_HPP
#define QAXDBG_CATALOG_HPP

#include "envelope.hpp"
#include "frame.hpp"
#include "log.hpp"
#include "network_time.hpp"
#include "notices.hpp"
#include "output/lines.hpp"
#include "sinf.hpp"
#include "small.hpp"
#include "tdr.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace qax {

// Every record type, once: its C type and its descriptor, in the catalog's
// order (that of `qaxdbg types`; where two types read the same text, the
// earlier wins). The catalog and the exported printers (api.cpp) are made
// from it.
#define QAX_RECORD_TYPES(X)                                                                        \
    X(V_FRAME, v_frame_descriptor)                                                                 \
    X(V_ERR, v_err_descriptor)                                                                     \
    X(V_STATUS, v_status_descriptor)                                                               \
    X(V_TIME, v_time_descriptor)                                                                   \
    X(V_VTIME, v_vtime_descriptor)                                                                 \
    X(V_VTC, v_vtc_descriptor)                                                                     \
    X(V_VTCREG, v_vtcreg_descriptor)                                                               \
    X(V_READ, v_read_descriptor)                                                                   \
    X(V_SINF, v_sinf_descriptor)                                                                   \
    X(VTIMER, vtimer_descriptor)                                                                   \
    X(V_LOG, v_log_descriptor)                                                                     \
    X(V_DEFRSC, v_defrsc_descriptor)                                                               \
    X(V_DEFSC, v_defsc_descriptor)                                                                 \
    X(V_RDRSC, v_rdrsc_descriptor)                                                                 \
    X(V_WRTSC, v_wrtsc_descriptor)                                                                 \
    X(V_IOR, v_ior_descriptor)                                                                     \
    X(V_DEBUG, v_debug_descriptor)                                                                 \
    X(QAX_V_TDR, qax_v_tdr_descriptor)

// Every record type, in the catalog's order.
std::span<const RecordDescriptor *const> record_types();

// The type of that name, compared without regard to case; null if none.
const RecordDescriptor *find_record_type(std::string_view name);

} // namespace qax

#endif // QAXDBG_CATALOG_HPP
