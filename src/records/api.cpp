// Exported record printers: thin wrappers over the field tables.
#include "QaxDbg.h"
#include "layouts.hpp"

extern "C" {

QAXDBG_API void QAXDBG_CALL fPrint_V_FRAME(FILE *stream, const V_FRAME *record)
{
    qax::print_record(stream, record, qax::v_frame_layout);
}

} // extern "C"
