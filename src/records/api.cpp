// Exported record printers: thin wrappers over the field tables, in the
// order of the export list.
#include "QaxDbg.h"
#include "layouts.hpp"

extern "C" {

QAXDBG_API void QAXDBG_CALL fPrint_QAX_V_TDR(FILE *stream, const QAX_V_TDR *record)
{
    qax::print_tdr(stream, record);
}

QAXDBG_API void QAXDBG_CALL fPrint_VTIMER(FILE *stream, const VTIMER *record)
{
    qax::print_record(stream, record, qax::vtimer_layout);
}

QAXDBG_API void QAXDBG_CALL fPrint_V_DEBUG(FILE *stream, const V_DEBUG *record)
{
    qax::print_record(stream, record, qax::v_debug_layout);
}

QAXDBG_API void QAXDBG_CALL fPrint_V_DEFRSC(FILE *stream, const V_DEFRSC *record)
{
    qax::print_record(stream, record, qax::v_defrsc_layout);
}

QAXDBG_API void QAXDBG_CALL fPrint_V_DEFSC(FILE *stream, const V_DEFSC *record)
{
    qax::print_record(stream, record, qax::v_defsc_layout);
}

QAXDBG_API void QAXDBG_CALL fPrint_V_ERR(FILE *stream, const V_ERR *record)
{
    qax::print_record(stream, record, qax::v_err_layout);
}

QAXDBG_API void QAXDBG_CALL fPrint_V_FRAME(FILE *stream, const V_FRAME *record)
{
    qax::print_record(stream, record, qax::v_frame_layout);
}

QAXDBG_API void QAXDBG_CALL fPrint_V_IOR(FILE *stream, const V_IOR *record)
{
    qax::print_record(stream, record, qax::v_ior_layout);
}

QAXDBG_API void QAXDBG_CALL fPrint_V_LOG(FILE *stream, const V_LOG *record)
{
    qax::print_record(stream, record, qax::v_log_layout);
}

QAXDBG_API void QAXDBG_CALL fPrint_V_RDRSC(FILE *stream, const V_RDRSC *record)
{
    qax::print_record(stream, record, qax::v_rdrsc_layout);
}

QAXDBG_API void QAXDBG_CALL fPrint_V_READ(FILE *stream, const V_READ *record)
{
    qax::print_read(stream, record);
}

QAXDBG_API void QAXDBG_CALL fPrint_V_SINF(FILE *stream, const V_SINF *record)
{
    qax::print_record(stream, record, qax::v_sinf_layout);
}

QAXDBG_API void QAXDBG_CALL fPrint_V_STATUS(FILE *stream, const V_STATUS *record)
{
    qax::print_record(stream, record, qax::v_status_layout);
}

QAXDBG_API void QAXDBG_CALL fPrint_V_TIME(FILE *stream, const V_TIME *record)
{
    qax::print_record(stream, record, qax::v_time_layout);
}

QAXDBG_API void QAXDBG_CALL fPrint_V_VTC(FILE *stream, const V_VTC *record)
{
    qax::print_record(stream, record, qax::v_vtc_layout);
}

QAXDBG_API void QAXDBG_CALL fPrint_V_VTCREG(FILE *stream, const V_VTCREG *record)
{
    qax::print_record(stream, record, qax::v_vtcreg_layout);
}

QAXDBG_API void QAXDBG_CALL fPrint_V_VTIME(FILE *stream, const V_VTIME *record)
{
    qax::print_record(stream, record, qax::v_vtime_layout);
}

QAXDBG_API void QAXDBG_CALL fPrint_V_WRTSC(FILE *stream, const V_WRTSC *record)
{
    qax::print_record(stream, record, qax::v_wrtsc_layout);
}

} // extern "C"
