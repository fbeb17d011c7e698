/*
 * Output primitives. Kept in C so that the Windows build can compile it
 * without mingw-w64's own printf family: every write is one call of the
 * platform runtime's output, the same runtime the caller's FILE belongs to.
 */
#include "output.h"

int qax_vfprintf(FILE *stream, const char *format, va_list args)
{
    return vfprintf(stream, format, args);
}

int qax_fprintf(FILE *stream, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int written = vfprintf(stream, format, args);
    va_end(args);
    return written;
}

void qax_write_text(FILE *stream, const char *text, size_t length)
{
#if defined(_WIN32)
    /* msvcrt writes an unbuffered stream (the console) byte by byte from
     * fwrite, but a formatted write's text in one piece. */
    qax_fprintf(stream, "%.*s", (int)length, text);
#else
    fwrite(text, 1, length, stream);
#endif
}

int qax_printf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int written = vfprintf(stdout, format, args);
    va_end(args);
    return written;
}

int qax_snprintf(char *buffer, size_t size, const char *format, ...)
{
    if (buffer == NULL || size == 0) {
        return -1;
    }
    va_list args;
    va_start(args, format);
    int written = vsnprintf(buffer, size, format, args);
    va_end(args);
    if (written < 0 || (size_t)written >= size) {
        /* Some runtimes leave a truncated buffer unterminated. */
        buffer[size - 1] = '\0';
        return -1;
    }
    return written;
}

FILE *qax_stdout(void)
{
    return stdout;
}
