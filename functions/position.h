#ifndef KEYVANE_POSITION_H
#define KEYVANE_POSITION_H

#include <stdint.h>

// A decimal number at the start of a NUL-terminated text: white space, one
// sign, digits up to the first non-digit. No digits give 0; a value past the
// signed 32-bit range gives the nearer limit. Locale plays no part.
int32_t texttonumber(const char *text);

#endif
