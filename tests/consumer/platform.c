/* A consumer that uses the stand-in itself: it fills the registry through
 * QaxPlatform.h and prints a value with the library. */
#include <QaxDbg.h>
#include <QaxPlatform.h>

int main(void)
{
    HKEY key = NULL;
    static const char text[] = "installed";
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Consumer", 0, NULL, 0, KEY_ALL_ACCESS, NULL,
                        &key, NULL) != ERROR_SUCCESS ||
        RegSetValueExA(key, "State", 0, REG_SZ, (const BYTE *)text, sizeof text) != ERROR_SUCCESS) {
        return 1;
    }
    RegCloseKey(key);
    return PrintValue(HKEY_CURRENT_USER, "Software\\Consumer", "State") == 1 ? 0 : 1;
}
