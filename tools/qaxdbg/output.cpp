#include "output.hpp"

#include "host.hpp"

#include <cstdio>

namespace qaxdbg {

void buffer_output()
{
    // The runtime sizes a buffer it allocates itself by the file's block size.
    static char buffer[kOutputBufferSize];
    if (!standard_output_is_terminal()) {
        std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    }
}

} // namespace qaxdbg
