#include "placed.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "keys.h"

void ReadPosition(const char *text, long *x, long *y)
{
    *x = strtol(text, NULL, 10);
    const char *bar = strchr(text, '|');
    *y = bar ? strtol(bar + 1, NULL, 10) : 0;
}

// Adds to the note how one part of the position's text ("X", the text
// before the "|") reads, unless it is written as the number it reads as.
// strtol reads as the plug-in does: blanks, a sign and digits, held at the
// ends of a long's 32 bits, the rest left.
static void NotePart(char *note, size_t size, const char *name, const char *part)
{
    errno = 0;
    char *end;
    const long value = strtol(part, &end, 10);
    const int past_range = errno == ERANGE;
    char as_read[16];
    snprintf(as_read, sizeof as_read, "%ld", value);
    if (strcmp(part, as_read) == 0)
        return;
    size_t at = strlen(note);
    const char *joint = at ? "; " : "";
    if (end == part)
        snprintf(note + at, size - at, "%s%s \"%s\" holds no number, so it is 0", joint, name,
                 part);
    else if (past_range)
        snprintf(note + at, size - at, "%s%s \"%s\" lies past the 32-bit range, so it is %ld",
                 joint, name, part, value);
    else if (*end)
        snprintf(note + at, size - at,
                 "%s%s \"%s\" is read up to its first character that is no digit: %ld", joint, name,
                 part, value);
    else
        snprintf(note + at, size - at, "%s%s \"%s\" is %ld", joint, name, part, value);
}

// How the text X|Y reads, a part at a time.
static void NoteReading(char *note, size_t size, const char *text)
{
    note[0] = '\0';
    char x[1024];
    const char *bar = strchr(text, '|');
    const size_t n = bar ? (size_t)(bar - text) : strlen(text);
    snprintf(x, sizeof x, "%.*s", (int)n, text);
    NotePart(note, size, "X", x);
    if (bar) {
        NotePart(note, size, "Y", bar + 1);
    } else {
        size_t at = strlen(note);
        snprintf(note + at, size - at, "%sthere is no \"|\", so Y is 0", at ? "; " : "");
    }
}

static long Width(const RECT &r)
{
    return r.right - r.left;
}

static long Height(const RECT &r)
{
    return r.bottom - r.top;
}

// Whether the window stands in the middle of the area, to a pixel either
// way (an odd difference cannot be halved).
static int CentredOn(const RECT &window, const RECT &area)
{
    return labs((window.left - area.left) - (area.right - window.right)) <= 1 &&
           labs((window.top - area.top) - (area.bottom - window.bottom)) <= 1;
}

// The sides of an area that a rectangle crosses, as bits.
enum { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8 };

static int SidesCrossed(const RECT &r, const RECT &area)
{
    return (r.left < area.left ? kLeft : 0) | (r.top < area.top ? kTop : 0) |
           (r.right > area.right ? kRight : 0) | (r.bottom > area.bottom ? kBottom : 0);
}

// "left and bottom", "top", ...
static const char *SideNames(int sides, char *text, size_t size)
{
    static const struct {
        int side;
        const char *name;
    } kSides[] = {{kLeft, "left"}, {kTop, "top"}, {kRight, "right"}, {kBottom, "bottom"}};
    int count = 0, total = 0;
    for (const auto &s : kSides)
        total += (sides & s.side) != 0;
    text[0] = '\0';
    for (const auto &s : kSides) {
        if (!(sides & s.side))
            continue;
        count++;
        const char *joint = count == 1 ? "" : count == total ? " and " : ", ";
        size_t at = strlen(text);
        snprintf(text + at, size - at, "%s%s", joint, s.name);
    }
    return text;
}

// What the keys would have met with the window's top-left at x|y: the
// monitor that window would lie on, and each key outside its work area,
// told as the monitor's edges they would lie past and the edges of the
// strip (a taskbar's, a docked bar's) that the work area leaves out.
static void SayWhyMoved(HWND keypad, const RECT &window, long x, long y)
{
    const long dx = x - window.left, dy = y - window.top;
    RECT asked = window;
    OffsetRect(&asked, (int)dx, (int)dy);
    HMONITOR monitor = MonitorFromRect(&asked, MONITOR_DEFAULTTONULL);
    MONITORINFO info;
    info.cbSize = sizeof info;
    if (monitor == NULL || !GetMonitorInfoA(monitor, &info)) {
        printf("  at %ld|%ld its window would lie on no monitor\n", x, y);
        return;
    }
    int outside = 0, off_monitor = 0, under_bars = 0;
    for (const KeypadKey &k : kKeypadKeys) {
        RECT key;
        HWND control = GetDlgItem(keypad, k.id);
        if (control == NULL || !GetWindowRect(control, &key))
            continue;
        OffsetRect(&key, (int)dx, (int)dy);
        int past_work = SidesCrossed(key, info.rcWork);
        if (past_work == 0)
            continue;
        outside++;
        int past_monitor = SidesCrossed(key, info.rcMonitor);
        off_monitor |= past_monitor;
        under_bars |= past_work & ~past_monitor;
    }
    const RECT &m = info.rcMonitor, &w = info.rcWork;
    printf("  at %ld|%ld its window would lie on the monitor %ld, %ld to %ld, %ld (work area %ld, "
           "%ld to %ld, %ld)",
           x, y, m.left, m.top, m.right, m.bottom, w.left, w.top, w.right, w.bottom);
    if (outside == 0) {
        printf(", with every key in the work area\n");
        return;
    }
    char sides[64];
    printf(", %d of its %d keys outside the work area", outside, kKeypadKeyCount);
    if (off_monitor)
        printf(": past the monitor's %s edge", SideNames(off_monitor, sides, sizeof sides));
    if (under_bars) {
        printf("%s in the strip along its %s edge that a taskbar or docked bar keeps",
               off_monitor ? ", and" : ":", SideNames(under_bars, sides, sizeof sides));
    }
    printf("\n");
}

void SayWhere(HWND keypad, const AskedPosition &asked)
{
    RECT window, screen, owner_rect;
    GetWindowRect(keypad, &window);
    GetWindowRect(GetDesktopWindow(), &screen);
    HWND owner = GetWindow(keypad, GW_OWNER);
    const int on_owner =
        owner != NULL && GetWindowRect(owner, &owner_rect) && CentredOn(window, owner_rect);
    RECT client;
    GetClientRect(keypad, &client);
    MapWindowPoints(keypad, NULL, (POINT *)&client, 2);
    printf("The keypad stands at %ld|%ld, %ld by %ld pixels (its window %ld, %ld to %ld, %ld; "
           "its keys and display %ld, %ld to %ld, %ld)\n",
           window.left, window.top, Width(window), Height(window), window.left, window.top,
           window.right, window.bottom, client.left, client.top, client.right, client.bottom);
    // Where it is centred, if it is: on the screen, as a keypad with no
    // position opens, or on its owner.
    char centred[96] = "";
    if (CentredOn(window, screen))
        snprintf(centred, sizeof centred, "centred on the screen (%ld by %ld)%s", Width(screen),
                 Height(screen), on_owner ? " and on its owner window" : "");
    else if (on_owner)
        snprintf(centred, sizeof centred, "centred on its owner window");
    const char *not_centred = "yet it is centred neither on the screen nor on its owner";
    if (!asked.set) {
        printf("  no position was set: %s\n", centred[0] ? centred : not_centred);
        return;
    }
    // The position as its text reads: where it says other than it is
    // written ("abc" is 0|0), the outcome is told of the numbers read,
    // and how they were read follows.
    char read[32], subject[2048], note[2048] = "";
    snprintf(read, sizeof read, "%ld|%ld", asked.x, asked.y);
    const int as_written = strcmp(asked.text, read) == 0;
    if (as_written) {
        snprintf(subject, sizeof subject, "the position \"%s\"", asked.text);
    } else {
        snprintf(subject, sizeof subject, "the position \"%s\", read as %s,", asked.text, read);
        NoteReading(note, sizeof note, asked.text);
    }
    const int unplaced = asked.x == -1 || asked.y == -1;
    const int at_asked = window.left == asked.x && window.top == asked.y;
    const int moved = !unplaced && !at_asked && !centred[0];
    if (unplaced)
        printf("  %s was not used: a -1 leaves the keypad centred; %s%s\n", subject,
               centred[0] ? "it is " : "", centred[0] ? centred : not_centred);
    else if (at_asked)
        printf("  %s was used as %s\n", subject, as_written ? "given" : "read");
    else if (centred[0])
        printf("  %s was not used: the keypad is %s\n", subject, centred);
    else
        printf("  %s was moved: from %s to %ld|%ld\n", subject, read, window.left, window.top);
    if (note[0])
        printf("  read so: %s\n", note);
    if (moved)
        SayWhyMoved(keypad, window, asked.x, asked.y);
}
