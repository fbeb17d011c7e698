#include "wine.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

namespace qaxtest {

bool running_under_wine()
{
#ifdef _WIN32
    // Wine's ntdll exports its version; Windows' has no such function.
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

} // namespace qaxtest
