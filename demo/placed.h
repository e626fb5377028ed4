// Where the open keypad stands, as its real window shows it: its window's
// rectangle, and whether the position asked for was used as given (or as
// its text reads, "abc" as 0|0), moved (from where to where, and what the
// keys would have met there), left unused by a -1, or not set at all.
// Read from the window, its keys and the monitors' work areas as Windows
// reports them, never worked out from the placement's rule.
#ifndef KEYVANE_DEMO_PLACED_H
#define KEYVANE_DEMO_PLACED_H

#include <windows.h>

// The position that Kvan_Position took for the keypad's opening.
struct AskedPosition {
    int set;          // Kvan_Position took one (it was given and not refused)
    long x, y;        // its numbers as the demo reads them: X|Y, a number each
    const char *text; // as given, UTF-8
};

// "X|Y" (or "X" alone) as two numbers; text that is no number reads as 0.
void ReadPosition(const char *text, long *x, long *y);

// Prints, for the keypad standing painted on the screen, where it stands
// and what became of the position asked.
void SayWhere(HWND keypad, const AskedPosition &asked);

#endif
