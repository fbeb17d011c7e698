/*
 * The output primitives through which every character of the library leaves
 * it: formatted output to a stream, to standard output, and into a bounded
 * character buffer, and text written to a stream as it is. Each is exactly
 * one call of the C runtime's own output, so a line written with one call
 * never tears.
 */
#ifndef QAXDBG_OUTPUT_H
#define QAXDBG_OUTPUT_H

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>

#if defined(__MINGW32__)
/* The formats are checked against msvcrt's printf, which the primitives call
 * on Windows (output.c is built without mingw-w64's own printf family). Not
 * __MINGW_PRINTF_FORMAT: that follows the family each caller would get. */
#define QAX_PRINTF_LIKE(fmt, args) __attribute__((format(ms_printf, fmt, args)))
#elif defined(__GNUC__)
#define QAX_PRINTF_LIKE(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define QAX_PRINTF_LIKE(fmt, args)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Text to stream; the number of characters written, negative on error. */
int qax_fprintf(FILE *stream, const char *format, ...) QAX_PRINTF_LIKE(2, 3);
int qax_vfprintf(FILE *stream, const char *format, va_list args) QAX_PRINTF_LIKE(2, 0);

/* The length characters at text to stream as they are, in one call of the
 * runtime's output: the bytes qax_fprintf(stream, "%s", text) writes for
 * text of that length, without reading a format. */
void qax_write_text(FILE *stream, const char *text, size_t length);

/* Text to the runtime's standard output, looked up at each call. */
int qax_printf(const char *format, ...) QAX_PRINTF_LIKE(1, 2);

/* Text and a terminating zero into buffer, never more than size bytes in
 * all. The number of characters written, the zero not counted; -1 when the
 * text does not fit (the buffer then holds its zero-terminated start) or on
 * an error. */
int qax_snprintf(char *buffer, size_t size, const char *format, ...) QAX_PRINTF_LIKE(3, 4);

/* The runtime's standard output stream, for identity comparisons. */
FILE *qax_stdout(void);

#ifdef __cplusplus
}
#endif

#endif /* QAXDBG_OUTPUT_H */
