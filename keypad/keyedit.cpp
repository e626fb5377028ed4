#include <string.h>

#include "keypad.h"
#include "plugin.h"
#include "resource.h"

int testfordecimal(void)
{
    for (size_t i = 0; i < sizeof thevalue && thevalue[i] != '\0'; i++) {
        if (thevalue[i] == '.')
            return 1;
    }
    return 0;
}

// Length of a buffer's text, never counting past its last byte.
static size_t textlength(const char *text, size_t size)
{
    size_t n = 0;
    while (n < size && text[n] != '\0')
        n++;
    return n;
}

static size_t valuelength(void)
{
    return textlength(thevalue, sizeof thevalue - 1);
}

static char keydigit(unsigned short id)
{
    // clang-format off
    switch (id) {
    case IDC_KEY0: return '0';
    case IDC_KEY1: return '1';
    case IDC_KEY2: return '2';
    case IDC_KEY3: return '3';
    case IDC_KEY4: return '4';
    case IDC_KEY5: return '5';
    case IDC_KEY6: return '6';
    case IDC_KEY7: return '7';
    case IDC_KEY8: return '8';
    case IDC_KEY9: return '9';
    default: return '\0';
    }
    // clang-format on
}

// Appends one character when thevalue has room for it and its terminator;
// a full text stays as it is.
static int appendtovalue(char c)
{
    size_t n = valuelength();
    if (n + 1 >= sizeof thevalue)
        return 0;
    thevalue[n] = c;
    thevalue[n + 1] = '\0';
    return 1;
}

static void showvalue(char shown[kKeyShownSize])
{
    size_t n = valuelength();
    memcpy(shown, thevalue, n);
    shown[n] = '\0';
}

// A sign key: keeps its own sign, turns the other one over, and puts itself
// in front of a text without one. The signed text is built in the key's own
// buffer, which then gets back its lone sign.
static int applysign(char sign, char other, char *buffer, size_t buffersize,
                     char shown[kKeyShownSize])
{
    if (thevalue[0] == sign)
        return 0;
    if (thevalue[0] == other) {
        thevalue[0] = sign;
        showvalue(shown);
        return kKeyShows;
    }
    size_t n = valuelength();
    size_t lead = textlength(buffer, buffersize - n - 1);
    memcpy(buffer + lead, thevalue, n);
    buffer[lead + n] = '\0';
    memcpy(shown, buffer, lead + n + 1);
    memset(buffer, 0, buffersize);
    buffer[0] = sign;
    return kKeyShows;
}

int applykey(unsigned short id, char shown[kKeyShownSize])
{
    char digit = keydigit(id);
    if (digit != '\0') {
        appendtovalue(digit);
        showvalue(shown);
        return kKeyShows;
    }
    switch (id) {
    case IDC_KEYPOINT:
        if (testfordecimal() || !appendtovalue('.'))
            return 0;
        showvalue(shown);
        return kKeyShows;
    case IDC_KEYBACK: {
        size_t n = valuelength();
        if (n > 0)
            thevalue[n - 1] = '\0';
        showvalue(shown);
        return kKeyShows;
    }
    case IDC_KEYPLUS:
        return applysign('+', '-', myplus, sizeof myplus, shown);
    case IDC_KEYMINUS:
        return applysign('-', '+', myminus, sizeof myminus, shown);
    case IDC_KEYOK: {
        size_t n = valuelength();
        memcpy(mystore, thevalue, n);
        mystore[n] = '\0';
        shown[0] = '\0';
        return kKeyShows | kKeyEnds;
    }
    case IDC_KEYESC:
        memset(mystore, 0, sizeof mystore);
        shown[0] = '\0';
        return kKeyShows | kKeyEnds;
    default:
        return 0;
    }
}

int keyroute(unsigned short id)
{
    if (keydigit(id) != '\0')
        return kRouteKey | kRouteReads | kRouteRefocus;
    switch (id) {
    case IDC_KEYPOINT:
    case IDC_KEYBACK:
        return kRouteKey | kRouteReads | kRouteRefocus;
    case IDC_KEYPLUS:
    case IDC_KEYMINUS:
    case IDC_KEYOK:
        // The procedure answers TRUE for these three keys (kRouteAnswers).
        return kRouteKey | kRouteReads | kRouteAnswers;
    case IDC_KEYESC:
        return kRouteKey;
    default:
        return 0;
    }
}
