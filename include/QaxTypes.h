/*
 * QaxTypes.h - the Win32 types that QaxDbg.h's declarations use, for Linux.
 *
 * On Windows QaxDbg.h takes them from <windows.h>; on Linux this header gives
 * them with the same names, widths and layouts, and nothing else: no macros,
 * no functions. The stand-in's own API (registry, local time, console key,
 * .reg files) is QaxPlatform.h.
 */
#ifndef QAXTYPES_H
#define QAXTYPES_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Basic types, with the widths of their Win32 namesakes ---- */
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef char16_t WCHAR;
typedef struct QaxRegistryKey *HKEY;

/* ---- Calendar time ---- */
typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek; /* 0 = Sunday */
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME;

/* ---- COM authentication information (natural layout of the build) ---- */
typedef struct _COAUTHIDENTITY COAUTHIDENTITY; /* never read: opaque here */

typedef struct _COAUTHINFO {
    DWORD dwAuthnSvc;
    DWORD dwAuthzSvc;
    WCHAR *pwszServerPrincName;
    DWORD dwAuthnLevel;
    DWORD dwImpersonationLevel;
    COAUTHIDENTITY *pAuthIdentityData;
    DWORD dwCapabilities;
} COAUTHINFO;

#ifdef __cplusplus
}
#endif

#endif /* QAXTYPES_H */
