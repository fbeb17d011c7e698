// The records of a file printed by the library's exported printers, one
// after the other, to compare qaxdbg print with:
//   print_reference TYPE SIZE FILE
// A short last record is left out; qaxdbg's "# TYPE N at OFFSET" headers are
// its own and not written here.
#include "support/exported_printers.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fputs("usage: print_reference TYPE SIZE FILE\n", stderr);
        return 2;
    }
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY); // the bytes the printers write, as on Linux
#endif
    const std::string_view type = argv[1];
    const qaxtest::ExportedPrinter *printer = nullptr;
    for (const qaxtest::ExportedPrinter &candidate : qaxtest::kExportedPrinters) {
        if (type == candidate.name) {
            printer = &candidate;
        }
    }
    const long size = std::strtol(argv[2], nullptr, 0);
    std::FILE *file = std::fopen(argv[3], "rb");
    if (printer == nullptr || size <= 0 || file == nullptr) {
        std::fputs("print_reference: unknown type, bad size or unreadable file\n", stderr);
        return 2;
    }
    // Eight-byte aligned, as the tool holds its records.
    std::vector<std::uint64_t> record((static_cast<std::size_t>(size) + 7) / 8);
    while (std::fread(record.data(), 1, static_cast<std::size_t>(size), file) ==
           static_cast<std::size_t>(size)) {
        printer->print(stdout, record.data());
    }
    std::fclose(file);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
