// Exported hex dump: a thin wrapper over the paging loop.
#include "QaxDbg.h"
#include "dump.hpp"

extern "C" {

QAXDBG_API void QAXDBG_CALL fDumpData(FILE *stream, const void *bytes, uint32_t display_address,
                                      int32_t length, int32_t paging)
{
    if (length <= 0) {
        return;
    }
    // Whether the reader quit at a prompt is nobody's business here.
    (void)qax::dump_lines(stream, static_cast<const unsigned char *>(bytes),
                          static_cast<std::uint64_t>(length), display_address, 0, paging != 0);
}

} // extern "C"
