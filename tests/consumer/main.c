/*
 * Prints one V_FRAME, zeroed except for request_id, to standard output.
 */
#include <QaxDbg.h>

int main(void)
{
    V_FRAME frame = {0};
    frame.request_id = 42;
    fPrint_V_FRAME(stdout, &frame);
    return 0;
}
