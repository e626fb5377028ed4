// Where the real keypad opens at one-shot positions near and beyond the
// edges of a single monitor: kept where every key lies in its work area,
// else moved just into it. Positions are computed from the keypad's real
// geometry, measured at a centred opening, so they hold whatever the
// font's size.
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "fmhost.h"
#include "keypadseen.h"
#include "owner.h"

namespace {

// Where a coordinate of a case is taken from, along its axis.
enum Anchor {
    NUMBER,       // the offset itself
    CLIENT_START, // the client area starts where the work area does
    KEYS_START,   // the keys start where the work area does
    CLIENT_END,   // the client area ends where the work area does
    KEYS_END      // the keys end where the work area does
};

// Where the keypad's corner must go, along one axis.
enum Expect { GIVEN, AT_START, AT_END };

// One axis of the measured geometry: offsets from the window's corner,
// and the work area's span.
struct Axis {
    long clientstart, clientend, keysstart, keysend, areastart, areaend;
};

long coordinate(const Axis &a, Anchor anchor, long offset)
{
    switch (anchor) {
    case CLIENT_START:
        return a.areastart - a.clientstart + offset;
    case KEYS_START:
        return a.areastart - a.keysstart + offset;
    case CLIENT_END:
        return a.areaend - a.clientend + offset;
    case KEYS_END:
        return a.areaend - a.keysend + offset;
    default:
        return offset;
    }
}

long expected(const Axis &a, Expect expect, long given)
{
    return expect == AT_START ? a.areastart - a.clientstart
           : expect == AT_END ? a.areaend - a.clientend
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

TEST_F(Placement, OneShotPositionIsKeptWhereEveryKeyShowsElseMovedIntoTheWorkArea)
{
    KeypadSeen centred = openkeypadat(NULL);
    ASSERT_TRUE(centred.shown) << "the keypad never stood painted";
    ASSERT_EQ(16, centred.keycount) << "keys found";
    RECT work = primaryworkarea();
    const RECT &w = centred.window, &c = centred.client, &k = centred.keys;
    Axis across = {c.left - w.left,  c.right - w.left, k.left - w.left,
                   k.right - w.left, work.left,        work.right};
    Axis down = {c.top - w.top,    c.bottom - w.top, k.top - w.top,
                 k.bottom - w.top, work.top,         work.bottom};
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
        KeypadSeen seen = openkeypadat(position);
        ASSERT_TRUE(seen.shown) << "the keypad never stood painted";
        EXPECT_TRUE(seen.window.left == wantx && seen.window.top == wanty)
            << "expected the corner at (" << wantx << ", " << wanty << "), got ("
            << seen.window.left << ", " << seen.window.top << ")";
        EXPECT_EQ(seen.keycount, seen.keysreachable) << seen.lost;
        // The position is used once: the next opening is centred again.
        KeypadSeen next = openkeypadat(NULL);
        EXPECT_TRUE(next.window.left == w.left && next.window.top == w.top)
            << "next opening: expected centred at (" << w.left << ", " << w.top << "), got ("
            << next.window.left << ", " << next.window.top << ")";
    }
}

} // namespace
