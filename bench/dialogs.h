// Two stand-ins for the keypad's dialog procedure, over the same template
// (kKeypadDialog from the plug-in's resources), that the keypad rows set the
// plug-in's keypad against:
//   - the bare dialog, whose procedure only ends it on ESC and shows the
//     text that the "7" key gives: what the platform's own calls cost;
//   - the required calls, whose procedure makes exactly the platform calls
//     that the keypad must make and nothing else: at opening, set the
//     display, hide and focus the holder, read the two rectangles, move the
//     window; at each paint, the eight bevel lines and the title; at a
//     digit, read the display, set it, refocus the holder. Set against it,
//     the keypad shows its own share.
#ifndef KEYVANE_BENCH_DIALOGS_H
#define KEYVANE_BENCH_DIALOGS_H

#include <windows.h>

// The title the required calls give their dialog at each paint, and the
// caption the keypad rows give the plug-in. Both set the title at each
// paint and nowhere else, so the title tells that they have painted.
const char kKeypadCaption[] = "Amount to credit";

// The bare dialog; the parameter of its opening points to an int that
// counts the paint messages it has had.
INT_PTR CALLBACK BareProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The required calls; no parameter.
INT_PTR CALLBACK RequiredProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The bevel stands drawn in the dialog: a few of its pixels, where no
// control covers them, have the bevel's colours. Gives the first point
// that does not, with what it holds, in seen; 1 when all do.
int BevelDrawn(HWND dialog, char *seen, int size);

#endif
