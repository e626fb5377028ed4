/*
 * Opens the real keypad through the host's driver and measures it while it is open. A given
 * position goes to the plug-in first; the numpad request then runs with a one-step script that
 * fills the caller's result by reference.
 */
#include "keypadseen.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <gtest/gtest.h>

#include "fmhost.h"
#include "keypaddriver.h"
#include "keys.h"
#include "script.h"
#include "workarea.h"

namespace kv {

namespace {

int Look(HWND keypad, KeypadSeen *seen)
{
    seen->painted = 1;
    GetWindowRect(keypad, &seen->window);
    GetClientRect(keypad, &seen->client);
    // The RECT is passed as two points, which puts both corners in screen coordinates, like the
    // window and key rectangles.
    MapWindowPoints(keypad, NULL, (POINT *)&seen->client, 2);
    // Starts inside out so that the first key replaces all four sides: keys spanning 10 to 50 and
    // 60 to 100 across give left 10, right 100.
    seen->keys = {LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    for (const KeypadKey &k : kKeypadKeys) {
        RECT r;
        HWND key = GetDlgItem(keypad, k.id);
        // A missing key is not counted, so key_count falls short of the full set.
        if (key == NULL || !GetWindowRect(key, &r))
            continue;
        seen->key_count++;
        if (kv::KeyReachable(r)) {
            seen->keys_reachable++;
        } else if (seen->lost.empty()) {
            RECT work = kv::WorkAreaShowing(r);
            char where[160];
            snprintf(where, sizeof where,
                     "key %s at %ld, %ld to %ld, %ld, work area %ld, %ld to %ld, %ld", k.label,
                     r.left, r.top, r.right, r.bottom, work.left, work.top, work.right,
                     work.bottom);
            seen->lost = where;
        }
        seen->keys.left = r.left < seen->keys.left ? r.left : seen->keys.left;
        seen->keys.top = r.top < seen->keys.top ? r.top : seen->keys.top;
        seen->keys.right = r.right > seen->keys.right ? r.right : seen->keys.right;
        seen->keys.bottom = r.bottom > seen->keys.bottom ? r.bottom : seen->keys.bottom;
    }
    return 0; // done: the driver ends the keypad with ESC
}

} // namespace

KeypadSeen OpenKeypadAt(const char *position)
{
    if (position) {
        char answer[64];
        HostCallByName("Kvan_Position", position, (int32_t)strlen(position), answer, sizeof answer);
    }
    // Rectangles that no keypad has, should a check read them though the
    // keypad was never painted.
    const RECT not_seen = {LONG_MIN, LONG_MIN, LONG_MIN, LONG_MIN};
    KeypadSeen seen;
    seen.painted = 0;
    seen.window = seen.client = seen.keys = not_seen;
    seen.key_count = seen.keys_reachable = 0;
    HostRequest request = {"Kvan_Numpad", "", 0, kRealSize, 0};
    // The lambda refers to seen, and the driver gets a pointer to steps, so both must outlive
    // KeypadSend.
    kv::Script steps = [&seen](HWND keypad, int) { return Look(keypad, &seen); };
    KeypadScript script = kv::Scripted(&steps);
    KeypadRun run;
    HostAnswer answer;
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(KeypadSend(&run, &script, request, &answer)) << "no handles for the request";
    // Every opening here must paint the keypad, whatever the position.
    EXPECT_TRUE(kv::EndedAs(kKeypadEndedByEsc, run))
        << "the keypad at position " << (position ? position : "(none)");
    return seen;
}

} // namespace kv
