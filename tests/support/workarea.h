// Where a person can reach a key on Windows: the work area of the monitor
// that shows a rectangle, as the platform tells it, for the shared check of
// placementrule.h. Shared by the Windows tests and the person test's helper.
#ifndef KEYVANE_WORKAREA_H
#define KEYVANE_WORKAREA_H

#include <windows.h>

#include "placementrule.h"

namespace kv {

// The work area of the monitor that r overlaps most (MonitorFromRect with
// MONITOR_DEFAULTTONULL), or an empty rectangle when r overlaps none.
inline RECT WorkAreaShowing(const RECT &r)
{
    MONITORINFO info;
    info.cbSize = sizeof info;
    HMONITOR monitor = MonitorFromRect(&r, MONITOR_DEFAULTTONULL);
    if (monitor == NULL || !GetMonitorInfoA(monitor, &info))
        return RECT{0, 0, 0, 0};
    return info.rcWork;
}

// The primary monitor's rectangle and work area, in *info; false when the
// platform does not tell them.
inline bool PrimaryMonitor(MONITORINFO *info)
{
    POINT origin = {0, 0};
    info->cbSize = sizeof *info;
    return GetMonitorInfoA(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), info) != 0;
}

// The primary monitor's work area, or an empty rectangle.
inline RECT PrimaryWorkArea()
{
    MONITORINFO info;
    return PrimaryMonitor(&info) ? info.rcWork : RECT{0, 0, 0, 0};
}

// A key a person can reach where it stands now: wholly in the work area of
// the monitor showing it.
inline bool KeyReachable(const RECT &key)
{
    return Reachable(key, WorkAreaShowing(key));
}

} // namespace kv

#endif
