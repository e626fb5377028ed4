// Monitors as plain data, for the tests of where the keypad is placed: a
// layout of monitors, the platform's choice of the monitor a window stands
// on, and the areas the keypad's placement is given on such a layout, with
// or without each of the platform's answers.
#ifndef KEYVANE_MONITORS_H
#define KEYVANE_MONITORS_H

#include <stdint.h>

#include "keypad.h"
#include "placementrule.h"

namespace kv {

struct Monitor {
    PadRect rect; // the whole monitor
    PadRect work; // less the taskbar and docked bars
};

enum { kMaxMonitors = 4 };

// The first monitor is the primary one.
struct Layout {
    int count;
    Monitor monitors[kMaxMonitors];
};

// What the platform answers when the keypad asks where it can be reached.
enum Answers {
    kAllAnswers,         // the monitor functions exist
    kNoMonitorFunctions, // Windows 95 and NT 4.0: the primary work area
    kNoWorkArea,         // not even that: the primary screen's size
    kNoAnswer            // nothing at all
};

// The length two spans share: below 2^32 for any 32-bit spans, so that the
// product of two fits 64 unsigned bits whatever the rectangles.
inline uint64_t Overlap(int32_t a0, int32_t a1, int32_t b0, int32_t b1)
{
    int64_t lo = a0 > b0 ? a0 : b0, hi = a1 < b1 ? a1 : b1;
    return hi > lo ? (uint64_t)(hi - lo) : 0;
}

inline double Gap(int32_t a0, int32_t a1, int32_t b0, int32_t b1)
{
    if (a1 <= b0)
        return (double)b0 - a1;
    if (b1 <= a0)
        return (double)a0 - b1;
    return 0;
}

// The monitor a rectangle overlaps most, or the nearest one when it
// overlaps none, as the platform's MonitorFromRect chooses with
// MONITOR_DEFAULTTONEAREST; the first of equals wins.
inline int MonitorFor(const Layout &layout, const PadRect &r)
{
    int best = 0;
    uint64_t best_area = 0;
    double best_gap = -1;
    for (int i = 0; i < layout.count; i++) {
        const PadRect &m = layout.monitors[i].rect;
        uint64_t area =
            Overlap(r.left, r.right, m.left, m.right) * Overlap(r.top, r.bottom, m.top, m.bottom);
        double dx = Gap(r.left, r.right, m.left, m.right);
        double dy = Gap(r.top, r.bottom, m.top, m.bottom);
        double d = dx * dx + dy * dy;
        if (area > best_area || (best_area == 0 && area == 0 && (best_gap < 0 || d < best_gap))) {
            best = i;
            best_area = area;
            best_gap = d;
        }
    }
    return best;
}

// The areas the keypad's placement is given with its window at *at.
inline void AreasFor(const Layout &layout, Answers answers, const PadRect &at,
                     PadRect areas[kAreaCount])
{
    for (int i = 0; i < kAreaCount; i++)
        areas[i] = PadRect{0, 0, 0, 0};
    if (answers == kAllAnswers)
        areas[kAreaMonitor] = layout.monitors[MonitorFor(layout, at)].work;
    if (answers <= kNoMonitorFunctions)
        areas[kAreaPrimary] = layout.monitors[0].work;
    if (answers <= kNoWorkArea) {
        // The primary monitor's size, as the platform's metrics give it.
        const PadRect &primary = layout.monitors[0].rect;
        areas[kAreaScreen] =
            PadRect{0, 0, (int32_t)((uint32_t)primary.right - (uint32_t)primary.left),
                    (int32_t)((uint32_t)primary.bottom - (uint32_t)primary.top)};
    }
}

// Where the keypad's corner goes for the one-shot position x|y on the
// layout: the platform's part and the keypad's, as the keypad asks them.
inline void PlaceOn(const Layout &layout, Answers answers, const PadRect &window,
                    const PadRect &client, const PadRect &keys, int32_t *x, int32_t *y)
{
    PadRect at, areas[kAreaCount];
    keypadat(&window, *x, *y, &at);
    AreasFor(layout, answers, at, areas);
    reachkeypad(&window, &client, &keys, areas, x, y);
}

// The same, as the placement rule has it: kept, as asked, when no area has
// a size.
inline Placed PlacedOn(const Layout &layout, Answers answers, const PadRect &window,
                       const PadRect &client, const PadRect &keys, int32_t x, int32_t y)
{
    PadRect areas[kAreaCount];
    AreasFor(layout, answers, WindowAt(window, x, y), areas);
    const PadRect *area = AreaUsed(areas, kAreaCount);
    if (area == nullptr)
        return {true, kStays, kStays, x, y};
    return Place(Across(window, client, keys, *area), Down(window, client, keys, *area), x, y);
}

} // namespace kv

#endif
