// The one form of a test's steps inside the keypad: a function object that
// the driver calls on each timer tick while the keypad is open, with the
// count of earlier steps, and that answers 1 to be called again, 0 when it
// is done (the driver then ends a keypad it left open with ESC).
#ifndef KEYVANE_SCRIPT_H
#define KEYVANE_SCRIPT_H

#include <windows.h>

#include <functional>

#include "keypaddriver.h"

namespace kv {

typedef std::function<int(HWND keypad, int step)> Script;

inline int RunScript(HWND keypad, int step, void *context)
{
    return (*(const Script *)context)(keypad, step);
}

// The driver's script that runs *script (none: the keypad is ended with
// ESC once it stands painted); painted, tick_ms and limit_ms as in
// KeypadScript. *script must outlive the call.
inline KeypadScript Scripted(const Script *script, KeypadNotice painted = NULL, int tick_ms = 0,
                             int limit_ms = 0)
{
    return {script ? RunScript : NULL, painted, (void *)script, tick_ms, limit_ms};
}

} // namespace kv

#endif
