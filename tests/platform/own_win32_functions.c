/* A program that defines its own GetLocalTime and registry functions, as
 * porting shims do: the library still reaches the stand-in's (under the
 * stand-in's own names), while the program's own calls reach its own.
 * Prints each check that fails; exit status 0 when none does. */
#define _POSIX_C_SOURCE 200809L /* dup, dup2, fileno */
#include <QaxDbg.h>
#include <QaxPlatform.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* The functions defined here under Win32 names count their calls in own_calls and return answers
   that the filled store and the real clock would not give. main fills the store, runs the
   library's key, value and time functions against it, and requires own_calls to be still zero.
   Only then does it call two of its own functions directly and expect a count of two. Failed
   checks add up in failures, which decides the exit status. */
static int own_calls; /* calls that reached the functions below */

/* Gives a fixed date, Friday 1 January 1999 at midnight, so a time that came from here cannot be
   mistaken for the current one. */
void GetLocalTime(SYSTEMTIME *system_time)
{
    ++own_calls;
    memset(system_time, 0, sizeof *system_time);
    system_time->wYear = 1999;
    system_time->wMonth = 1;
    system_time->wDay = 1;
    system_time->wDayOfWeek = 5;
}

/* Claims that the key does not exist and leaves result unset, although main creates that key; a
   walk that opened its key here would find nothing. */
LONG RegOpenKeyExA(HKEY key, const char *sub_key, DWORD options, REGSAM desired, HKEY *result)
{
    (void)key, (void)sub_key, (void)options, (void)desired, (void)result;
    ++own_calls;
    return ERROR_FILE_NOT_FOUND;
}

/* Ends the enumeration at index 0, as for a key without subkeys, so on_key would not see "Sub". */
LONG RegEnumKeyExA(HKEY key, DWORD index, char *name, DWORD *name_chars, DWORD *reserved,
                   char *class_name, DWORD *class_chars, FILETIME *last_write_time)
{
    (void)key, (void)index, (void)name, (void)name_chars, (void)reserved, (void)class_name,
        (void)class_chars, (void)last_write_time;
    ++own_calls;
    return ERROR_NO_MORE_ITEMS;
}

/* Makes a key look as if it held no values, in the same way as RegEnumKeyExA does for subkeys. */
LONG RegEnumValueA(HKEY key, DWORD index, char *value_name, DWORD *value_name_chars,
                   DWORD *reserved, DWORD *type, BYTE *data, DWORD *data_bytes)
{
    (void)key, (void)index, (void)value_name, (void)value_name_chars, (void)reserved, (void)type,
        (void)data, (void)data_bytes;
    ++own_calls;
    return ERROR_NO_MORE_ITEMS;
}

/* Reports the value as missing and leaves type, data and length untouched. */
LONG RegQueryValueExA(HKEY key, const char *value_name, DWORD *reserved, DWORD *type, BYTE *data,
                      DWORD *data_bytes)
{
    (void)key, (void)value_name, (void)reserved, (void)type, (void)data, (void)data_bytes;
    ++own_calls;
    return ERROR_FILE_NOT_FOUND;
}

/* Reports success but closes nothing, so a handle from the store must not be released through it. */
LONG RegCloseKey(HKEY key)
{
    (void)key;
    ++own_calls;
    return ERROR_SUCCESS;
}

static int failures;

/* Carries on after a failure, so one run reports each check that fails. */
static void check(int ok, const char *what)
{
    if (!ok) {
        ++failures;
        printf("FAIL: %s\n", what);
    }
}

/* What a call wrote to a temporary stream, zero-terminated. */
static void written(FILE *stream, char *text, size_t room)
{
    /* The position counts as the text's length, so the stream must stand at the end of what was
       written. The rewind at the end lets the next text overwrite from the start, but the file is
       not cut: a shorter text would read back with the old tail and fail the check, as would one
       of room bytes or more. */
    const long length = ftell(stream);
    rewind(stream);
    const size_t got = fread(text, 1, room - 1, stream);
    text[got] = '\0';
    check(length >= 0 && (size_t)length == got, "a stream's bytes read back");
    rewind(stream);
}

/* The number put in result_slot is what main expects back from ForEachKey: 11 for "Sub", -1 for
   another name. */
static int32_t QAXDBG_CALL on_key(HKEY walked_key, const char *entry_name, int32_t *result_slot)
{
    (void)walked_key;
    *result_slot = strcmp(entry_name, "Sub") == 0 ? 11 : -1;
    return 1;
}

/* Uses 22, unlike on_key's 11, so the two walks cannot be confused. The strcmp on the data relies
   on the zero stored with the string. */
static int32_t QAXDBG_CALL on_value(HKEY walked_key, const char *key_path, const char *entry_name,
                                    BYTE *value_data, int32_t *result_slot)
{
    (void)walked_key, (void)key_path;
    *result_slot =
        strcmp(entry_name, "State") == 0 && strcmp((char *)value_data, "stand-in") == 0 ? 22 : -1;
    return 1;
}

int main(void)
{
    /* sizeof state is 9, the eight characters and the zero, and that is the length stored and
       later expected from GetValueData. */
    static const char state[] = "stand-in";
    HKEY key = NULL;
    HKEY sub = NULL;
    /* The store filled through functions the program leaves alone. */
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Own", 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key,
                        NULL) != ERROR_SUCCESS ||
        RegCreateKeyExA(key, "Sub", 0, NULL, 0, KEY_ALL_ACCESS, NULL, &sub, NULL) !=
            ERROR_SUCCESS ||
        RegSetValueExA(key, "State", 0, REG_SZ, (const BYTE *)state, sizeof state) !=
            ERROR_SUCCESS) {
        printf("FAIL: the store cannot be filled\n");
        return 1;
    }

    check(ForEachKey(HKEY_CURRENT_USER, "Software\\Own", on_key) == 11, "ForEachKey: the subkey");
    check(ForEachValue(HKEY_CURRENT_USER, "Software\\Own", on_value) == 22,
          "ForEachValue: the value");
    DWORD type = 0;
    DWORD length = 0;
    static BYTE data[4096];
    check(GetValueData(HKEY_CURRENT_USER, "Software\\Own", "State", &type, data, &length) == 1 &&
              type == REG_SZ && length == sizeof state && memcmp(data, state, sizeof state) == 0,
          "GetValueData: the value");

    /* PrintValue writes to standard output: caught in a temporary file. */
    FILE *stream = tmpfile();
    char text[256];
    /* Empties stdout's buffer before descriptor 1 is redirected; otherwise an earlier FAIL line
       could end up in the temporary file. */
    fflush(stdout);
    const int saved = dup(1);
    dup2(fileno(stream), 1);
    const int printed = PrintValue(HKEY_CURRENT_USER, "Software\\Own", "State");
    /* Has to come before descriptor 1 is restored, or PrintValue's buffered text would go to the
       real output and the file would stay empty. */
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    /* The bytes arrived through descriptor 1, not through this stream, so it is moved to the end
       for the position to give their length. */
    fseek(stream, 0, SEEK_END);
    written(stream, text, sizeof text);
    check(printed == 1 && strcmp(text, "\tState = \"stand-in\"\n") == 0, "PrintValue: the value");

    /* The stand-in's clock, read before and after: the library's time is one of them. */
    SYSTEMTIME before;
    SYSTEMTIME after;
    char expected_before[64];
    char expected_after[64];
    QaxGetLocalTime(&before);
    PrintLocalSystemTime(stream);
    written(stream, text, sizeof text);
    QaxGetLocalTime(&after);
    FILE *reference = tmpfile();
    PrintSystemTime(reference, &before);
    written(reference, expected_before, sizeof expected_before);
    PrintSystemTime(reference, &after);
    written(reference, expected_after, sizeof expected_after);
    check(strcmp(text, expected_before) == 0 || strcmp(text, expected_after) == 0,
          "PrintLocalSystemTime: the stand-in's clock");

    /* Must stay ahead of the direct calls below, which raise the counter themselves. */
    check(own_calls == 0, "the library called none of the program's functions");
    /* The program's own calls do reach its own functions. */
    SYSTEMTIME own;
    GetLocalTime(&own);
    HKEY unused = NULL;
    /* The && order matters: RegOpenKeyExA runs before own_calls is compared, which makes the count
       2 together with GetLocalTime. */
    check(own.wYear == 1999 &&
              RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Own", 0, KEY_READ, &unused) ==
                  ERROR_FILE_NOT_FOUND &&
              own_calls == 2,
          "the program's own calls reach its own functions");

    QaxRegCloseKey(sub);
    QaxRegCloseKey(key);
    fclose(reference);
    fclose(stream);
    if (failures == 0) {
        printf("ok\n");
    }
    return failures == 0 ? 0 : 1;
}
