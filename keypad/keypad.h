// The keypad's decisions, apart from its window: what a key does to the
// entry, how a key press is routed, and where the keypad opens.
#ifndef KEYVANE_KEYPAD_H
#define KEYVANE_KEYPAD_H

#include <stdint.h>

// What applykey gives back.
enum {
    kKeyShows = 1, // the text to show was written to the caller's buffer
    kKeyEnds = 2   // the dialog ends
};

// How the dialog procedure handles a command id; 0 for ids no key carries.
// Nothing reads the procedure's answer to WM_COMMAND (the dialog manager
// ignores it), so kRouteAnswers changes nothing a user sees; the procedure
// still answers TRUE for the keys that read the display, and dropping the
// flag would change the built file.
enum {
    kRouteKey = 1,     // a key of the keypad
    kRouteReads = 2,   // the display is read into thevalue first
    kRouteRefocus = 4, // the focus goes back to the focus holder after it
    kRouteAnswers = 8  // the procedure answers TRUE
};

// Big enough for a sign in front of the longest working text.
enum { kKeyShownSize = 1024 };

// 1 when the working text in thevalue holds a "." anywhere.
int testfordecimal(void);

// Applies one key, by control id, to the working text in thevalue.
int applykey(unsigned short id, char shown[kKeyShownSize]);

int keyroute(unsigned short id);

struct PadRect {
    int32_t left, top, right, bottom;
};

// Where the keypad opens: placekeypad, and for a one-shot position
// keypadat and reachkeypad below, are the rule's contract. The rest of it:
//   - keypad/placement.cpp: the arithmetic, in 32-bit coordinates that wrap
//     or hold at the ends of the range;
//   - keypad/numpad.cpp: what the platform gives it: the reference window
//     and the keypad's rectangles (openkeypad), the monitor the keypad
//     would stand on and its work area, through monitor functions looked
//     up when they exist (monitorworkarea), the areas best first and the
//     bounds of the keys (keepreachable), and the position spent once used;
//   - tests/support/placementrule.h: the tests' own model of the rule, the
//     centred corner and the one-shot position alike, against which the
//     native tables, the fuzz target, the Windows tests and the person test
//     check the keypad (with monitors.h, the monitors as plain data, and
//     workarea.h, the work area as Windows reports it). A change to the rule
//     changes placement.cpp and that model.

// Where the keypad's window (keypad, its rectangle) puts its top-left
// corner: at the one-shot position (x, y) when neither coordinate is -1,
// otherwise centred on the rectangle of reference (the dialog's parent
// window, or the desktop when it has none). Returns 1 when the one-shot
// position was used.
int placekeypad(const PadRect *reference, const PadRect *keypad, int32_t x, int32_t y,
                int32_t *placex, int32_t *placey);

// Where a person can reach the keypad's keys, as the platform tells it, best
// first: the work area of the keypad's monitor (that monitor less the
// taskbar and docked bars), the primary monitor's work area, the primary
// screen. An area of no size is one the platform did not give.
enum { kAreaMonitor, kAreaPrimary, kAreaScreen, kAreaCount };

// The keypad's window rectangle with its corner at (x, y), the window's
// size kept, clamped to the 32-bit range: what the platform is asked which
// monitor the keypad would stand on.
void keypadat(const PadRect *window, int32_t x, int32_t y, PadRect *at);

// Keeps a one-shot position from hiding the keypad. window, client and keys
// are the keypad's window, its client area and the rectangle that bounds
// all its keys, in screen coordinates where the keypad stands now; the area
// used is the first of areas that has a size. Every rectangle's right and
// bottom are exclusive, as in a RECT: its pixels run from left to right - 1
// and from top to bottom - 1. So a key lies in the area when its left and
// top are at or past the area's and its right and bottom at or before the
// area's: a key on the area's right or bottom edge, its last column or row
// the area's last, is inside, and one pixel further is not. *placex, *placey come in as
// the one-shot position of the window's top-left corner and stay as they
// are when every key would lie in that area there, or when no area has a
// size. Otherwise the keypad moves the least distance that puts its whole
// client area in the area; along an axis where the area is shorter than
// the client area, the client area starts where the area does.
void reachkeypad(const PadRect *window, const PadRect *client, const PadRect *keys,
                 const PadRect areas[kAreaCount], int32_t *placex, int32_t *placey);

#endif
