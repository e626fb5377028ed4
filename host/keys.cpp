#include "keys.h"

#include <ctype.h>

const KeypadKey kKeypadKeys[kKeypadKeyCount] = {
    {'0', "0", kKey0},    {'1', "1", kKey1},     {'2', "2", kKey2},     {'3', "3", kKey3},
    {'4', "4", kKey4},    {'5', "5", kKey5},     {'6', "6", kKey6},     {'7', "7", kKey7},
    {'8', "8", kKey8},    {'9', "9", kKey9},     {'.', ".", kKeyPoint}, {'<', "<-", kKeyBack},
    {'+', "+", kKeyPlus}, {'-', "-", kKeyMinus}, {'K', "OK", kKeyOk},   {'E', "ESC", kKeyEsc},
};

int KeypadKeyId(char key)
{
    for (const KeypadKey &k : kKeypadKeys) {
        if (k.key == key)
            return k.id;
    }
    return 0;
}

static int SameName(const char *a, const char *b)
{
    for (; *a && *b; a++, b++) {
        if (tolower((unsigned char)*a) != tolower((unsigned char)*b))
            return 0;
    }
    return *a == *b;
}

int KeypadKeyNamed(const char *name)
{
    if (SameName(name, "BS"))
        return kKeyBack;
    for (const KeypadKey &k : kKeypadKeys) {
        if (SameName(k.name, name))
            return k.id;
    }
    return 0;
}

const char *KeypadKeyName(int id)
{
    for (const KeypadKey &k : kKeypadKeys) {
        if (k.id == id)
            return k.name;
    }
    return "?";
}
