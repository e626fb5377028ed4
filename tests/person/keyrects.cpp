// The person test's eyes: finds the open keypad by its title and prints its
// window's and each key's rectangle on the screen, one "name left top right
// bottom" line each, then "display" and the display's text, and an
// "unreachable NAME" line for each key that does not lie wholly in the work
// area of the monitor showing it. A keypad that
// was never painted has no title yet: then the first keypad found is told,
// with "untitled" and its title. Window handles
// are shared by every process of the wine server, so another process's
// dialog can be read as it stands.
#include <stdio.h>
#include <windows.h>

#include "keys.h"

static void PrintRect(const char *name, HWND window)
{
    RECT r;
    if (GetWindowRect(window, &r))
        printf("%s %ld %ld %ld %ld\n", name, r.left, r.top, r.right, r.bottom);
}

// The window lies wholly in the work area of the monitor it overlaps most.
static int Reachable(HWND window)
{
    RECT r;
    MONITORINFO info;
    info.cbSize = sizeof info;
    if (!GetWindowRect(window, &r))
        return 0;
    HMONITOR monitor = MonitorFromRect(&r, MONITOR_DEFAULTTONULL);
    if (monitor == NULL || !GetMonitorInfoA(monitor, &info))
        return 0;
    const RECT &w = info.rcWork;
    return r.left >= w.left && r.top >= w.top && r.right <= w.right && r.bottom <= w.bottom;
}

// The dialog class: a keypad, not a host window of the same title.
static const char *const kDialog = (const char *)(ULONG_PTR)0x8002;

static HWND AnyKeypad(void)
{
    for (HWND w = FindWindowExA(NULL, NULL, kDialog, NULL); w != NULL;
         w = FindWindowExA(NULL, w, kDialog, NULL)) {
        if (GetDlgItem(w, kDisplay) && GetDlgItem(w, kKeyOk))
            return w;
    }
    return NULL;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: keyvane-keyrects TITLE\n");
        return 2;
    }
    HWND keypad = FindWindowA(kDialog, argv[1]);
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
    PrintRect("window", keypad);
    for (const KeypadKey &k : kKeypadKeys) {
        HWND key = GetDlgItem(keypad, k.id);
        if (key == NULL) {
            fprintf(stderr, "the keypad has no key %s (%d)\n", k.name, k.id);
            return 1;
        }
        PrintRect(k.name, key);
    }
    char text[300] = "";
    GetDlgItemTextA(keypad, kDisplay, text, sizeof text);
    printf("display %s\n", text);
    for (const KeypadKey &k : kKeypadKeys) {
        if (!Reachable(GetDlgItem(keypad, k.id)))
            printf("unreachable %s\n", k.name);
    }
    return 0;
}
