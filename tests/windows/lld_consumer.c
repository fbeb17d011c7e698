/* A program that uses QaxDbg.lib the way a Microsoft-toolchain program does,
 * linked by lld-link with no C runtime of its own toolchain: it takes the
 * standard output stream from the C runtime DLL that the QaxDbg.dll beside it
 * writes through (-DQAX_UCRT: ucrtbase.dll, else msvcrt.dll) and dumps a few
 * bytes with fDumpData.
 *   clang --target=i686-pc-windows-msvc -ffreestanding -c lld_consumer.c
 *   lld-link /entry:start /subsystem:console /nodefaultlib /safeseh:no
 *            lld_consumer.obj QaxDbg.lib libucrtbase.a libkernel32.a
 * (x86_64-pc-windows-msvc and no /safeseh for x86-64). */
typedef struct _iobuf FILE;

#ifdef QAX_UCRT
FILE *__cdecl __acrt_iob_func(unsigned index);
#define QAX_STDOUT __acrt_iob_func(1)
#else
FILE *__cdecl __iob_func(void);
/* _iob[1]: msvcrt's FILE is 32 bytes on i686, 48 on x86-64 */
#define QAX_STDOUT ((FILE *)((char *)__iob_func() + (sizeof(void *) == 8 ? 48 : 32)))
#endif

int __cdecl fflush(FILE *stream);
int __cdecl _setmode(int fd, int mode);
void __cdecl fDumpData(FILE *stream, const void *bytes, unsigned display_address, int length,
                       int paging);
void __stdcall ExitProcess(unsigned code);

void __cdecl start(void)
{
    static const char text[] = "QaxDbg.lib";
    _setmode(1, 0x8000); /* _O_BINARY: the dump's own line ends */
    fDumpData(QAX_STDOUT, text, 0x00401000u, (int)sizeof text - 1, 0);
    ExitProcess(fflush(QAX_STDOUT) == 0 ? 0 : 1);
}
