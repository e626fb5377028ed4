#include "keypad.h"

// Signed 32-bit difference that wraps as the machine's does, without the
// undefined behaviour of signed overflow.
static int32_t wrapsub(int32_t a, int32_t b)
{
    return (int32_t)((uint32_t)a - (uint32_t)b);
}

static int32_t wrapadd(int32_t a, int32_t b)
{
    return (int32_t)((uint32_t)a + (uint32_t)b);
}

int placekeypad(const PadRect *reference, const PadRect *keypad, int32_t x, int32_t y,
                int32_t *placex, int32_t *placey)
{
    if (x != -1 && y != -1) {
        *placex = x;
        *placey = y;
        return 1;
    }
    int32_t w = wrapsub(keypad->right, keypad->left);
    int32_t h = wrapsub(keypad->bottom, keypad->top);
    int32_t roomx = wrapsub(wrapsub(reference->right, reference->left), w);
    int32_t roomy = wrapsub(wrapsub(reference->bottom, reference->top), h);
    // C division truncates toward zero: an odd negative room of -5 gives -2.
    *placex = wrapadd(reference->left, roomx / 2);
    *placey = wrapadd(reference->top, roomy / 2);
    return 0;
}

#if defined(_MSC_VER)
#define KV_NOINLINE __declspec(noinline)
#else
#define KV_NOINLINE __attribute__((noinline))
#endif

static int32_t clamp32(int64_t v)
{
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : (int32_t)v;
}

// a + b, held at the end of the 32-bit range that it would pass.
KV_NOINLINE static int32_t holdadd(int32_t a, int32_t b)
{
    int32_t sum = wrapadd(a, b);
    // It passed an end when it moved the other way from b's sign.
    if ((sum < a) != (b < 0))
        return b < 0 ? INT32_MIN : INT32_MAX;
    return sum;
}

void keypadat(const PadRect *window, int32_t x, int32_t y, PadRect *at)
{
    at->left = x;
    at->top = y;
    at->right = holdadd(x, wrapsub(window->right, window->left));
    at->bottom = holdadd(y, wrapsub(window->bottom, window->top));
}

// Along one axis: start and end are a span of the keypad, measured from
// its corner; pos is where the corner would go; the area runs from
// areastart to areaend. The arithmetic is 64-bit, where any sum or
// difference of two 32-bit numbers fits. (Not inlined: each is called
// twice, and one copy is the smaller plug-in.)
KV_NOINLINE static int inside(int32_t pos, int32_t start, int32_t end, int32_t areastart,
                              int32_t areaend)
{
    return (int64_t)pos + start >= areastart && (int64_t)pos + end <= areaend;
}

// Where the corner goes for the span to lie in the area: the least move,
// or the span's start to the area's when the span is longer. A corner
// beyond 32 bits (only an area at the very end of the range, shorter than
// the client area, asks for one) stops at the end of the range.
KV_NOINLINE static int32_t reach(int32_t pos, int32_t start, int32_t end, int32_t areastart,
                                 int32_t areaend)
{
    int64_t at = (int64_t)pos + start;
    int64_t last = (int64_t)areaend - ((int64_t)end - start);
    if (at > last)
        at = last;
    if (at < areastart)
        at = areastart;
    return clamp32(at - start);
}

void reachkeypad(const PadRect *window, const PadRect *client, const PadRect *keys,
                 const PadRect areas[kAreaCount], int32_t *placex, int32_t *placey)
{
    // The first area the platform gave, best first; with none the position
    // stays as it is.
    const PadRect *area = areas;
    while (area->right <= area->left || area->bottom <= area->top)
        if (++area == areas + kAreaCount)
            return;
    // Offsets from the window's corner, as small as a window's size.
    int32_t x = *placex, y = *placey, left = window->left, top = window->top;
    if (inside(x, wrapsub(keys->left, left), wrapsub(keys->right, left), area->left, area->right) &&
        inside(y, wrapsub(keys->top, top), wrapsub(keys->bottom, top), area->top, area->bottom))
        return;
    *placex = reach(x, wrapsub(client->left, left), wrapsub(client->right, left), area->left,
                    area->right);
    *placey =
        reach(y, wrapsub(client->top, top), wrapsub(client->bottom, top), area->top, area->bottom);
}
