/*
 * QaxPlatform.h - the Linux stand-in for the few Windows services QaxDbg uses.
 *
 * Linux has no registry, no GetLocalTime, no _getch and no COM headers. This
 * small library (libQaxPlatform.so) plays that part with the Win32 names,
 * types, values and signatures, so code written against the Windows API ports
 * unchanged. The Windows build of QaxDbg does not use it.
 *
 * Narrow strings are UTF-8. The registry store lives in the memory of the
 * process: it starts empty and is filled through the Reg* functions or by
 * importing a .reg file.
 *
 * Only programs that use the stand-in include this header; QaxDbg.h brings
 * just the types of its own declarations (QaxTypes.h).
 */
#ifndef QAXPLATFORM_H
#define QAXPLATFORM_H

#include "QaxTypes.h"

#include <stddef.h>
#include <stdint.h>

#if defined(QAXPLATFORM_BUILDING) || !defined(_WIN32)
#define QAXPLATFORM_API __attribute__((visibility("default")))
#else
#define QAXPLATFORM_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Further basic types, with the widths of their Win32 namesakes ---- */
typedef int32_t LONG;
typedef int32_t BOOL;
typedef DWORD REGSAM;

typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME;

/* ---- Calendar time ---- */
/* Fills all eight members from the real clock in the local time zone.
 * QaxGetLocalTime is the same function under a name of the stand-in's own,
 * which QaxDbg calls: a program that defines its own GetLocalTime (as
 * porting shims do) gets it for its own calls, never under the library. */
QAXPLATFORM_API void GetLocalTime(SYSTEMTIME *system_time);
QAXPLATFORM_API void QaxGetLocalTime(SYSTEMTIME *system_time);

/* ---- Console ---- */
/* One key press from the controlling terminal (/dev/tty), without echo and
 * without waiting for a line end: the key's first byte (the rest of a
 * multi-byte key, such as an arrow key's escape sequence, is discarded), or
 * -1 at once when there is no controlling terminal, the process is in a
 * background process group, or the read ends or fails. The terminal's
 * settings are restored before it returns. Its interrupt, quit and suspend
 * characters do what the terminal would do, with its settings restored
 * first: SIGINT, SIGQUIT or SIGTSTP to the foreground process group; when the
 * process goes on, the read starts again. No signal handler is installed. */
QAXPLATFORM_API int QaxGetch(void);

/* ---- Registry: roots, rights, types, results (Win32 values) ---- */
/* Root handles are sign-extended 32-bit values, as Win32 code builds them. */
/* The one place that turns a number into a handle, as Win32 does. */
/* NOLINTNEXTLINE(performance-no-int-to-ptr) */
#define QAX_ROOT_KEY(value) ((HKEY)(intptr_t)(int32_t)(value))
#define HKEY_CLASSES_ROOT QAX_ROOT_KEY(0x80000000u)
#define HKEY_CURRENT_USER QAX_ROOT_KEY(0x80000001u)
#define HKEY_LOCAL_MACHINE QAX_ROOT_KEY(0x80000002u)
#define HKEY_USERS QAX_ROOT_KEY(0x80000003u)

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_WOW64_64KEY 0x0100u
#define KEY_WOW64_32KEY 0x0200u
#define READ_CONTROL 0x00020000u
#define DELETE 0x00010000u
#define KEY_READ 0x00020019u
#define KEY_WRITE 0x00020006u
#define KEY_EXECUTE KEY_READ
#define KEY_ALL_ACCESS 0x000F003Fu

#define REG_OPTION_NON_VOLATILE 0x0u
#define REG_OPTION_VOLATILE 0x1u
#define REG_CREATED_NEW_KEY 0x1u
#define REG_OPENED_EXISTING_KEY 0x2u

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_DWORD_LITTLE_ENDIAN 4u
#define REG_DWORD_BIG_ENDIAN 5u
#define REG_LINK 6u
#define REG_MULTI_SZ 7u
#define REG_RESOURCE_LIST 8u
#define REG_FULL_RESOURCE_DESCRIPTOR 9u
#define REG_RESOURCE_REQUIREMENTS_LIST 10u
#define REG_QWORD 11u
#define REG_QWORD_LITTLE_ENDIAN 11u

/* Plain int constants: the type of LONG here, as 0L is LONG on Windows. */
#define ERROR_SUCCESS 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_DATA 13
#define ERROR_OUTOFMEMORY 14
#define ERROR_WRITE_FAULT 29
#define ERROR_READ_FAULT 30
#define ERROR_INVALID_PARAMETER 87
#define ERROR_BAD_PATHNAME 161
#define ERROR_FILE_TOO_LARGE 223
#define ERROR_MORE_DATA 234
#define ERROR_NO_MORE_ITEMS 259
#define ERROR_NOACCESS 998
#define ERROR_BADKEY 1010
#define ERROR_CANTOPEN 1011
#define ERROR_CANTREAD 1012
#define ERROR_CANTWRITE 1013
#define ERROR_KEY_DELETED 1018
#define ERROR_CHILD_MUST_BE_VOLATILE 1021

/* ---- Registry functions (Win32 names and signatures, narrow strings) ---- */
typedef LONG LSTATUS;
typedef HKEY *PHKEY;
/* Accepted for the signature's sake; the store keeps no security. */
typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    void *lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

QAXPLATFORM_API LONG RegOpenKeyExA(HKEY key, const char *sub_key, DWORD options, REGSAM desired,
                                   HKEY *result);
QAXPLATFORM_API LONG RegCreateKeyExA(HKEY key, const char *sub_key, DWORD reserved,
                                     char *class_name, DWORD options, REGSAM desired,
                                     const LPSECURITY_ATTRIBUTES security, HKEY *result,
                                     DWORD *disposition);
QAXPLATFORM_API LONG RegEnumKeyExA(HKEY key, DWORD index, char *name, DWORD *name_chars,
                                   DWORD *reserved, char *class_name, DWORD *class_chars,
                                   FILETIME *last_write_time);
QAXPLATFORM_API LONG RegEnumValueA(HKEY key, DWORD index, char *value_name, DWORD *value_name_chars,
                                   DWORD *reserved, DWORD *type, BYTE *data, DWORD *data_bytes);
QAXPLATFORM_API LONG RegQueryValueExA(HKEY key, const char *value_name, DWORD *reserved,
                                      DWORD *type, BYTE *data, DWORD *data_bytes);
QAXPLATFORM_API LONG RegSetValueExA(HKEY key, const char *value_name, DWORD reserved, DWORD type,
                                    const BYTE *data, DWORD data_bytes);
QAXPLATFORM_API LONG RegDeleteValueA(HKEY key, const char *value_name);
QAXPLATFORM_API LONG RegDeleteKeyA(HKEY key, const char *sub_key);
QAXPLATFORM_API LONG RegCloseKey(HKEY key);

/* The functions QaxDbg calls, under names of the stand-in's own: the same
 * functions as their Win32 namesakes, so that a program that defines its own
 * RegOpenKeyExA and the like (as porting shims do) gets them for its own
 * calls, never under the library. */
QAXPLATFORM_API LONG QaxRegOpenKeyExA(HKEY key, const char *sub_key, DWORD options, REGSAM desired,
                                      HKEY *result);
QAXPLATFORM_API LONG QaxRegEnumKeyExA(HKEY key, DWORD index, char *name, DWORD *name_chars,
                                      DWORD *reserved, char *class_name, DWORD *class_chars,
                                      FILETIME *last_write_time);
QAXPLATFORM_API LONG QaxRegEnumValueA(HKEY key, DWORD index, char *value_name,
                                      DWORD *value_name_chars, DWORD *reserved, DWORD *type,
                                      BYTE *data, DWORD *data_bytes);
QAXPLATFORM_API LONG QaxRegQueryValueExA(HKEY key, const char *value_name, DWORD *reserved,
                                         DWORD *type, BYTE *data, DWORD *data_bytes);
QAXPLATFORM_API LONG QaxRegCloseKey(HKEY key);

/* .reg files: "REGEDIT4" and "Windows Registry Editor Version 5.00" text
 * (UTF-16LE with its byte-order mark, or UTF-8). Import applies the whole
 * file or nothing: on a bad file it returns ERROR_INVALID_DATA and writes
 * "path:line:column: what was expected" to error (error_size bytes at most,
 * zero-terminated; error may be null); a file that cannot be read gives
 * ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED or ERROR_READ_FAULT and
 * "path: reason"; one larger than QAX_REG_FILE_MAX_BYTES gives
 * ERROR_FILE_TOO_LARGE (so an endless input such as a device ends too). */
#define QAX_REG_FILE_MAX_BYTES 0x10000000u /* 256 MiB */
QAXPLATFORM_API LONG QaxRegImportFile(const char *path, char *error, size_t error_size);
/* Writes the key key_path under key, with all it holds, as version 5.00 text
 * in UTF-16LE, which QaxRegImportFile reads back to the same keys and
 * values. ERROR_INVALID_DATA when a name holds a line break (no .reg line
 * can carry it); ERROR_WRITE_FAULT when the file cannot be written whole. */
QAXPLATFORM_API LONG QaxRegExportFile(HKEY key, const char *key_path, const char *path);

#ifdef __cplusplus
}
#endif

#endif /* QAXPLATFORM_H */
