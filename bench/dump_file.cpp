// Dumps a whole file through the library's fDumpData to standard output:
//
//   dump_file FILE        (FILE "-" is standard input)
//
// The file is read in chunks of 1 MiB, each dumped by one fDumpData call at
// the chunk's offset as display address, which gives the output of one dump
// of the whole file (paging is off). compare_dumps.sh times it against other
// dump programs.
#include "QaxDbg.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const bool from_stdin = std::strcmp(argv[1], "-") == 0;
    std::FILE *in = from_stdin ? stdin : std::fopen(argv[1], "rb");
    if (in == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    // A multiple of 16, so that only the last chunk can end in a short line.
    std::vector<unsigned char> chunk(std::size_t{1} << 20);
    std::uint32_t address = 0;
    std::size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), in)) > 0) {
        fDumpData(stdout, chunk.data(), address, static_cast<int32_t>(got), 0);
        address += static_cast<std::uint32_t>(got);
    }
    const bool failed = std::ferror(in) != 0;
    if (!from_stdin) {
        std::fclose(in);
    }
    if (std::fflush(stdout) != 0 || failed) {
        std::perror(failed ? argv[1] : "standard output");
        return 1;
    }
    return 0;
}
