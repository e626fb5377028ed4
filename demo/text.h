// The demo's words for a terminal: UTF-8 with LF line ends, whatever the
// console's code page (the host library gives the UTF-8 of wide texts and
// of paths, HostUtf8FromWide and HostShownPath). The plug-in itself speaks the ANSI code page: what
// goes to it is converted to that, what comes back is converted to UTF-8.
#ifndef KEYVANE_DEMO_TEXT_H
#define KEYVANE_DEMO_TEXT_H

#include <wchar.h>

// stdout and stderr write their bytes as they are, unbuffered: "\n" stays
// LF, and nothing is held back while the keypad is open.
void TextStart(void);

// The first n bytes of ANSI text as UTF-8, NUL-terminated, cut to fit.
void Utf8FromAnsi(const char *ansi, int n, char *utf8, int size);

// The wide text in the ANSI code page, NUL-terminated; gives its length
// in bytes. kNoAnsiForm, with *at the index of the first character that
// the code page has no byte for; kTooLong when it does not fit in size.
enum { kNoAnsiForm = -1, kTooLong = -2 };
int AnsiFromWide(const wchar_t *wide, char *ansi, int size, int *at);

#endif
