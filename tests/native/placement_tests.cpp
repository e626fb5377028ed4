// Where a one-shot position leaves the keypad: kept when every key is on
// the screen, else moved the least distance that puts the client area on
// the virtual screen. The keypad's geometry is wine's: a 270 by 350 window
// whose client area starts 3 right of and 22 below its corner and whose
// keys start 10 right of and 53 below it.
#include <stdint.h>

#include <gtest/gtest.h>

#include "keypad.h"

namespace {

// The keypad as it stands at (100, 100) before it is placed.
const PadRect WINDOW = {100, 100, 370, 450};
const PadRect CLIENT = {103, 122, 367, 447};
const PadRect KEYS = {110, 153, 360, 439};

// The same keypad standing with its corner at (left, top).
PadRect shifted(const PadRect &r, int64_t left, int64_t top)
{
    int64_t dx = left - WINDOW.left, dy = top - WINDOW.top;
    return {(int32_t)(r.left + dx), (int32_t)(r.top + dy), (int32_t)(r.right + dx),
            (int32_t)(r.bottom + dy)};
}

struct ReachCase {
    const char *what;
    int32_t screen[4]; // left, top, width, height
    int32_t x, y;      // the one-shot position
    int32_t placex, placey;
};

// On a 1280 by 1024 screen the corner goes to -3 or 1013 across (client
// area on the left or right edge) and -22 or 677 down (top or bottom edge).
const ReachCase cases[] = {
    {"inside", {0, 0, 1280, 1024}, 120, 80, 120, 80},
    {"title bar and border off on purpose", {0, 0, 1280, 1024}, -3, -22, -3, -22},
    {"keys on the left and top edges, margins off", {0, 0, 1280, 1024}, -10, -53, -10, -53},
    {"keys on the right and bottom edges", {0, 0, 1280, 1024}, 1020, 685, 1020, 685},
    {"client area on the right and bottom edges", {0, 0, 1280, 1024}, 1013, 677, 1013, 677},
    {"a key 1 off the left edge", {0, 0, 1280, 1024}, -11, 80, -3, 80},
    {"a key 1 off the top edge", {0, 0, 1280, 1024}, 80, -54, 80, -22},
    {"a key 1 off the right edge", {0, 0, 1280, 1024}, 1021, 80, 1013, 80},
    {"a key 1 off the bottom edge", {0, 0, 1280, 1024}, 80, 686, 80, 677},
    {"partly off the right and bottom", {0, 0, 1280, 1024}, 1200, 900, 1013, 677},
    {"partly off the left and top", {0, 0, 1280, 1024}, -200, -150, -3, -22},
    {"wholly off the top left", {0, 0, 1280, 1024}, -5000, -5000, -3, -22},
    {"wholly off the bottom right", {0, 0, 1280, 1024}, 99999, 99999, 1013, 677},
    {"wholly off the right, beyond wine's 16 bits", {0, 0, 1280, 1024}, 40000, 100, 1013, 100},
    {"wholly off below", {0, 0, 1280, 1024}, 500, 5000, 500, 677},
    {"x at INT32_MIN, y at INT32_MAX", {0, 0, 1280, 1024}, INT32_MIN, INT32_MAX, -3, 677},
    {"x at INT32_MAX, y at INT32_MIN", {0, 0, 1280, 1024}, INT32_MAX, INT32_MIN, 1013, -22},
    {"both at INT32_MIN", {0, 0, 1280, 1024}, INT32_MIN, INT32_MIN, -3, -22},
    {"both at INT32_MAX", {0, 0, 1280, 1024}, INT32_MAX, INT32_MAX, 1013, 677},
    // A monitor of 1920 by 1080 left of the primary one: the virtual screen
    // runs from x -1920 to 1280.
    {"on the monitor left of the primary", {-1920, 0, 3200, 1080}, -1000, 500, -1000, 500},
    {"off the left monitor's left edge", {-1920, 0, 3200, 1080}, -5000, 500, -1923, 500},
    {"off the primary's right edge", {-1920, 0, 3200, 1080}, 1300, 500, 1013, 500},
    {"keys on the left monitor's left edge", {-1920, 0, 3200, 1080}, -1930, -53, -1930, -53},
    {"a monitor above the primary, off its top", {0, -1024, 1280, 2048}, 100, -2000, 100, -1046},
    {"a monitor above the primary, on it", {0, -1024, 1280, 2048}, 100, -700, 100, -700},
    // Screens smaller than the client area (264 by 325).
    {"screen smaller both ways", {0, 0, 200, 300}, 50, 50, -3, -22},
    {"screen smaller both ways, client area at its corner", {0, 0, 200, 300}, -3, -22, -3, -22},
    {"screen smaller both ways, far off", {0, 0, 200, 300}, INT32_MAX, INT32_MIN, -3, -22},
    {"screen narrower only", {0, 0, 200, 1024}, 50, 80, -3, 80},
    {"screen lower only", {0, 0, 1280, 300}, 1200, 80, 1013, -22},
    {"screen as wide as the keys, keys on it", {0, 0, 250, 1024}, -10, 80, -10, 80},
    {"screen as wide as the keys, a key off", {0, 0, 250, 1024}, -11, 80, -3, 80},
    {"screen of no size", {0, 0, 0, 0}, 120, 80, -3, -22},
    // Screens at the ends of the 32-bit range.
    {"screen ending at x -1, y -1", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 0, 0, -268, -348},
    {"screen ending past INT32_MAX",
     {INT32_MAX - 999, INT32_MAX - 999, 1000, 1000},
     0,
     0,
     INT32_MAX - 1002,
     INT32_MAX - 1021},
    {"screen ending past INT32_MAX, off its end",
     {INT32_MAX - 999, INT32_MAX - 999, 1000, 1000},
     INT32_MAX,
     INT32_MAX,
     INT32_MAX - 266,
     INT32_MAX - 346},
    {"screen shorter than the client area at INT32_MIN",
     {INT32_MIN, INT32_MIN, 100, 100},
     0,
     0,
     INT32_MIN,
     INT32_MIN},
    {"keys on a screen spanning the whole range",
     {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
     -300,
     -400,
     -300,
     -400},
};

TEST(Reach, OneShotPositionIsKeptOrMovedTheLeastDistanceOntoTheScreen)
{
    for (const ReachCase &c : cases) {
        int32_t x = c.x, y = c.y;
        reachkeypad(&WINDOW, &CLIENT, &KEYS, c.screen, &x, &y);
        EXPECT_EQ(c.placex, x) << c.what << ": x for position " << c.x << "|" << c.y;
        EXPECT_EQ(c.placey, y) << c.what << ": y for position " << c.x << "|" << c.y;
    }
}

// Only the position asked for counts, not where the keypad stands before
// it is placed, down to the ends of the range.
TEST(Reach, WhereTheKeypadStandsBeforehandDoesNotMatter)
{
    const int64_t corners[][2] = {
        {0, 0},
        {-5000, 7000},
        {INT32_MIN, INT32_MIN},
        {INT32_MAX - 270, INT32_MAX - 350},
        {INT32_MIN, INT32_MAX - 350},
    };
    for (const auto &corner : corners) {
        PadRect window = shifted(WINDOW, corner[0], corner[1]);
        PadRect client = shifted(CLIENT, corner[0], corner[1]);
        PadRect keys = shifted(KEYS, corner[0], corner[1]);
        for (const ReachCase &c : cases) {
            int32_t x = c.x, y = c.y;
            reachkeypad(&window, &client, &keys, c.screen, &x, &y);
            EXPECT_EQ(c.placex, x)
                << c.what << ", keypad standing at " << corner[0] << ", " << corner[1];
            EXPECT_EQ(c.placey, y)
                << c.what << ", keypad standing at " << corner[0] << ", " << corner[1];
        }
    }
}

// One axis of a placement, in 64 bits: the keys' and the client area's
// spans with the corner at pos, and the screen's.
struct Axis {
    int64_t keysstart, keysend, clientstart, clientend, screenstart, screenend;
};

Axis axis(int64_t pos, int32_t window, int32_t clientstart, int32_t clientend, int32_t keysstart,
          int32_t keysend, int32_t screenstart, int32_t screensize)
{
    int64_t d = pos - window;
    return {keysstart + d, keysend + d, clientstart + d,
            clientend + d, screenstart, (int64_t)screenstart + screensize};
}

// Over positions and screens at and near the 32-bit ends (where UBSan
// would see any overflow): the answer is the position itself when all keys
// are on the screen; otherwise the client area lies on the screen, or
// starts where a shorter screen does, and on each axis it was moved only as
// far as the nearer screen edge.
TEST(Reach, EveryAnswerKeepsTheKeysReachable)
{
    const int32_t positions[] = {INT32_MIN, INT32_MIN + 1, -40000,        -1,       0, 1, 1013,
                                 1014,      40000,         INT32_MAX - 1, INT32_MAX};
    const int32_t screens[][4] = {
        {0, 0, 1280, 1024},
        {-1920, -1080, 3200, 2104},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
        {INT32_MAX - 1000, INT32_MIN, 1001, 400},
        {0, 0, 264, 325},
        {0, 0, 263, 324},
    };
    for (const auto &screen : screens) {
        for (int32_t px : positions) {
            for (int32_t py : positions) {
                int32_t x = px, y = py;
                reachkeypad(&WINDOW, &CLIENT, &KEYS, screen, &x, &y);
                Axis before[2] = {axis(px, WINDOW.left, CLIENT.left, CLIENT.right, KEYS.left,
                                       KEYS.right, screen[0], screen[2]),
                                  axis(py, WINDOW.top, CLIENT.top, CLIENT.bottom, KEYS.top,
                                       KEYS.bottom, screen[1], screen[3])};
                Axis after[2] = {axis(x, WINDOW.left, CLIENT.left, CLIENT.right, KEYS.left,
                                      KEYS.right, screen[0], screen[2]),
                                 axis(y, WINDOW.top, CLIENT.top, CLIENT.bottom, KEYS.top,
                                      KEYS.bottom, screen[1], screen[3])};
                bool keysshown = true;
                for (const Axis &a : before)
                    keysshown =
                        keysshown && a.keysstart >= a.screenstart && a.keysend <= a.screenend;
                ::testing::Message where;
                where << "position " << px << "|" << py << " on screen " << screen[0] << ", "
                      << screen[1] << ", " << screen[2] << " by " << screen[3] << ": got " << x
                      << "|" << y;
                if (keysshown) {
                    EXPECT_TRUE(x == px && y == py) << where << ", every key was on the screen";
                    continue;
                }
                for (int i = 0; i < 2; i++) {
                    const Axis &b = before[i], &a = after[i];
                    const char *name = i == 0 ? "across" : "down";
                    if (b.clientend - b.clientstart > b.screenend - b.screenstart) {
                        EXPECT_EQ(a.screenstart, a.clientstart)
                            << where << ": " << name << ", a screen shorter than the client area";
                    } else if (b.clientstart < b.screenstart) {
                        EXPECT_EQ(a.screenstart, a.clientstart) << where << ": " << name;
                    } else if (b.clientend > b.screenend) {
                        EXPECT_EQ(a.screenend, a.clientend) << where << ": " << name;
                    } else {
                        EXPECT_EQ(b.clientstart, a.clientstart)
                            << where << ": " << name << ", already on the screen";
                    }
                }
            }
        }
    }
}

} // namespace
