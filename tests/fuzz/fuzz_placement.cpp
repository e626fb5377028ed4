// Where a one-shot position leaves the keypad, on random monitors with
// random work areas, for random window, client and key rectangles and any
// position: either the position as asked, with every key in the work area
// used, or the whole client area in that work area (its top-left corner on
// the work area's, along an axis where the work area is shorter), moved no
// further than that; with no work area at all, the position as asked.
#include "fuzzcheck.h"
#include "keypad.h"
#include "monitors.h"

static PadRect readrect(FuzzInput &in)
{
    PadRect r;
    r.left = (int32_t)in.word();
    r.top = (int32_t)in.word();
    r.right = (int32_t)in.word();
    r.bottom = (int32_t)in.word();
    return r;
}

static int32_t clamped(int64_t v)
{
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : (int32_t)v;
}

// A span's offset from the window's corner, wrapped as a window's size is.
static int64_t offset(int32_t at, int32_t corner)
{
    return (int32_t)((uint32_t)at - (uint32_t)corner);
}

// Along one axis: the keypad's corner at pos, the client area's and the
// keys' spans as offsets from it, and the area's span.
struct Axis {
    int64_t clientstart, clientend, keysstart, keysend, areastart, areaend;
};

static bool keysin(const Axis &a, int64_t pos)
{
    return pos + a.keysstart >= a.areastart && pos + a.keysend <= a.areaend;
}

// Where the corner may go along the axis when the keypad has to move.
static void checkaxis(const Axis &a, int64_t pos, int64_t got, const char *name)
{
    int64_t want;
    if (a.clientend - a.clientstart > a.areaend - a.areastart)
        want = a.areastart - a.clientstart; // the client area starts where the area does
    else if (pos + a.clientstart < a.areastart)
        want = a.areastart - a.clientstart; // the least move in
    else if (pos + a.clientend > a.areaend)
        want = a.areaend - a.clientend;
    else
        want = pos; // already in along this axis
    FUZZ_CHECK(got == clamped(want),
               "%s: corner %lld, client area %lld..%lld, keys %lld..%lld, area %lld..%lld: "
               "expected %d, got %lld",
               name, (long long)pos, (long long)a.clientstart, (long long)a.clientend,
               (long long)a.keysstart, (long long)a.keysend, (long long)a.areastart,
               (long long)a.areaend, (int)clamped(want), (long long)got);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in = {data, size, 0};
    uint8_t mode = in.byte();
    Layout layout;
    layout.count = 1 + (mode & 3);
    Answers answers = (Answers)((mode >> 2) & 3);
    const int32_t x = (int32_t)in.word(), y = (int32_t)in.word();
    const PadRect window = readrect(in), client = readrect(in), keys = readrect(in);
    for (int i = 0; i < layout.count; i++) {
        layout.monitors[i].rect = readrect(in);
        layout.monitors[i].work = readrect(in);
    }

    PadRect at, areas[kAreaCount];
    keypadat(&window, x, y, &at);
    FUZZ_CHECK(at.left == x && at.top == y &&
                   at.right == clamped((int64_t)x + offset(window.right, window.left)) &&
                   at.bottom == clamped((int64_t)y + offset(window.bottom, window.top)),
               "window %d, %d, %d, %d at %d|%d: got %d, %d, %d, %d", (int)window.left,
               (int)window.top, (int)window.right, (int)window.bottom, (int)x, (int)y, (int)at.left,
               (int)at.top, (int)at.right, (int)at.bottom);
    areasfor(layout, answers, at, areas);
    int32_t px = x, py = y;
    reachkeypad(&window, &client, &keys, areas, &px, &py);

    const PadRect *area = NULL;
    for (int i = 0; i < kAreaCount && area == NULL; i++)
        if (areas[i].right > areas[i].left && areas[i].bottom > areas[i].top)
            area = &areas[i];
    if (area == NULL) {
        FUZZ_CHECK(px == x && py == y, "no area: expected %d|%d as asked, got %d|%d", (int)x,
                   (int)y, (int)px, (int)py);
        return 0;
    }
    Axis across = {offset(client.left, window.left),
                   offset(client.right, window.left),
                   offset(keys.left, window.left),
                   offset(keys.right, window.left),
                   area->left,
                   area->right};
    Axis down = {offset(client.top, window.top),
                 offset(client.bottom, window.top),
                 offset(keys.top, window.top),
                 offset(keys.bottom, window.top),
                 area->top,
                 area->bottom};
    if (keysin(across, x) && keysin(down, y)) {
        FUZZ_CHECK(px == x && py == y,
                   "every key in the area at %d|%d: expected it kept, got %d|%d", (int)x, (int)y,
                   (int)px, (int)py);
        return 0;
    }
    checkaxis(across, x, px, "across");
    checkaxis(down, y, py, "down");
    return 0;
}
