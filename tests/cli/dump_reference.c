/* One fDumpData call over a range of a file, to compare qaxdbg dump with:
 *   dump_reference FILE SKIP LENGTH ADDRESS [page]
 * "page" asks for paging (on standard output, as qaxdbg does on a terminal).
 * SKIP may lie past 4 GiB: the seek is 64-bit on both systems. */
#ifndef _WIN32
#define _POSIX_C_SOURCE 200809L /* fseeko */
#endif
#include "QaxDbg.h"

#include <stdio.h>
#include <stdlib.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define seek_to(file, offset) _fseeki64(file, offset, SEEK_SET)
#else
#define seek_to(file, offset) fseeko(file, (off_t)(offset), SEEK_SET)
#endif

int main(int argc, char **argv)
{
    if (argc < 5) {
        fputs("usage: dump_reference FILE SKIP LENGTH ADDRESS [page]\n", stderr);
        return 2;
    }
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY); /* the bytes fDumpData writes, as on Linux */
#endif
    FILE *file = fopen(argv[1], "rb");
    if (file == NULL) {
        perror(argv[1]);
        return 1;
    }
    const long long skip = strtoll(argv[2], NULL, 0);
    const long length = strtol(argv[3], NULL, 0);
    const unsigned long address = strtoul(argv[4], NULL, 0);
    unsigned char *bytes = malloc((size_t)length + 1);
    if (bytes == NULL || seek_to(file, skip) != 0 ||
        fread(bytes, 1, (size_t)length, file) != (size_t)length) {
        fputs("dump_reference: cannot read the range\n", stderr);
        free(bytes);
        fclose(file);
        return 1;
    }
    fclose(file);
    fDumpData(stdout, bytes, (uint32_t)address, (int32_t)length, argc > 5);
    free(bytes);
    return fflush(stdout) == 0 ? 0 : 1;
}
