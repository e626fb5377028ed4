// The demo's words for a terminal: UTF-8 with LF line ends, whatever the
// console's code page, and files named as the system that runs the demo
// names them. The plug-in itself speaks the ANSI code page: what goes to
// it is converted to that, what comes back is converted to UTF-8.
#ifndef KEYVANE_DEMO_TEXT_H
#define KEYVANE_DEMO_TEXT_H

#include <wchar.h>

// stdout and stderr write their bytes as they are, unbuffered: "\n" stays
// LF, and nothing is held back while the keypad is open.
void TextStart(void);

// The wide text as UTF-8, NUL-terminated, cut at a character to fit.
void Utf8FromWide(const wchar_t *wide, char *utf8, int size);
// The first n bytes of ANSI text as UTF-8, NUL-terminated, cut to fit.
void Utf8FromAnsi(const char *ansi, int n, char *utf8, int size);

// The wide text in the ANSI code page, NUL-terminated; gives its length
// in bytes. kNoAnsiForm, with *at the index of the first character that
// the code page has no byte for; kTooLong when it does not fit in size.
enum { kNoAnsiForm = -1, kTooLong = -2 };
int AnsiFromWide(const wchar_t *wide, char *ansi, int size, int *at);

// The file's full name as the system that runs the demo names it, in
// UTF-8: under wine, the host's own path (/home/...), never wine's drive
// letter for it; on Windows, the full Windows path.
void ShownPath(const wchar_t *file, char *utf8, int size);

#endif
