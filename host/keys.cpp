/*
 * Looks keys up in one table and models what each key does to the entry. KeypadEntryPress hands
 * the current display to KeypadKeyOn, which turns the id into its character, edits a local copy of
 * the text and returns the result as an effect. KeypadEntryPress then copies that effect into the
 * entry, which carries all the state between keys. KeypadEntryOpen has to run first, since a press
 * reads the entry's display and ended flag.
 */
#include "keys.h"

#include <ctype.h>
#include <string.h>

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

static int SameLabel(const char *a, const char *b)
{
    // Stops at the end of the shorter label; the last comparison then rejects a mere prefix, so
    // "O" does not match "OK".
    for (; *a && *b; a++, b++) {
        if (tolower((unsigned char)*a) != tolower((unsigned char)*b))
            return 0;
    }
    return *a == *b;
}

int KeypadKeyIdByLabel(const char *label)
{
    if (SameLabel(label, "BS"))
        return kKeyBack;
    for (const KeypadKey &k : kKeypadKeys) {
        if (SameLabel(k.label, label))
            return k.id;
    }
    return 0;
}

const char *KeypadKeyLabel(int id)
{
    for (const KeypadKey &k : kKeypadKeys) {
        if (k.id == id)
            return k.label;
    }
    return "?";
}

char KeypadKeyCharacter(int id)
{
    for (const KeypadKey &k : kKeypadKeys) {
        if (k.id == id)
            return k.key;
    }
    return 0;
}

// Sets the display to text, n characters of it.
static void Shows(KeypadKeyEffect *effect, const char *text, size_t n)
{
    // Does not check n: the caller keeps it at 256 or less, so that the NUL still fits.
    effect->shows = 1;
    memcpy(effect->shown, text, n);
    effect->shown[n] = '\0';
}

KeypadKeyEffect KeypadKeyOn(int id, const char *working)
{
    KeypadKeyEffect effect;
    memset(&effect, 0, sizeof effect);
    char t[kKeypadEntryRoom];
    size_t n = strnlen(working, kKeypadWorkingLength);
    memcpy(t, working, n);
    t[n] = '\0';
    char key = KeypadKeyCharacter(id);
    switch (key) {
    case 0:
        break;
    case 'K':
    case 'E':
        Shows(&effect, "", 0);
        effect.ends = 1;
        if (key == 'K')
            memcpy(effect.answer, t, n + 1);
        break;
    case '<':
        // A display of 256 characters was already cut to 255 above, so backspace leaves 254.
        Shows(&effect, t, n > 0 ? n - 1 : 0);
        break;
    case '.':
        if (!strchr(t, '.') && n < kKeypadWorkingLength) {
            t[n] = '.';
            Shows(&effect, t, n + 1);
        }
        break;
    case '+':
    case '-':
        // An empty text has NUL here, matches neither sign, and so becomes the sign alone.
        if (t[0] == key)
            break;
        if (t[0] == (key == '+' ? '-' : '+')) {
            t[0] = key;
            Shows(&effect, t, n);
            break;
        }
        // In front of all 255 characters too: the display then holds 256.
        effect.shows = 1;
        effect.shown[0] = key;
        // n + 1 takes the NUL along: "12" becomes "-12", and 255 characters fill the 257 bytes
        // exactly.
        memcpy(effect.shown + 1, t, n + 1);
        break;
    default:
        // A full working text takes no more digits and is shown as it is.
        if (n < kKeypadWorkingLength)
            t[n++] = key;
        Shows(&effect, t, n);
        break;
    }
    return effect;
}

void KeypadEntryOpen(KeypadEntry *entry)
{
    memset(entry, 0, sizeof *entry);
}

void KeypadEntryPress(KeypadEntry *entry, int id)
{
    if (entry->ended)
        return;
    KeypadKeyEffect effect = KeypadKeyOn(id, entry->display);
    if (effect.shows)
        memcpy(entry->display, effect.shown, sizeof entry->display);
    if (effect.ends) {
        entry->ended = 1;
        memcpy(entry->answer, effect.answer, sizeof entry->answer);
    }
}
