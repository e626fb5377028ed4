#include <string.h>

#include "plugin.h"
#include "position.h"

static int isblankbyte(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int32_t texttonumber(const char *text)
{
    const unsigned char *p = (const unsigned char *)text;
    while (isblankbyte(*p))
        p++;
    int negative = 0;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // Accumulate the magnitude up to one past INT32_MAX, which is where
    // -2147483648 needs it to stop; the limit is tested without a division
    // per digit.
    const uint32_t cap = negative ? 2147483648u : 2147483647u;
    const uint32_t lastdigit = cap % 10;
    uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        uint32_t digit = (uint32_t)(*p - '0');
        if (value > cap / 10 || (value == cap / 10 && digit > lastdigit)) {
            value = cap;
            break;
        }
        value = value * 10 + digit;
    }
    if (negative)
        return value == 2147483648u ? INT32_MIN : -(int32_t)value;
    return (int32_t)value;
}

void positionit(FMHandle parameter, FMHandle result)
{
    // Any position the keypad has not used yet is cancelled, also when the
    // text below is refused.
    xcoord = -1;
    ycoord = -1;
    int32_t n = parameterlength(parameter, kPositionLimit);
    if (n < 0) {
        writeResultText(result, kPositionRefused, sizeof kPositionRefused - 1);
        return;
    }
    // Only the copied bytes and their terminator are written: the texts
    // are read up to their first NUL.
    char text[kPositionLimit + 1];
    if (n > 0)
        memcpy(text, *parameter, (size_t)n);
    text[n] = '\0';
    const char *y = text + n;
    char *bar = (char *)memchr(text, '|', (size_t)n);
    if (bar) {
        *bar = '\0';
        y = bar + 1;
    }
    xcoord = texttonumber(text);
    ycoord = texttonumber(y);
}
