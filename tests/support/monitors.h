// Monitors as plain data, for the tests of where the keypad is placed: a
// layout of monitors, the platform's choice of the monitor a window stands
// on, the areas the keypad's placement is given on such a layout, with or
// without each of the platform's answers, and a one-shot position placed
// on it twice: by the plug-in's code (PluginPlaces) and by the rule's model
// (ModelPlaces), for the tests to compare.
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
    uint64_t best_overlap = 0;
    double best_distance = -1; // squared, as is distance below
    for (int i = 0; i < layout.count; i++) {
        const PadRect &m = layout.monitors[i].rect;
        uint64_t overlap =
            Overlap(r.left, r.right, m.left, m.right) * Overlap(r.top, r.bottom, m.top, m.bottom);
        double dx = Gap(r.left, r.right, m.left, m.right);
        double dy = Gap(r.top, r.bottom, m.top, m.bottom);
        double distance = dx * dx + dy * dy;
        if (overlap > best_overlap || (best_overlap == 0 && overlap == 0 &&
                                       (best_distance < 0 || distance < best_distance))) {
            best = i;
            best_overlap = overlap;
            best_distance = distance;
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
            PadRect{0, 0, Span(primary.left, primary.right), Span(primary.top, primary.bottom)};
    }
}

// A one-shot position x|y placed by the plug-in's code on the layout: the
// window at the position as keypadat gives it, the platform's part (the
// areas for that window) and the corner reachkeypad leaves.
struct PluginPlacement {
    PadRect at;
    PadRect areas[kAreaCount];
    Corner corner;
};

inline PluginPlacement PluginPlaces(const Layout &layout, Answers answers, const PadRect &window,
                                    const PadRect &client, const PadRect &keys, int32_t x,
                                    int32_t y)
{
    PluginPlacement placement;
    keypadat(&window, x, y, &placement.at);
    AreasFor(layout, answers, placement.at, placement.areas);
    placement.corner = {x, y};
    reachkeypad(&window, &client, &keys, placement.areas, &placement.corner.x, &placement.corner.y);
    return placement;
}

// The same position placed by the rule's model: the window at the position
// (WindowAt), the two axes along the area used, and where the corner goes
// and why. With no area of any size (has_area false) the position is kept
// as asked.
struct ModelPlacement {
    PadRect at;
    bool has_area;
    Axis across, down;
    Reached corner;
};

// The model among areas already given for the window at the position
// (where a caller has them: the fuzz target takes the plug-in's, once
// their window is the model's, and spares a second look-up).
inline ModelPlacement ModelPlacesAmong(const PadRect areas[kAreaCount], const PadRect &window,
                                       const PadRect &client, const PadRect &keys, int32_t x,
                                       int32_t y)
{
    ModelPlacement model = {};
    model.at = WindowAt(window, x, y);
    const PadRect *area = AreaUsed(areas, kAreaCount);
    model.has_area = area != nullptr;
    if (!model.has_area) {
        model.corner = {true, kStays, kStays, x, y};
        return model;
    }
    model.across = Across(window, client, keys, *area);
    model.down = Down(window, client, keys, *area);
    model.corner = ModelReach(model.across, model.down, x, y);
    return model;
}

inline ModelPlacement ModelPlaces(const Layout &layout, Answers answers, const PadRect &window,
                                  const PadRect &client, const PadRect &keys, int32_t x, int32_t y)
{
    PadRect areas[kAreaCount];
    AreasFor(layout, answers, WindowAt(window, x, y), areas);
    return ModelPlacesAmong(areas, window, client, keys, x, y);
}

} // namespace kv

#endif
