/* A program that writes a log on Windows while qaxdbg follows it, for the
 * cli tests of --follow under Wine:
 *
 *     follow_writer LOG ERRORS QAXDBG.EXE ARGS...
 *
 * starts QAXDBG.EXE ARGS... (its standard output this program's, its
 * standard error the file ERRORS, its standard input NUL), so that both run
 * in one Wine prefix and see each other's open files. Then it takes commands
 * on standard input, a line each, and answers each on standard error:
 *
 *     append HEX   appends the bytes HEX to LOG (made if missing), as a
 *                  logging program does: opened, written, closed
 *     rotate       MoveFileW(LOG, LOG.1), rotation by renaming
 *     truncate     CopyFileW(LOG, LOG.1), then LOG truncated to nothing
 *                  (copy-truncate rotation)
 *     delete       DeleteFileW(LOG)
 *     end          ends the tool, saying whether it was still running
 *
 * The answer is "ok" or "failed: error N" (GetLastError). Exit status 0, or
 * 2 for bad usage or when the tool could not be started. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

static wchar_t *wide(const char *text)
{
    static wchar_t names[2][MAX_PATH];
    static int next;
    wchar_t *name = names[next++ % 2];
    if (MultiByteToWideChar(CP_UTF8, 0, text, -1, name, MAX_PATH) == 0) {
        name[0] = L'\0';
    }
    return name;
}

static void answer(BOOL done)
{
    if (done) {
        fputs("ok\n", stderr);
    } else {
        fprintf(stderr, "failed: error %lu\n", (unsigned long)GetLastError());
    }
    fflush(stderr);
}

static int hex_digit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

static BOOL append(const char *log, const char *hex)
{
    static unsigned char bytes[32768];
    DWORD size = 0;
    DWORD written = 0;
    BOOL done;
    HANDLE file;
    while (hex_digit(hex[0]) >= 0 && hex_digit(hex[1]) >= 0 && size < sizeof bytes) {
        bytes[size++] = (unsigned char)(hex_digit(hex[0]) * 16 + hex_digit(hex[1]));
        hex += 2;
    }
    file = CreateFileW(wide(log), FILE_APPEND_DATA, FILE_SHARE_READ, NULL, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    done = WriteFile(file, bytes, size, &written, NULL) && written == size;
    CloseHandle(file);
    return done;
}

static BOOL truncate_log(const char *log, const char *rotated)
{
    HANDLE file;
    if (!CopyFileW(wide(log), wide(rotated), FALSE)) {
        return FALSE;
    }
    file = CreateFileW(wide(log), GENERIC_WRITE, FILE_SHARE_READ, NULL, TRUNCATE_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    CloseHandle(file);
    return TRUE;
}

static HANDLE inheritable(HANDLE handle)
{
    HANDLE copy = INVALID_HANDLE_VALUE;
    DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                    DUPLICATE_SAME_ACCESS);
    return copy;
}

int main(int argc, char **argv)
{
    static char command_line[32768];
    static char line[70000];
    char rotated[MAX_PATH];
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
    STARTUPINFOA startup;
    PROCESS_INFORMATION tool;
    size_t used = 0;
    int i;

    if (argc < 4 || strlen(argv[1]) + 3 > sizeof rotated) {
        fputs("usage: follow_writer LOG ERRORS QAXDBG.EXE ARGS...\n", stderr);
        return 2;
    }
    snprintf(rotated, sizeof rotated, "%s.1", argv[1]);
    for (i = 3; i < argc; ++i) {
        const size_t size = strlen(argv[i]);
        if (used + size + 4 > sizeof command_line) {
            fputs("follow_writer: command line too long\n", stderr);
            return 2;
        }
        used += (size_t)snprintf(command_line + used, sizeof command_line - used, "%s\"%s\"",
                                 i > 3 ? " " : "", argv[i]);
    }

    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inherit, OPEN_EXISTING, 0, NULL);
    startup.hStdOutput = inheritable(GetStdHandle(STD_OUTPUT_HANDLE));
    startup.hStdError = CreateFileW(wide(argv[2]), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (!CreateProcessA(NULL, command_line, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &tool)) {
        fprintf(stderr, "follow_writer: %s: error %lu\n", argv[3], (unsigned long)GetLastError());
        return 2;
    }
    CloseHandle(startup.hStdInput);
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);

    while (fgets(line, sizeof line, stdin) != NULL) {
        line[strcspn(line, "\r\n")] = '\0';
        if (strncmp(line, "append ", 7) == 0) {
            answer(append(argv[1], line + 7));
        } else if (strcmp(line, "rotate") == 0) {
            answer(MoveFileW(wide(argv[1]), wide(rotated)));
        } else if (strcmp(line, "truncate") == 0) {
            answer(truncate_log(argv[1], rotated));
        } else if (strcmp(line, "delete") == 0) {
            answer(DeleteFileW(wide(argv[1])));
        } else if (strcmp(line, "end") == 0) {
            break;
        } else {
            fprintf(stderr, "unknown command: %s\n", line);
            fflush(stderr);
        }
    }
    if (WaitForSingleObject(tool.hProcess, 0) == WAIT_TIMEOUT) {
        fputs("the tool was still running\n", stderr);
        TerminateProcess(tool.hProcess, 0);
    } else {
        DWORD code = 0;
        GetExitCodeProcess(tool.hProcess, &code);
        fprintf(stderr, "the tool had exited with status %lu\n", (unsigned long)code);
    }
    fflush(stderr);
    WaitForSingleObject(tool.hProcess, INFINITE);
    CloseHandle(tool.hThread);
    CloseHandle(tool.hProcess);
    return 0;
}
