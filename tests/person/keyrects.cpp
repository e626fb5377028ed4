// The person test's eyes. Finds the open keypad by its title and prints,
// one line each, its window's rectangle and each key's ("NAME LEFT TOP
// RIGHT BOTTOM", screen coordinates), then "display" and the display's
// text. Then it judges each key by the tests' one check of whether a
// person can reach it (kv::KeyReachable: wholly in the work area of the
// monitor showing it) and, with --within, also wholly in one of the areas
// given; it prints "unreachable NAME LEFT TOP RIGHT BOTTOM" for each key
// that fails. A keypad that was never painted has no title yet: then the
// first keypad found is read, after an "untitled TITLE" line. Window
// handles are shared by every process of the wine server, so another
// process's dialog can be read as it stands.
//   keyvane-keyrects TITLE [--within "LEFT TOP RIGHT BOTTOM;..."]
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <vector>

#include "keys.h"
#include "placementrule.h"
#include "workarea.h"

static void PrintRect(const char *name, const RECT &r)
{
    printf("%s %ld %ld %ld %ld\n", name, r.left, r.top, r.right, r.bottom);
}

static HWND AnyKeypad(void)
{
    for (HWND w = FindWindowExA(NULL, NULL, kDialogClass, NULL); w != NULL;
         w = FindWindowExA(NULL, w, kDialogClass, NULL)) {
        if (GetDlgItem(w, kDisplay) && GetDlgItem(w, kKeyOk))
            return w;
    }
    return NULL;
}

// "LEFT TOP RIGHT BOTTOM;..." (the last ";" optional) into rectangles;
// false for anything else.
static bool ReadAreas(const char *text, std::vector<RECT> *areas)
{
    while (*text != '\0') {
        RECT r;
        int used = 0;
        if (sscanf(text, " %ld %ld %ld %ld %n", &r.left, &r.top, &r.right, &r.bottom, &used) != 4)
            return false;
        areas->push_back(r);
        text += used;
        if (*text == ';')
            text++;
        else if (*text != '\0')
            return false;
    }
    return !areas->empty();
}

static bool InOne(const RECT &key, const std::vector<RECT> &areas)
{
    for (const RECT &area : areas)
        if (kv::Reachable(key, area))
            return true;
    return false;
}

int main(int argc, char **argv)
{
    std::vector<RECT> within;
    if (argc == 4 && strcmp(argv[2], "--within") == 0) {
        if (!ReadAreas(argv[3], &within)) {
            fprintf(stderr, "not a list of areas: \"%s\"\n", argv[3]);
            return 2;
        }
    } else if (argc != 2) {
        fprintf(stderr, "usage: keyvane-keyrects TITLE [--within \"LEFT TOP RIGHT BOTTOM;...\"]\n");
        return 2;
    }
    // Of the keypad's class: a keypad, not a host window of the same title.
    HWND keypad = FindWindowA(kDialogClass, argv[1]);
    if (keypad == NULL) {
        keypad = AnyKeypad();
        if (keypad == NULL) {
            fprintf(stderr, "no keypad titled \"%s\", and no other\n", argv[1]);
            return 1;
        }
        char title[300] = "";
        GetWindowTextA(keypad, title, sizeof title);
        printf("untitled %s\n", title);
    }
    RECT window;
    if (GetWindowRect(keypad, &window))
        PrintRect("window", window);
    RECT keys[kKeypadKeyCount];
    for (int i = 0; i < kKeypadKeyCount; i++) {
        const KeypadKey &k = kKeypadKeys[i];
        HWND key = GetDlgItem(keypad, k.id);
        if (key == NULL || !GetWindowRect(key, &keys[i])) {
            fprintf(stderr, "the keypad has no key %s (%d)\n", k.label, k.id);
            return 1;
        }
        PrintRect(k.label, keys[i]);
    }
    char text[300] = "";
    GetDlgItemTextA(keypad, kDisplay, text, sizeof text);
    printf("display %s\n", text);
    for (int i = 0; i < kKeypadKeyCount; i++) {
        if (!kv::KeyReachable(keys[i]) || (!within.empty() && !InOne(keys[i], within))) {
            printf("unreachable ");
            PrintRect(kKeypadKeys[i].label, keys[i]);
        }
    }
    return 0;
}
