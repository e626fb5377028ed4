// The keypad's decisions, apart from its window: what a key does to the
// entry, how a key press is routed, and where the keypad opens.
#ifndef KEYVANE_KEYPAD_H
#define KEYVANE_KEYPAD_H

#include <stdint.h>

// What applykey gives back.
enum {
    KEY_SHOWS = 1, // the text to show was written to the caller's buffer
    KEY_ENDS = 2   // the dialog ends
};

// How the dialog procedure handles a command id; 0 for ids no key carries.
enum {
    ROUTE_KEY = 1,     // a key of the keypad
    ROUTE_READS = 2,   // the display is read into thevalue first
    ROUTE_REFOCUS = 4, // the focus goes back to the focus holder after it
    ROUTE_ANSWERS = 8  // the procedure answers TRUE
};

// Big enough for a sign in front of the longest working text.
#define KEY_SHOWN_SIZE 1024

// 1 when the working text in thevalue holds a "." anywhere.
int testfordecimal(void);

// Applies one key, by control id, to the working text in thevalue.
int applykey(unsigned short id, char shown[KEY_SHOWN_SIZE]);

int keyroute(unsigned short id);

struct PadRect {
    int32_t left, top, right, bottom;
};

// Where the keypad's top-left corner goes: centred on reference window P,
// or at the one-shot position when neither coordinate is -1. Returns 1 when
// the one-shot position was used.
int placekeypad(const PadRect *reference, const PadRect *keypad, int32_t x, int32_t y,
                int32_t *placex, int32_t *placey);

// Keeps a one-shot position from hiding the keypad. window, client and keys
// are the keypad's window, its client area and the rectangle that bounds
// all its keys, in screen coordinates where the keypad stands now; screen
// is the virtual screen's left, top, width and height. *placex, *placey
// come in as the one-shot position of the window's top-left corner and stay
// as they are when every key would be on the screen there. Otherwise the
// keypad moves the least distance that puts its whole client area on the
// screen; along an axis where the screen is shorter than the client area,
// the client area starts where the screen does.
void reachkeypad(const PadRect *window, const PadRect *client, const PadRect *keys,
                 const int32_t screen[4], int32_t *placex, int32_t *placey);

#endif
