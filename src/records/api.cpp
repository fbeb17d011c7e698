// Exported record printers: one per record type of the catalog's list, each
// writing its record's lines.
#include "QaxDbg.h"
#include "catalog.hpp"

#define QAX_EXPORTED_PRINTER(Type, descriptor)                                                     \
    QAXDBG_API void QAXDBG_CALL fPrint_##Type(FILE *stream, const Type *record)                    \
    {                                                                                              \
        qax::print_record(stream, record, qax::descriptor);                                        \
    }

extern "C" {
QAX_RECORD_TYPES(QAX_EXPORTED_PRINTER)
} // extern "C"
