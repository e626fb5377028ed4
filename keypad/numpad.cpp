#include <stddef.h>
#include <string.h>
#include <windows.h>

#include "keypad.h"
#include "numpad.h"
#include "paint.h"
#include "plugin.h"
#include "resource.h"

// The platform fills PadRects itself, as a RECT and as two POINTs (left
// and top, then right and bottom): the three layouts must agree.
static_assert(sizeof(PadRect) == sizeof(RECT), "a PadRect is the size of a RECT");
static_assert(offsetof(PadRect, left) == offsetof(RECT, left) &&
                  offsetof(PadRect, top) == offsetof(RECT, top) &&
                  offsetof(PadRect, right) == offsetof(RECT, right) &&
                  offsetof(PadRect, bottom) == offsetof(RECT, bottom),
              "a PadRect's fields lie where a RECT's do");
static_assert(sizeof(POINT) * 2 == sizeof(RECT) && offsetof(POINT, x) == offsetof(RECT, left) &&
                  offsetof(POINT, y) == offsetof(RECT, top),
              "a RECT is two POINTs, its top-left corner first");

// The monitor functions are looked up when needed: Windows 95 and NT 4.0
// have neither, and a library that imports a missing function does not
// load at all.
typedef HMONITOR(WINAPI *MonitorFromRectProc)(LPCRECT, DWORD);
typedef BOOL(WINAPI *GetMonitorInfoProc)(HMONITOR, LPMONITORINFO);

// The work area of the monitor that the keypad's window overlaps most at
// *at, or of the nearest one; left as it is where the platform has no
// monitor functions.
static void monitorworkarea(const PadRect *at, PadRect *area)
{
    HMODULE user = GetModuleHandleA("USER32");
    // Through void *: a FARPROC is the platform's generic function pointer.
    MonitorFromRectProc monitorfromrect =
        (MonitorFromRectProc)(void *)GetProcAddress(user, "MonitorFromRect");
    GetMonitorInfoProc getmonitorinfo =
        (GetMonitorInfoProc)(void *)GetProcAddress(user, "GetMonitorInfoA");
    if (monitorfromrect == NULL || getmonitorinfo == NULL)
        return;
    MONITORINFO info;
    info.cbSize = sizeof info;
    HMONITOR monitor = monitorfromrect((const RECT *)at, MONITOR_DEFAULTTONEAREST);
    if (monitor != NULL && getmonitorinfo(monitor, &info))
        memcpy(area, &info.rcWork, sizeof *area);
}

// A one-shot position may have been made for another screen: unless every
// key would lie in the work area of the monitor the keypad would stand on,
// the keypad is moved into that work area.
static void keepreachable(HWND hDlg, const PadRect *window, int32_t *x, int32_t *y)
{
    // A PadRect is laid out as a RECT, so the platform fills them itself.
    // All start zeroed, so that a control that cannot be found leaves
    // nothing undefined.
    struct {
        PadRect client, keys, seven, at, areas[kAreaCount];
    } r = {};
    GetClientRect(hDlg, (RECT *)&r.client);
    MapWindowPoints(hDlg, NULL, (POINT *)&r.client, 2);
    // OK runs below the grid across its full width, and the top row starts
    // with "7": together they bound every key.
    GetWindowRect(GetDlgItem(hDlg, IDC_KEYOK), (RECT *)&r.keys);
    GetWindowRect(GetDlgItem(hDlg, IDC_KEY7), (RECT *)&r.seven);
    r.keys.top = r.seven.top;
    keypadat(window, *x, *y, &r.at);
    monitorworkarea(&r.at, &r.areas[kAreaMonitor]);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &r.areas[kAreaPrimary], 0);
    r.areas[kAreaScreen].right = GetSystemMetrics(SM_CXSCREEN);
    r.areas[kAreaScreen].bottom = GetSystemMetrics(SM_CYSCREEN);
    reachkeypad(window, &r.client, &r.keys, r.areas, x, y);
}

static void openkeypad(HWND hDlg)
{
    // The display shows mystore, which Display emptied just before the
    // dialog opened: so every keypad opens with an empty display.
    SetDlgItemTextA(hDlg, IDC_DISPLAY, mystore);
    HWND holder = GetDlgItem(hDlg, IDC_FOCUSHOLDER);
    ShowWindow(holder, SW_HIDE);
    SetFocus(holder);
    memset(mystore, 0, sizeof mystore);
    memset(thevalue, 0, sizeof thevalue);

    // An overlapped dialog has no parent, only an owner: it is then centred
    // on the desktop.
    HWND reference = GetParent(hDlg);
    if (reference == NULL)
        reference = GetDesktopWindow();
    PadRect pr = {}, dr = {};
    GetWindowRect(reference, (RECT *)&pr);
    GetWindowRect(hDlg, (RECT *)&dr);
    int32_t x, y;
    int used = placekeypad(&pr, &dr, xcoord, ycoord, &x, &y);
    if (used)
        keepreachable(hDlg, &dr, &x, &y);
    SetWindowPos(hDlg, HWND_TOP, x, y, 0, 0, SWP_NOSIZE);
    if (used) {
        xcoord = -1;
        ycoord = -1;
    }
}

static INT_PTR presskey(HWND hDlg, unsigned short id)
{
    int route = keyroute(id);
    if (route == 0)
        return FALSE;
    // The display, not thevalue, holds the entry between presses.
    if (route & kRouteReads)
        GetDlgItemTextA(hDlg, IDC_DISPLAY, thevalue, sizeof thevalue);
    char shown[kKeyShownSize];
    int outcome = applykey(id, shown);
    if (outcome & kKeyShows)
        SetDlgItemTextA(hDlg, IDC_DISPLAY, shown);
    if (route & kRouteRefocus)
        SetFocus(GetDlgItem(hDlg, IDC_FOCUSHOLDER));
    if (outcome & kKeyEnds)
        EndDialog(hDlg, 1);
    // The dialog manager ignores this answer to WM_COMMAND (kRouteAnswers).
    return (route & kRouteAnswers) ? TRUE : FALSE;
}

INT_PTR CALLBACK NumPadProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG:
        openkeypad(hDlg);
        return FALSE;
    case WM_PAINT:
        paintkeypad(hDlg);
        return FALSE;
    case WM_COMMAND:
        return presskey(hDlg, LOWORD(wParam));
    }
    return FALSE;
}
