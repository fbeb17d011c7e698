/* A consumer of QaxDbg.h on Linux that uses Win32 names as its own: the
 * header declares only its records, functions, QAXDBG_* macros and the types
 * of its declarations, so none of these clash. */
#include "QaxDbg.h"

#include <string.h>

#if defined(KEY_READ) || defined(REG_SZ) || defined(HKEY_CURRENT_USER) || defined(QAX_ROOT_KEY) || \
    defined(ERROR_FILE_NOT_FOUND) || defined(QAXPLATFORM_API) || defined(QAXPLATFORM_H)
#error "QaxDbg.h brings the stand-in's own API"
#endif

enum Action { DELETE, KEEP };
typedef struct {
    int value;
} BOOL;
enum { ERROR_SUCCESS = 7 };

static int RegOpenKeyExA(const char *name)
{
    return name[0] == 'k' ? ERROR_SUCCESS : 0;
}

int main(void)
{
    const BOOL deleting = {DELETE == 0};
    V_FRAME frame;
    memset(&frame, 0, sizeof frame);
    frame.request_id = RegOpenKeyExA("key");
    fPrint_V_FRAME(stdout, &frame);
    return deleting.value ? 0 : 1;
}
