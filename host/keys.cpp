#include "keys.h"

#include <ctype.h>

#include "resource.h"

const KeypadKey kKeypadKeys[kKeypadKeyCount] = {
    {'0', "0", IDC_KEY0},     {'1', "1", IDC_KEY1},     {'2', "2", IDC_KEY2},
    {'3', "3", IDC_KEY3},     {'4', "4", IDC_KEY4},     {'5', "5", IDC_KEY5},
    {'6', "6", IDC_KEY6},     {'7', "7", IDC_KEY7},     {'8', "8", IDC_KEY8},
    {'9', "9", IDC_KEY9},     {'.', ".", IDC_KEYPOINT}, {'<', "<-", IDC_KEYBACK},
    {'+', "+", IDC_KEYPLUS},  {'-', "-", IDC_KEYMINUS}, {'K', "OK", IDC_KEYOK},
    {'E', "ESC", IDC_KEYESC},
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
        return IDC_KEYBACK;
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
