// The one form of a test's steps inside the keypad: a function object that
// the driver calls on each timer tick while the keypad is open, with the
// count of earlier steps, and that answers 1 to be called again, 0 when it
// is done (the driver then ends a keypad it left open with ESC). And the
// one check of how a driven call ended, which each call states.
#ifndef KEYVANE_SCRIPT_H
#define KEYVANE_SCRIPT_H

#include <windows.h>

#include <functional>

#include <gtest/gtest.h>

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

// Whether the driven call ended as its test says it must. A keypad that
// never stood painted ends kKeypadNeverPainted, so it fails every call but
// one that must not open it (a refusal, a keypad that cannot open).
inline testing::AssertionResult EndedAs(KeypadEnding expected, const KeypadRun &run)
{
    if (run.ending == expected)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "expected: " << KeypadEndingText(expected)
           << "; seen: " << KeypadEndingText(run.ending) << " (" << run.dialogs
           << " dialog(s) created, " << (run.painted ? "painted" : "never painted") << ", "
           << run.steps << " step(s) run)";
}

} // namespace kv

#endif
