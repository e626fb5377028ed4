#include "text.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

void TextStart(void)
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    setvbuf(stdout, NULL, _IONBF, 0);
    setvbuf(stderr, NULL, _IONBF, 0);
}

// Copies a UTF-8 text, cut to fit size bytes with its NUL at the start of
// a character.
static void CopyUtf8(char *utf8, int size, const char *text)
{
    int n = (int)strlen(text);
    if (n >= size) {
        n = size - 1;
        while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80)
            n--;
    }
    memcpy(utf8, text, (size_t)n);
    utf8[n] = '\0';
}

void Utf8FromWide(const wchar_t *wide, char *utf8, int size)
{
    if (size <= 0)
        return;
    utf8[0] = '\0';
    // Through a buffer large enough for any text the demo prints, so that
    // a cut falls between characters.
    static char whole[16384];
    if (WideCharToMultiByte(CP_UTF8, 0, wide, -1, whole, sizeof whole, NULL, NULL) == 0)
        whole[0] = '\0';
    whole[sizeof whole - 1] = '\0';
    CopyUtf8(utf8, size, whole);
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
    Utf8FromWide(wide, utf8, size);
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

// Wine's own export that names a file by its host path (in the host's
// character set); on Windows there is none.
typedef char *(__cdecl *UnixFileNameProc)(const wchar_t *file);

void ShownPath(const wchar_t *file, char *utf8, int size)
{
    static wchar_t full[4096];
    DWORD n = GetFullPathNameW(file, sizeof full / sizeof full[0], full, NULL);
    if (n == 0 || n >= sizeof full / sizeof full[0]) {
        Utf8FromWide(file, utf8, size);
        return;
    }
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    UnixFileNameProc unix_name =
        kernel ? (UnixFileNameProc)(void *)GetProcAddress(kernel, "wine_get_unix_file_name") : NULL;
    char *host = unix_name ? unix_name(full) : NULL;
    if (host == NULL) {
        Utf8FromWide(full, utf8, size);
        return;
    }
    CopyUtf8(utf8, size, host);
    HeapFree(GetProcessHeap(), 0, host);
}
