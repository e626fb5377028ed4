// Texts and places for the checks of the Windows tests: the open keypad's
// display and title as strings (kKeypadNotRead when they cannot be read, so
// that a missing control fails the check instead of reading as empty), a
// text quoted with its length, and where a keypad stands when it is
// centred.
#ifndef KEYVANE_KEYPADTEXT_H
#define KEYVANE_KEYPADTEXT_H

#include <windows.h>

#include <string>

#include "keypaddriver.h"
#include "placementrule.h"

namespace kv {

// Room for a sign before the longest entry, and for the longest caption.
enum { kKeypadTextRoom = 2048 };

inline std::string DisplayText(HWND keypad)
{
    char text[kKeypadTextRoom];
    return KeypadDisplay(keypad, text, sizeof text) >= 0 ? text : kKeypadNotRead;
}

inline std::string Title(HWND keypad)
{
    char text[kKeypadTextRoom];
    return KeypadTitle(keypad, text, sizeof text) >= 0 ? text : kKeypadNotRead;
}

// "text" (n bytes), for messages.
inline std::string Quoted(const std::string &text)
{
    return "\"" + text + "\" (" + std::to_string(text.size()) + " bytes)";
}

// The top-left corner of a keypad with this window rectangle, centred on
// the desktop, as it opens with no one-shot position: the rule's model
// (placementrule.h) on the desktop's rectangle.
inline POINT CentredOnDesktop(const RECT &keypad)
{
    RECT desk;
    GetWindowRect(GetDesktopWindow(), &desk);
    Corner corner = CentredCorner(desk, keypad);
    return {corner.x, corner.y};
}

} // namespace kv

#endif
