// The open keypad's display and title as strings, for the checks of the
// Windows tests.
#ifndef KEYVANE_KEYPADTEXT_H
#define KEYVANE_KEYPADTEXT_H

#include <windows.h>

#include <string>

#include "keypaddriver.h"

// Room for a sign before the longest entry, and for the longest caption.
enum { KEYPAD_TEXT_ROOM = 2048 };

inline std::string display(HWND keypad)
{
    char text[KEYPAD_TEXT_ROOM];
    keypaddisplay(keypad, text, sizeof text);
    return text;
}

inline std::string title(HWND keypad)
{
    char text[KEYPAD_TEXT_ROOM];
    keypadtitle(keypad, text, sizeof text);
    return text;
}

#endif
