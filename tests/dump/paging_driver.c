/*
 * One fDumpData call for the paging checks on a pseudo-terminal:
 *
 *   dump_paging_driver LINES PAGING [FILE]
 *
 * dumps LINES full lines of the bytes 0x00, 0x01, ... (wrapping at 0xFF)
 * at display address 0 with the given paging argument, to standard output
 * or, with FILE, to a stream opened on that path.
 */
#include "QaxDbg.h"

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 4) {
        fprintf(stderr, "usage: %s LINES PAGING [FILE]\n", argv[0]);
        return 2;
    }
    const long lines = strtol(argv[1], NULL, 10);
    const int paging = atoi(argv[2]);
    if (lines < 0 || lines > 1000000) {
        fprintf(stderr, "%s: LINES out of range\n", argv[0]);
        return 2;
    }
    const size_t length = (size_t)lines * 16;
    unsigned char *data = malloc(length + 1);
    if (data == NULL) {
        return 3;
    }
    for (size_t i = 0; i < length; ++i) {
        data[i] = (unsigned char)i;
    }
    FILE *out = stdout;
    if (argc == 4) {
        out = fopen(argv[3], "wb");
        if (out == NULL) {
            perror(argv[3]);
            free(data);
            return 3;
        }
    }
    fDumpData(out, data, 0, (int32_t)length, paging);
    if (out != stdout) {
        fclose(out);
    }
    free(data);
    return 0;
}
