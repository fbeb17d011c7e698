// Exported authentication-information printer: a thin wrapper over
// coauthinfo.cpp.
#include "QaxDbg.h"
#include "coauthinfo.hpp"

extern "C" {

QAXDBG_API void QAXDBG_CALL fPrint_COAUTHINFO(FILE *stream, const COAUTHINFO *record)
{
    qax::print_coauthinfo(stream, record);
}

} // extern "C"
