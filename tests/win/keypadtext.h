// The open keypad's display and title as strings, for the checks of the
// Windows tests.
#ifndef KEYVANE_KEYPADTEXT_H
#define KEYVANE_KEYPADTEXT_H

#include <windows.h>

#include <string>

#include "keypaddriver.h"

// Room for a sign before the longest entry, and for the longest caption.
enum { kKeypadTextRoom = 2048 };

inline std::string Display(HWND keypad)
{
    char text[kKeypadTextRoom];
    KeypadDisplay(keypad, text, sizeof text);
    return text;
}

inline std::string Title(HWND keypad)
{
    char text[kKeypadTextRoom];
    KeypadTitle(keypad, text, sizeof text);
    return text;
}

#endif
