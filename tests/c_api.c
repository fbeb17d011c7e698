/* The public header compiled as C11, calling an export. */
#include "QaxDbg.h"

int c_api_print_frame(FILE *stream);

int c_api_print_frame(FILE *stream)
{
    V_FRAME frame = {0};
    frame.request_id = -1;
    frame.dest_stn = 0x0102;
    fPrint_V_FRAME(stream, &frame);
    return (int)sizeof(V_FRAME);
}
