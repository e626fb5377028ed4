// Where a one-shot position leaves the keypad, on random monitors with
// random work areas, for random window, client and key rectangles and any
// position: either the position as asked, with every key in the work area
// used, or the whole client area in that work area (its top-left corner on
// the work area's, along an MakeAxis where the work area is shorter), moved no
// further than that; with no work area at all, the position as asked.
#include "fuzzcheck.h"
#include "keypad.h"
#include "monitors.h"

static PadRect ReadRect(FuzzInput &in)
{
    PadRect r;
    r.left = (int32_t)in.Word();
    r.top = (int32_t)in.Word();
    r.right = (int32_t)in.Word();
    r.bottom = (int32_t)in.Word();
    return r;
}

static int32_t Clamped(int64_t v)
{
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : (int32_t)v;
}

// A span's offset from the window's corner, wrapped as a window's size is.
static int64_t Offset(int32_t at, int32_t corner)
{
    return (int32_t)((uint32_t)at - (uint32_t)corner);
}

// Along one MakeAxis: the keypad's corner at pos, the client area's and the
// keys' spans as offsets from it, and the area's span.
struct Axis {
    int64_t client_start, client_end, keys_start, keys_end, area_start, area_end;
};

static bool KeysIn(const Axis &a, int64_t pos)
{
    return pos + a.keys_start >= a.area_start && pos + a.keys_end <= a.area_end;
}

// Where the corner may go along the MakeAxis when the keypad has to move.
static void CheckAxis(const Axis &a, int64_t pos, int64_t got, const char *name)
{
    int64_t want;
    if (a.client_end - a.client_start > a.area_end - a.area_start)
        want = a.area_start - a.client_start; // the client area starts where the area does
    else if (pos + a.client_start < a.area_start)
        want = a.area_start - a.client_start; // the least move in
    else if (pos + a.client_end > a.area_end)
        want = a.area_end - a.client_end;
    else
        want = pos; // already in along this MakeAxis
    FUZZ_CHECK(got == Clamped(want),
               "%s: corner %lld, client area %lld..%lld, keys %lld..%lld, area %lld..%lld: "
               "expected %d, got %lld",
               name, (long long)pos, (long long)a.client_start, (long long)a.client_end,
               (long long)a.keys_start, (long long)a.keys_end, (long long)a.area_start,
               (long long)a.area_end, (int)Clamped(want), (long long)got);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in = {data, size, 0};
    uint8_t mode = in.Byte();
    Layout layout;
    layout.count = 1 + (mode & 3);
    Answers answers = (Answers)((mode >> 2) & 3);
    const int32_t x = (int32_t)in.Word(), y = (int32_t)in.Word();
    const PadRect window = ReadRect(in), client = ReadRect(in), keys = ReadRect(in);
    for (int i = 0; i < layout.count; i++) {
        layout.monitors[i].rect = ReadRect(in);
        layout.monitors[i].work = ReadRect(in);
    }

    PadRect at, areas[kAreaCount];
    keypadat(&window, x, y, &at);
    FUZZ_CHECK(at.left == x && at.top == y &&
                   at.right == Clamped((int64_t)x + Offset(window.right, window.left)) &&
                   at.bottom == Clamped((int64_t)y + Offset(window.bottom, window.top)),
               "window %d, %d, %d, %d at %d|%d: got %d, %d, %d, %d", (int)window.left,
               (int)window.top, (int)window.right, (int)window.bottom, (int)x, (int)y, (int)at.left,
               (int)at.top, (int)at.right, (int)at.bottom);
    AreasFor(layout, answers, at, areas);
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
    Axis across = {Offset(client.left, window.left),
                   Offset(client.right, window.left),
                   Offset(keys.left, window.left),
                   Offset(keys.right, window.left),
                   area->left,
                   area->right};
    Axis down = {Offset(client.top, window.top),
                 Offset(client.bottom, window.top),
                 Offset(keys.top, window.top),
                 Offset(keys.bottom, window.top),
                 area->top,
                 area->bottom};
    if (KeysIn(across, x) && KeysIn(down, y)) {
        FUZZ_CHECK(px == x && py == y,
                   "every key in the area at %d|%d: expected it kept, got %d|%d", (int)x, (int)y,
                   (int)px, (int)py);
        return 0;
    }
    CheckAxis(across, x, px, "across");
    CheckAxis(down, y, py, "down");
    return 0;
}
