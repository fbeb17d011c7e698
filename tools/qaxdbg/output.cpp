#include "output.hpp"

#include <cstdio>
#include <unistd.h>

namespace qaxdbg {

bool output_is_terminal()
{
    static const bool terminal = isatty(fileno(stdout)) != 0;
    return terminal;
}

void buffer_output()
{
    // The runtime sizes a buffer it allocates itself by the file's block size.
    static char buffer[kOutputBufferSize];
    if (!output_is_terminal()) {
        std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    }
}

} // namespace qaxdbg
