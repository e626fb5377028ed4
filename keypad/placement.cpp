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
