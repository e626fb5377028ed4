// Where the real keypad opens at one-shot positions near and beyond the
// screen's edges: kept where every key shows, else moved just onto the
// virtual screen. Positions are computed from the keypad's real geometry,
// measured at a centred opening, so they hold whatever the font's size.
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "fmhost.h"
#include "keypaddriver.h"
#include "owner.h"
#include "resource.h"

namespace {

const int KEYIDS[] = {IDC_KEY0,    IDC_KEY1,     IDC_KEY2,   IDC_KEY3, IDC_KEY4,     IDC_KEY5,
                      IDC_KEY6,    IDC_KEY7,     IDC_KEY8,   IDC_KEY9, IDC_KEYPOINT, IDC_KEYBACK,
                      IDC_KEYPLUS, IDC_KEYMINUS, IDC_KEYESC, IDC_KEYOK};

// The keypad as it stood once painted, in screen coordinates.
struct Seen {
    int shown;        // it stood painted at all
    RECT window;      // its window
    RECT client;      // its client area
    RECT keys;        // the rectangle that bounds all its keys
    int keycount;     // keys found
    int keysonscreen; // keys wholly on the virtual screen
};

RECT virtualscreen(void)
{
    int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
            top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

int look(HWND keypad, int, void *context)
{
    Seen *seen = (Seen *)context;
    RECT screen = virtualscreen();
    seen->shown = 1;
    GetWindowRect(keypad, &seen->window);
    GetClientRect(keypad, &seen->client);
    MapWindowPoints(keypad, NULL, (POINT *)&seen->client, 2);
    seen->keys = {LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    for (int id : KEYIDS) {
        RECT r;
        HWND key = GetDlgItem(keypad, id);
        if (key == NULL || !GetWindowRect(key, &r))
            continue;
        seen->keycount++;
        seen->keysonscreen += r.left >= screen.left && r.top >= screen.top &&
                              r.right <= screen.right && r.bottom <= screen.bottom;
        seen->keys.left = r.left < seen->keys.left ? r.left : seen->keys.left;
        seen->keys.top = r.top < seen->keys.top ? r.top : seen->keys.top;
        seen->keys.right = r.right > seen->keys.right ? r.right : seen->keys.right;
        seen->keys.bottom = r.bottom > seen->keys.bottom ? r.bottom : seen->keys.bottom;
    }
    return 0; // done: the driver ends the keypad with ESC
}

// Opens the keypad, at the one-shot position when there is one, and sees
// where it stands.
Seen openat(const char *position)
{
    if (position) {
        char answer[64];
        hostrequest(kFnPosition, position, (int32_t)strlen(position), answer, sizeof answer);
    }
    Seen seen;
    memset(&seen, 0, sizeof seen);
    FMHandle param = hostnewhandle("", 0);
    FMHandle result = hostnewhandle("HOST", 4);
    FMExternCallStruct record;
    hostrecord(&record, kFMCallExternal, kFnNumpad, param, (intptr_t)result);
    KeypadScript script = {look, NULL, &seen, 0, 0};
    KeypadRun run;
    keypaddriverecord(&run, &script, &record);
    EXPECT_EQ(KEYPAD_ENDED_BY_ESC, run.ending)
        << "position " << (position ? position : "(none)") << ": the keypad did not end with ESC";
    hostfreehandle(param);
    hostfreehandle(result);
    return seen;
}

// Where a coordinate of a case is taken from, along its axis.
enum Anchor {
    NUMBER,       // the offset itself
    CLIENT_START, // the client area starts where the screen does
    KEYS_START,   // the keys start where the screen does
    CLIENT_END,   // the client area ends where the screen does
    KEYS_END      // the keys end where the screen does
};

// Where the keypad's corner must go, along one axis.
enum Expect { GIVEN, AT_START, AT_END };

// One axis of the measured geometry: offsets from the window's corner,
// and the screen's span.
struct Axis {
    long clientstart, clientend, keysstart, keysend, screenstart, screenend;
};

long coordinate(const Axis &a, Anchor anchor, long offset)
{
    switch (anchor) {
    case CLIENT_START:
        return a.screenstart - a.clientstart + offset;
    case KEYS_START:
        return a.screenstart - a.keysstart + offset;
    case CLIENT_END:
        return a.screenend - a.clientend + offset;
    case KEYS_END:
        return a.screenend - a.keysend + offset;
    default:
        return offset;
    }
}

long expected(const Axis &a, Expect expect, long given)
{
    return expect == AT_START ? a.screenstart - a.clientstart
           : expect == AT_END ? a.screenend - a.clientend
                              : given;
}

class Placement : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(4, (int)hostinit()) << "initialise request";
        ASSERT_TRUE(owneractivate()) << "the test's owner window did not become active";
    }
};

TEST_F(Placement, OneShotPositionIsKeptWhereEveryKeyShowsElseMovedOntoTheScreen)
{
    Seen centred = openat(NULL);
    ASSERT_TRUE(centred.shown) << "the keypad never stood painted";
    ASSERT_EQ(16, centred.keycount) << "keys found";
    RECT screen = virtualscreen();
    const RECT &w = centred.window, &c = centred.client, &k = centred.keys;
    Axis across = {c.left - w.left,  c.right - w.left, k.left - w.left,
                   k.right - w.left, screen.left,      screen.right};
    Axis down = {c.top - w.top,    c.bottom - w.top, k.top - w.top,
                 k.bottom - w.top, screen.top,       screen.bottom};
    // The cases need margins round the keys, inside the client area.
    ASSERT_LT(across.clientstart, across.keysstart);
    ASSERT_GT(across.clientend, across.keysend);
    ASSERT_LT(down.clientstart, down.keysstart);
    ASSERT_GT(down.clientend, down.keysend);

    struct {
        const char *what;
        Anchor xfrom;
        long x;
        Anchor yfrom;
        long y;
        Expect xgoes, ygoes;
    } cases[] = {
        {"inside", NUMBER, 120, NUMBER, 80, GIVEN, GIVEN},
        {"title bar and border off", CLIENT_START, 0, CLIENT_START, 0, GIVEN, GIVEN},
        {"keys on the left and top edges", KEYS_START, 0, KEYS_START, 0, GIVEN, GIVEN},
        {"keys on the right and bottom edges", KEYS_END, 0, KEYS_END, 0, GIVEN, GIVEN},
        {"a key 1 off the left", KEYS_START, -1, NUMBER, 80, AT_START, GIVEN},
        {"a key 1 off the top", NUMBER, 120, KEYS_START, -1, GIVEN, AT_START},
        {"a key 1 off the right", KEYS_END, 1, NUMBER, 80, AT_END, GIVEN},
        {"a key 1 off the bottom", NUMBER, 120, KEYS_END, 1, GIVEN, AT_END},
        {"partly off the right and bottom", KEYS_END, 80, KEYS_END, 124, AT_END, AT_END},
        {"wholly off the top left", NUMBER, -5000, NUMBER, -5000, AT_START, AT_START},
        {"wholly off the bottom right", NUMBER, 99999, NUMBER, 99999, AT_END, AT_END},
        {"beyond 16 bits across", NUMBER, 40000, NUMBER, 100, AT_END, GIVEN},
        {"the 32-bit ends", NUMBER, INT32_MIN, NUMBER, INT32_MAX, AT_START, AT_END},
    };
    for (const auto &t : cases) {
        long x = coordinate(across, t.xfrom, t.x), y = coordinate(down, t.yfrom, t.y);
        char position[64];
        snprintf(position, sizeof position, "%ld|%ld", x, y);
        SCOPED_TRACE(std::string(t.what) + ", position " + position);
        long wantx = expected(across, t.xgoes, x), wanty = expected(down, t.ygoes, y);
        Seen seen = openat(position);
        ASSERT_TRUE(seen.shown) << "the keypad never stood painted";
        EXPECT_TRUE(seen.window.left == wantx && seen.window.top == wanty)
            << "expected the corner at (" << wantx << ", " << wanty << "), got ("
            << seen.window.left << ", " << seen.window.top << ")";
        EXPECT_EQ(seen.keycount, seen.keysonscreen) << "keys wholly on the screen";
        // The position is used once: the next opening is centred again.
        Seen next = openat(NULL);
        EXPECT_TRUE(next.window.left == w.left && next.window.top == w.top)
            << "next opening: expected centred at (" << w.left << ", " << w.top << "), got ("
            << next.window.left << ", " << next.window.top << ")";
    }
}

} // namespace
