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

// Tests and moves are made in 64 bits, where any sum or difference of two
// 32-bit coordinates fits.
static int onscreen(int64_t start, int64_t end, int32_t screenstart, int32_t screensize)
{
    return start >= screenstart && end <= (int64_t)screenstart + screensize;
}

// How far the span [start, end) must move along one axis to lie on the
// screen: the least distance, or onto the screen's start when the span is
// longer than the screen.
static int64_t reach(int64_t start, int64_t end, int32_t screenstart, int32_t screensize)
{
    int64_t screenend = (int64_t)screenstart + screensize;
    if (start < screenstart || end - start > screensize)
        return screenstart - start;
    if (end > screenend)
        return screenend - end;
    return 0;
}

// A corner beyond 32 bits (a screen at the very end of the range, shorter
// than the client area) stops at the end of the range.
static int32_t corner(int64_t v)
{
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : (int32_t)v;
}

void reachkeypad(const PadRect *window, const PadRect *client, const PadRect *keys,
                 const int32_t screen[4], int32_t *placex, int32_t *placey)
{
    int64_t dx = (int64_t)*placex - window->left;
    int64_t dy = (int64_t)*placey - window->top;
    if (onscreen(keys->left + dx, keys->right + dx, screen[0], screen[2]) &&
        onscreen(keys->top + dy, keys->bottom + dy, screen[1], screen[3]))
        return;
    *placex = corner(*placex + reach(client->left + dx, client->right + dx, screen[0], screen[2]));
    *placey = corner(*placey + reach(client->top + dy, client->bottom + dy, screen[1], screen[3]));
}
