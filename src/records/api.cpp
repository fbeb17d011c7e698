// Exported record printers: thin wrappers over the field tables, in the
// order of the export list.
#include "QaxDbg.h"
#include "layouts.hpp"

// A printer that is its record's field table and nothing more.
#define QAX_TABLE_PRINTER(Type, layout)                                                            \
    QAXDBG_API void QAXDBG_CALL fPrint_##Type(FILE *stream, const Type *record)                    \
    {                                                                                              \
        qax::print_record(stream, record, qax::layout);                                            \
    }

extern "C" {

QAXDBG_API void QAXDBG_CALL fPrint_QAX_V_TDR(FILE *stream, const QAX_V_TDR *record)
{
    qax::print_tdr(stream, record);
}

QAX_TABLE_PRINTER(VTIMER, vtimer_layout)
QAX_TABLE_PRINTER(V_DEBUG, v_debug_layout)
QAX_TABLE_PRINTER(V_DEFRSC, v_defrsc_layout)
QAX_TABLE_PRINTER(V_DEFSC, v_defsc_layout)
QAX_TABLE_PRINTER(V_ERR, v_err_layout)
QAX_TABLE_PRINTER(V_FRAME, v_frame_layout)
QAX_TABLE_PRINTER(V_IOR, v_ior_layout)
QAX_TABLE_PRINTER(V_LOG, v_log_layout)
QAX_TABLE_PRINTER(V_RDRSC, v_rdrsc_layout)

QAXDBG_API void QAXDBG_CALL fPrint_V_READ(FILE *stream, const V_READ *record)
{
    qax::print_read(stream, record);
}

QAX_TABLE_PRINTER(V_SINF, v_sinf_layout)
QAX_TABLE_PRINTER(V_STATUS, v_status_layout)
QAX_TABLE_PRINTER(V_TIME, v_time_layout)
QAX_TABLE_PRINTER(V_VTC, v_vtc_layout)
QAX_TABLE_PRINTER(V_VTCREG, v_vtcreg_layout)
QAX_TABLE_PRINTER(V_VTIME, v_vtime_layout)
QAX_TABLE_PRINTER(V_WRTSC, v_wrtsc_layout)

} // extern "C"
