#include "text.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "load.h"

void TextStart(void)
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    setvbuf(stdout, NULL, _IONBF, 0);
    setvbuf(stderr, NULL, _IONBF, 0);
}

void Utf8FromAnsi(const char *ansi, int n, char *utf8, int size)
{
    static wchar_t wide[8192];
    if (n < 0)
        n = 0;
    if (n > (int)(sizeof wide / sizeof wide[0]) - 1)
        n = (int)(sizeof wide / sizeof wide[0]) - 1;
    int got = n > 0 ? MultiByteToWideChar(CP_ACP, 0, ansi, n, wide, n) : 0;
    wide[got] = L'\0';
    HostUtf8FromWide(wide, utf8, size);
}

int AnsiFromWide(const wchar_t *wide, char *ansi, int size, int *at)
{
    // Character by character, so that the first one without a byte of the
    // code page is named. (The flag and the default-character answer are
    // not taken where the ANSI code page is UTF-8.)
    const int utf8 = GetACP() == CP_UTF8;
    int n = 0;
    for (int i = 0; wide[i] != L'\0'; i++) {
        int units = IS_HIGH_SURROGATE(wide[i]) && IS_LOW_SURROGATE(wide[i + 1]) ? 2 : 1;
        char bytes[8];
        BOOL defaulted = FALSE;
        int got = WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide + i, units,
                                      bytes, sizeof bytes, NULL, utf8 ? NULL : &defaulted);
        if (got == 0 || defaulted) {
            *at = i;
            ansi[0] = '\0';
            return kNoAnsiForm;
        }
        if (n + got >= size) {
            ansi[0] = '\0';
            return kTooLong;
        }
        memcpy(ansi + n, bytes, (size_t)got);
        n += got;
        i += units - 1;
    }
    ansi[n] = '\0';
    return n;
}
