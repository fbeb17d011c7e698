// The console key read behind the dump's prompt. This is the one place that
// differs between Windows (the runtime's _getch) and the Linux stand-in layer
// (QaxGetch, which reads the controlling terminal).
#include "dump.hpp"

#ifdef _WIN32
#include <conio.h>
#else
#include "QaxPlatform.h"
#endif

namespace qax {

int read_console_key()
{
#ifdef _WIN32
    const int key = _getch();
    // An arrow or function key arrives as two codes, 0x00 or 0xE0 first. The
    // second one, already waiting, belongs to the same key press: take it
    // too, so that one key press answers one prompt.
    if ((key == 0x00 || key == 0xE0) && _kbhit() != 0) {
        (void)_getch();
    }
    return key;
#else
    return QaxGetch();
#endif
}

} // namespace qax
