#include <windows.h>

#include "bevel.h"
#include "paint.h"
#include "plugin.h"

// The drawing routine takes any of three shapes by code, though the keypad
// draws only lines: the ellipse and the rectangle keep it one routine for
// every shape, at the cost of a few bytes.
enum { kShapeLine = 1, kShapeEllipse = 2, kShapeRectangle = 3 };
enum { kLineUpward = 1 };

// Each call makes its own pen and deletes it again, so a bevel of eight
// lines creates and deletes eight pens: a call then needs nothing set up
// before it or kept after it, whatever its width and colour, and the soak
// test counts the GDI objects to show none leaks.
void DrawShape(HDC hdc, int left, int top, int right, int bottom, int shape, int width,
               unsigned long colour, int direction)
{
    HPEN pen = CreatePen(PS_SOLID, width, (COLORREF)colour);
    HGDIOBJ previous = SelectObject(hdc, pen);
    switch (shape) {
    case kShapeLine:
        SetBkMode(hdc, OPAQUE);
        if (direction == kLineUpward) {
            MoveToEx(hdc, left, bottom, NULL);
            LineTo(hdc, right, top);
        } else {
            MoveToEx(hdc, left, top, NULL);
            LineTo(hdc, right, bottom);
        }
        break;
    case kShapeEllipse:
        SetBkMode(hdc, OPAQUE);
        Ellipse(hdc, left, top, right, bottom);
        break;
    case kShapeRectangle:
        SetBkMode(hdc, OPAQUE);
        Rectangle(hdc, left, top, right, bottom);
        break;
    default:
        break;
    }
    SelectObject(hdc, previous);
    DeleteObject(pen);
}

void paintkeypad(HWND hDlg)
{
    // The whole bevel is drawn on a context of the whole client area, not
    // only on the region that needs repainting: GetDC's context is not
    // clipped to that region as BeginPaint's is, so a small repaint still
    // draws the bevel whole, and BeginPaint still validates the region.
    HDC hdc = GetDC(hDlg);
    PAINTSTRUCT ps;
    BeginPaint(hDlg, &ps);
    for (size_t i = 0; i < sizeof kBevelLines / sizeof kBevelLines[0]; i++) {
        DrawShape(hdc, kBevelLines[i].left, kBevelLines[i].top, kBevelLines[i].right,
                  kBevelLines[i].bottom, kShapeLine, 1, kBevelLines[i].colour,
                  kBevelLines[i].direction);
    }
    EndPaint(hDlg, &ps);
    ReleaseDC(hDlg, hdc);
    // The title is set from the stored caption on every paint, not once at
    // the opening, so that a caption set while the keypad is open (by a
    // calculation the host runs meanwhile) shows at its next paint.
    SetWindowTextA(hDlg, thecaption);
}
