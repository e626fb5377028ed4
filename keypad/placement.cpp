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

// Along one axis: start and end are a span of the keypad, measured from
// its corner; pos is where the corner would go. The arithmetic is 64-bit,
// where any sum or difference of two 32-bit numbers fits. (Not inlined:
// each is called twice, and one copy is the smaller plug-in.)
KV_NOINLINE static int onscreen(int32_t pos, int32_t start, int32_t end, int32_t screenstart,
                                int32_t screensize)
{
    return (int64_t)pos + start >= screenstart &&
           (int64_t)pos + end <= (int64_t)screenstart + screensize;
}

// Where the corner goes for the span to lie on the screen: the least move,
// or the span's start to the screen's when the span is longer. A corner
// beyond 32 bits (only a screen at the very end of the range, shorter than
// the client area, asks for one) stops at the end of the range.
KV_NOINLINE static int32_t reach(int32_t pos, int32_t start, int32_t end, int32_t screenstart,
                                 int32_t screensize)
{
    int64_t at = (int64_t)pos + start;
    int64_t last = (int64_t)screenstart + screensize - ((int64_t)end - start);
    if (at > last)
        at = last;
    if (at < screenstart)
        at = screenstart;
    at -= start;
    return at < INT32_MIN ? INT32_MIN : at > INT32_MAX ? INT32_MAX : (int32_t)at;
}

void reachkeypad(const PadRect *window, const PadRect *client, const PadRect *keys,
                 const int32_t screen[4], int32_t *placex, int32_t *placey)
{
    // Offsets from the window's corner, as small as a window's size.
    int32_t x = *placex, y = *placey, left = window->left, top = window->top;
    if (onscreen(x, wrapsub(keys->left, left), wrapsub(keys->right, left), screen[0], screen[2]) &&
        onscreen(y, wrapsub(keys->top, top), wrapsub(keys->bottom, top), screen[1], screen[3]))
        return;
    *placex =
        reach(x, wrapsub(client->left, left), wrapsub(client->right, left), screen[0], screen[2]);
    *placey =
        reach(y, wrapsub(client->top, top), wrapsub(client->bottom, top), screen[1], screen[3]);
}
