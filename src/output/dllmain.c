/*
 * The DLL's entry routine. The library keeps no state and needs no set-up or
 * tear-down of its own, so every notification (process and thread, attach and
 * detach) succeeds and does nothing.
 */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}
