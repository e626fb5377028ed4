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
#include "placementrule.h"
#include "plugintest.h"
#include "workarea.h"

namespace {

// Where a coordinate of a case is taken from, along its axis.
enum Anchor {
    kNumber,      // the offset itself
    kClientStart, // the client area starts where the work area does
    kKeysStart,   // the keys start where the work area does
    kClientEnd,   // the client area ends where the work area does
    kKeysEnd      // the keys end where the work area does
};

// Where the keypad's corner must go, along one axis: as asked, or moved in
// to the work area's start or end, as the tests' model of the rule moves it.
enum Expect { kGiven, kAtStart, kAtEnd };

long Coordinate(const kv::Axis &a, Anchor anchor, long offset)
{
    switch (anchor) {
    case kClientStart:
        return (long)(a.area_start - a.client_start + offset);
    case kKeysStart:
        return (long)(a.area_start - a.keys_start + offset);
    case kClientEnd:
        return (long)(a.area_end - a.client_end + offset);
    case kKeysEnd:
        return (long)(a.area_end - a.keys_end + offset);
    default:
        return offset;
    }
}

long Expected(const kv::Axis &a, Expect expect, long given)
{
    return expect == kAtStart ? (long)kv::CornerFor(a, kv::kToStart, given)
           : expect == kAtEnd ? (long)kv::CornerFor(a, kv::kToEnd, given)
                              : given;
}

class Placement : public kv::PluginTest {};

TEST_F(Placement, OneShotPositionIsKeptWhereEveryKeyShowsElseMovedIntoTheWorkArea)
{
    kv::KeypadSeen centred = kv::OpenKeypadAt(NULL);
    ASSERT_TRUE(centred.painted) << "the keypad never stood painted";
    ASSERT_EQ(16, centred.key_count) << "keys found";
    RECT work = kv::PrimaryWorkArea();
    const RECT &w = centred.window;
    kv::Axis across = kv::Across(w, centred.client, centred.keys, work);
    kv::Axis down = kv::Down(w, centred.client, centred.keys, work);
    // The cases need margins round the keys, inside the client area.
    ASSERT_LT(across.client_start, across.keys_start);
    ASSERT_GT(across.client_end, across.keys_end);
    ASSERT_LT(down.client_start, down.keys_start);
    ASSERT_GT(down.client_end, down.keys_end);

    struct {
        const char *what;
        Anchor x_from;
        long x;
        Anchor y_from;
        long y;
        Expect x_goes, y_goes;
    } cases[] = {
        {"inside", kNumber, 120, kNumber, 80, kGiven, kGiven},
        {"title bar and border off", kClientStart, 0, kClientStart, 0, kGiven, kGiven},
        {"keys on the left and top edges", kKeysStart, 0, kKeysStart, 0, kGiven, kGiven},
        {"keys on the right and bottom edges", kKeysEnd, 0, kKeysEnd, 0, kGiven, kGiven},
        {"a key 1 off the left", kKeysStart, -1, kNumber, 80, kAtStart, kGiven},
        {"a key 1 off the top", kNumber, 120, kKeysStart, -1, kGiven, kAtStart},
        {"a key 1 off the right", kKeysEnd, 1, kNumber, 80, kAtEnd, kGiven},
        {"a key 1 off the bottom", kNumber, 120, kKeysEnd, 1, kGiven, kAtEnd},
        {"partly off the right and bottom", kKeysEnd, 80, kKeysEnd, 124, kAtEnd, kAtEnd},
        {"wholly off the top left", kNumber, -5000, kNumber, -5000, kAtStart, kAtStart},
        {"wholly off the bottom right", kNumber, 99999, kNumber, 99999, kAtEnd, kAtEnd},
        {"beyond 16 bits across", kNumber, 40000, kNumber, 100, kAtEnd, kGiven},
        {"the 32-bit ends", kNumber, INT32_MIN, kNumber, INT32_MAX, kAtStart, kAtEnd},
    };
    for (const auto &t : cases) {
        long x = Coordinate(across, t.x_from, t.x), y = Coordinate(down, t.y_from, t.y);
        char position[64];
        snprintf(position, sizeof position, "%ld|%ld", x, y);
        SCOPED_TRACE(std::string(t.what) + ", position " + position);
        long want_x = Expected(across, t.x_goes, x), want_y = Expected(down, t.y_goes, y);
        // The row and the rule's model agree on where the keypad goes.
        kv::Reached model = kv::ModelReach(across, down, (int32_t)x, (int32_t)y);
        EXPECT_TRUE(model.x == want_x && model.y == want_y)
            << "the model places it at (" << model.x << ", " << model.y << ")";
        kv::KeypadSeen seen = kv::OpenKeypadAt(position);
        ASSERT_TRUE(seen.painted) << "the keypad never stood painted";
        EXPECT_TRUE(seen.window.left == want_x && seen.window.top == want_y)
            << "expected the corner at (" << want_x << ", " << want_y << "), got ("
            << seen.window.left << ", " << seen.window.top << ")";
        EXPECT_EQ(seen.key_count, seen.keys_reachable) << seen.lost;
        // The position is used once: the next opening is centred again.
        kv::KeypadSeen next = kv::OpenKeypadAt(NULL);
        EXPECT_TRUE(next.window.left == w.left && next.window.top == w.top)
            << "next opening: expected centred at (" << w.left << ", " << w.top << "), got ("
            << next.window.left << ", " << next.window.top << ")";
    }
}

} // namespace
