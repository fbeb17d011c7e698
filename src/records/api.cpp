// Exported record printers: thin wrappers over the field tables, in the
// order of the export list.
#include "QaxDbg.h"
#include "catalog.hpp"
#include "envelope.hpp"

// A printer that is its record's field table and nothing more.
#define QAX_TABLE_PRINTER(Type, descriptor)                                                        \
    QAXDBG_API void QAXDBG_CALL fPrint_##Type(FILE *stream, const Type *record)                    \
    {                                                                                              \
        qax::print_record(stream, record, qax::descriptor);                                        \
    }

extern "C" {

QAXDBG_API void QAXDBG_CALL fPrint_QAX_V_TDR(FILE *stream, const QAX_V_TDR *record)
{
    qax::print_tdr(stream, record);
}

QAX_TABLE_PRINTER(VTIMER, vtimer_descriptor)
QAX_TABLE_PRINTER(V_DEBUG, v_debug_descriptor)
QAX_TABLE_PRINTER(V_DEFRSC, v_defrsc_descriptor)
QAX_TABLE_PRINTER(V_DEFSC, v_defsc_descriptor)
QAX_TABLE_PRINTER(V_ERR, v_err_descriptor)
QAX_TABLE_PRINTER(V_FRAME, v_frame_descriptor)
QAX_TABLE_PRINTER(V_IOR, v_ior_descriptor)
QAX_TABLE_PRINTER(V_LOG, v_log_descriptor)
QAX_TABLE_PRINTER(V_RDRSC, v_rdrsc_descriptor)

QAXDBG_API void QAXDBG_CALL fPrint_V_READ(FILE *stream, const V_READ *record)
{
    qax::print_read(stream, record);
}

QAX_TABLE_PRINTER(V_SINF, v_sinf_descriptor)
QAX_TABLE_PRINTER(V_STATUS, v_status_descriptor)
QAX_TABLE_PRINTER(V_TIME, v_time_descriptor)
QAX_TABLE_PRINTER(V_VTC, v_vtc_descriptor)
QAX_TABLE_PRINTER(V_VTCREG, v_vtcreg_descriptor)
QAX_TABLE_PRINTER(V_VTIME, v_vtime_descriptor)
QAX_TABLE_PRINTER(V_WRTSC, v_wrtsc_descriptor)

} // extern "C"
