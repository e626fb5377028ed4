// Where the real keypad stands once painted, and whether a person can reach
// each of its keys, by the tests' one check of that (kv::KeyReachable: the
// monitor that shows the key, MonitorFromRect with MONITOR_DEFAULTTONULL,
// holds the whole key in its work area). Shared by the placement tests on
// one monitor and on two.
#ifndef KEYVANE_KEYPADSEEN_H
#define KEYVANE_KEYPADSEEN_H

#include <windows.h>

#include <string>

namespace kv {

struct KeypadSeen {
    int painted;        // it stood painted at all
    RECT window;        // its window
    RECT client;        // its client area
    RECT keys;          // the rectangle that bounds all its keys
    int key_count;      // keys found
    int keys_reachable; // keys wholly in the work area of the monitor showing them
    std::string lost;   // the first key that is not, and where it stands
};

// Opens the keypad through Kvan_Numpad, at the one-shot position text when
// there is one, and sees where it stands; the driver then ends it with ESC.
// An opening that does not end so, painted and then ended by that ESC,
// fails the test; what was not seen reads as rectangles at LONG_MIN and no
// keys.
KeypadSeen OpenKeypadAt(const char *position);

} // namespace kv

#endif
