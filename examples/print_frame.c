/* Prints one sample frame header to standard output with fPrint_V_FRAME. */
#include "QaxDbg.h"

#include <stdio.h>

int main(void)
{
    V_FRAME frame = {0};
    frame.request_id = 42;
    frame.hoc_hec = 0x1234;
    frame.a_timer = 500;
    frame.dest_stn = 0x0102; /* station 2 on bus 1 */
    frame.src_stn = 0x0305;
    frame.length = 64;
    frame.control_flag = 0x8000;
    frame.header_check_sum = 0xBEEF;
    frame.data_check_sum = 0xFFFF;
    frame.frame_type = 0x11;
    frame.status = 0x80;
    frame.echo = 7;
    frame.ap_command = 0x0A01;
    frame.data_word_length = 16;
    fPrint_V_FRAME(stdout, &frame);
    return 0;
}
