#include <string.h>
#include <windows.h>

#include "keypad.h"
#include "numpad.h"
#include "plugin.h"
#include "resource.h"

// A one-shot position may have been made for another screen: unless every
// key would show there, the keypad is moved onto the virtual screen, which
// spans all monitors.
static void keepreachable(HWND hDlg, const PadRect *window, int32_t *x, int32_t *y)
{
    // A PadRect is laid out as a RECT, so the platform fills them itself.
    PadRect client, keys;
    GetClientRect(hDlg, (RECT *)&client);
    MapWindowPoints(hDlg, NULL, (POINT *)&client, 2);
    // OK runs below the grid across its full width, and the top row starts
    // with "7": together they bound every key.
    RECT seven;
    GetWindowRect(GetDlgItem(hDlg, IDC_KEYOK), (RECT *)&keys);
    GetWindowRect(GetDlgItem(hDlg, IDC_KEY7), &seven);
    keys.top = seven.top;
    int32_t screen[4];
    for (int i = 0; i < 4; i++)
        screen[i] = GetSystemMetrics(SM_XVIRTUALSCREEN + i);
    reachkeypad(window, &client, &keys, screen, x, y);
}

static void openkeypad(HWND hDlg)
{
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
    RECT p, d;
    GetWindowRect(reference, &p);
    GetWindowRect(hDlg, &d);
    PadRect pr = {p.left, p.top, p.right, p.bottom};
    PadRect dr = {d.left, d.top, d.right, d.bottom};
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
    if (route & ROUTE_READS)
        GetDlgItemTextA(hDlg, IDC_DISPLAY, thevalue, sizeof thevalue);
    char shown[KEY_SHOWN_SIZE];
    int outcome = applykey(id, shown);
    if (outcome & KEY_SHOWS)
        SetDlgItemTextA(hDlg, IDC_DISPLAY, shown);
    if (route & ROUTE_REFOCUS)
        SetFocus(GetDlgItem(hDlg, IDC_FOCUSHOLDER));
    if (outcome & KEY_ENDS)
        EndDialog(hDlg, 1);
    return (route & ROUTE_ANSWERS) ? TRUE : FALSE;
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
