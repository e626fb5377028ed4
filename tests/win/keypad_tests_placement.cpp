// Where the real keypad opens on a single monitor: centred where no
// one-shot position is pending (none was set, the text set none, or an
// initialise request cancelled it), and at a one-shot position, used once,
// near and beyond the edges of the monitor: kept where every key lies in
// its work area, else moved just into it. Positions are computed from the
// keypad's real geometry, measured at a centred opening, so they hold
// whatever the font's size.
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "fmhost.h"
#include "keypadseen.h"
#include "keypadtext.h"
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

void SetPosition(const char *text)
{
    char answer[64];
    HostCallByName("Kvan_Position", text, (int32_t)strlen(text), answer, sizeof answer);
}

TEST_F(Placement, OneShotPositionIsUsedOnceKeptWhereEveryKeyShowsElseMovedIntoTheWorkArea)
{
    kv::KeypadSeen centred = kv::OpenKeypadAt(NULL);
    ASSERT_TRUE(centred.painted) << "the keypad never stood painted";
    ASSERT_EQ(16, centred.key_count) << "keys found";
    RECT work = kv::PrimaryWorkArea();
    const RECT &w = centred.window;
    POINT middle = kv::CentredOnDesktop(w);
    ASSERT_TRUE(w.left == middle.x && w.top == middle.y)
        << "with no position: expected centred on the desktop at (" << middle.x << ", " << middle.y
        << "), got (" << w.left << ", " << w.top << ")";
    kv::Axis across = kv::Across(w, centred.client, centred.keys, work);
    kv::Axis down = kv::Down(w, centred.client, centred.keys, work);
    // The cases need margins round the keys, inside the client area.
    ASSERT_LT(across.client_start, across.keys_start);
    ASSERT_GT(across.client_end, across.keys_end);
    ASSERT_LT(down.client_start, down.keys_start);
    ASSERT_GT(down.client_end, down.keys_end);

    // Opens the keypad after the position text (none: NULL) and, when
    // init_after, an initialise request; it must stand with its corner at
    // (want_x, want_y) with every key reachable. The position is used once:
    // the next opening is centred again.
    auto opens_at = [&](const char *position, bool init_after, long want_x, long want_y) {
        if (position)
            SetPosition(position);
        if (init_after)
            HostInit();
        kv::KeypadSeen seen = kv::OpenKeypadAt(NULL);
        ASSERT_TRUE(seen.painted) << "the keypad never stood painted";
        EXPECT_TRUE(seen.window.left == want_x && seen.window.top == want_y)
            << "expected the corner at (" << want_x << ", " << want_y << "), got ("
            << seen.window.left << ", " << seen.window.top << ")";
        EXPECT_EQ(seen.key_count, seen.keys_reachable) << seen.lost;
        kv::KeypadSeen next = kv::OpenKeypadAt(NULL);
        EXPECT_TRUE(next.window.left == w.left && next.window.top == w.top)
            << "next opening: expected centred at (" << w.left << ", " << w.top << "), got ("
            << next.window.left << ", " << next.window.top << ")";
    };

    // Texts that leave no position pending, and one that sets a position
    // from less than two numbers.
    const struct {
        const char *what;
        const char *position; // Kvan_Position's text; NULL: no call
        bool init_after;
        bool centred;
        long x, y; // where it opens when not centred
    } texts[] = {
        {"no position", NULL, false, true, 0, 0},
        {"a negative y", "200|-1", false, true, 0, 0},
        {"a negative x", "-1|150", false, true, 0, 0},
        {"no x before the bar: x is 0, and both are set", "|150", false, false, 0, 150},
        {"cancelled by an initialise request", "300|200", true, true, 0, 0},
    };
    for (const auto &t : texts) {
        SCOPED_TRACE(std::string(t.what) + ", position " + (t.position ? t.position : "(none)"));
        opens_at(t.position, t.init_after, t.centred ? w.left : t.x, t.centred ? w.top : t.y);
    }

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
        opens_at(position, false, want_x, want_y);
    }
}

} // namespace
