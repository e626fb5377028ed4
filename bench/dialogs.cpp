/*
 * Answers the keypad template's messages in two ways and reads pixels back to tell whether the
 * bevel was drawn. RequiredProc passes opening, painting and digits to a helper each, and these
 * keep the typed text in the display control itself. BareProc reaches its caller's paint counter
 * through DWLP_USER. Both end the dialog on kKeyEsc, so one posted command closes either.
 */
#include "dialogs.h"

#include <stdio.h>
#include <string.h>

#include "bevel.h"
#include "keys.h"

INT_PTR CALLBACK BareProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        // WM_INITDIALOG comes before the first paint, so the WM_PAINT case can follow this pointer
        // at once. The int must outlive the dialog.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        return TRUE;
    case WM_PAINT:
        (*(int *)GetWindowLongPtrA(dialog, DWLP_USER))++;
        // FALSE leaves the painting to the dialog manager, which validates the window; otherwise
        // WM_PAINT would keep coming.
        return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kKeyEsc:
            EndDialog(dialog, 1);
            return TRUE;
        case kKey7:
            SetDlgItemTextA(dialog, kDisplay, "12.57");
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

static void OpenRequired(HWND dialog)
{
    SetDlgItemTextA(dialog, kDisplay, "");
    HWND holder = GetDlgItem(dialog, kFocusHolder);
    ShowWindow(holder, SW_HIDE);
    SetFocus(holder);
    // Centred on the desktop, as the keypad opens with no position given.
    RECT p, d;
    GetWindowRect(GetDesktopWindow(), &p);
    GetWindowRect(dialog, &d);
    // For a desktop 1920 wide from 0 and a dialog 300 wide, x is 0 + 1620 / 2 = 810.
    int x = p.left + ((p.right - p.left) - (d.right - d.left)) / 2;
    int y = p.top + ((p.bottom - p.top) - (d.bottom - d.top)) / 2;
    SetWindowPos(dialog, HWND_TOP, x, y, 0, 0, SWP_NOSIZE);
}

// One pen for all lines, its colour set line by line.
static void PaintRequired(HWND dialog)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    HGDIOBJ previous = SelectObject(dc, GetStockObject(DC_PEN));
    for (const auto &line : kBevelLines) {
        SetDCPenColor(dc, (COLORREF)line.colour);
        // Direction 1 runs from bottom left to top right, any other value from top left to bottom
        // right. LineTo leaves out the end point, so swapping the ends would change the pixels
        // drawn.
        int upward = line.direction == 1;
        MoveToEx(dc, line.left, upward ? line.bottom : line.top, NULL);
        LineTo(dc, line.right, upward ? line.top : line.bottom);
    }
    SelectObject(dc, previous);
    EndPaint(dialog, &ps);
    SetWindowTextA(dialog, kKeypadCaption);
}

static char DigitOf(int id)
{
    static const int kDigits[10] = {kKey0, kKey1, kKey2, kKey3, kKey4,
                                    kKey5, kKey6, kKey7, kKey8, kKey9};
    for (int i = 0; i < 10; i++) {
        if (kDigits[i] == id)
            return (char)('0' + i);
    }
    return '\0';
}

static void PressRequired(HWND dialog, char digit)
{
    char text[256];
    // At most 254 characters and the terminator are read, so the digit lands at index 254 at the
    // latest and the new terminator at 255. "12.5" gives n = 4, and '7' at text[4] makes "12.57".
    int n = (int)GetDlgItemTextA(dialog, kDisplay, text, sizeof text - 1);
    text[n] = digit;
    text[n + 1] = '\0';
    SetDlgItemTextA(dialog, kDisplay, text);
    SetFocus(GetDlgItem(dialog, kFocusHolder));
}

INT_PTR CALLBACK RequiredProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG:
        OpenRequired(dialog);
        // FALSE keeps the focus on the holder; TRUE would let the dialog manager move it to the
        // default control.
        return FALSE;
    case WM_PAINT:
        PaintRequired(dialog);
        return FALSE;
    case WM_COMMAND: {
        char digit = DigitOf(LOWORD(wParam));
        if (digit != '\0') {
            PressRequired(dialog, digit);
            return FALSE;
        }
        if (LOWORD(wParam) == kKeyEsc) {
            EndDialog(dialog, 1);
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}

int BevelDrawn(HWND dialog, char *seen, int size)
{
    // Along the top and right edges, clear of the display and the keys.
    static const struct {
        int x, y;
        COLORREF colour;
    } kProbes[] = {
        {150, 5, kBevelBlack},
        {150, 6, kBevelBlack},
        {244, 15, kBevelGrey},
        {245, 15, kBevelWhite},
    };
    HDC dc = GetDC(dialog);
    int drawn = 1;
    for (size_t i = 0; i < sizeof kProbes / sizeof kProbes[0] && drawn; i++) {
        // A point outside the clipping region reads as CLR_INVALID, which counts as a mismatch.
        COLORREF got = GetPixel(dc, kProbes[i].x, kProbes[i].y);
        if (got != kProbes[i].colour) {
            snprintf(seen, (size_t)size, "(%d, %d) colour %06lX, not %06lX", kProbes[i].x,
                     kProbes[i].y, (unsigned long)got, (unsigned long)kProbes[i].colour);
            drawn = 0;
        }
    }
    ReleaseDC(dialog, dc);
    return drawn;
}
