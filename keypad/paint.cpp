#include <windows.h>

#include "frame.h"
#include "paint.h"
#include "plugin.h"

// The drawing routine takes any of three shapes by code, though the keypad
// draws only lines: the ellipse and the rectangle are part of its design.
enum { SHAPE_LINE = 1, SHAPE_ELLIPSE = 2, SHAPE_RECTANGLE = 3 };
enum { LINE_UPWARD = 1 };

// Each call makes its own pen and deletes it again, so a frame of eight
// lines creates and deletes eight pens: that is the design, not an
// oversight, and the soak test counts the GDI objects to show none leaks.
void DrawShape(HDC hdc, int left, int top, int right, int bottom, int shape, int width,
               unsigned long colour, int direction)
{
    HPEN pen = CreatePen(PS_SOLID, width, (COLORREF)colour);
    HGDIOBJ previous = SelectObject(hdc, pen);
    switch (shape) {
    case SHAPE_LINE:
        SetBkMode(hdc, OPAQUE);
        if (direction == LINE_UPWARD) {
            MoveToEx(hdc, left, bottom, NULL);
            LineTo(hdc, right, top);
        } else {
            MoveToEx(hdc, left, top, NULL);
            LineTo(hdc, right, bottom);
        }
        break;
    case SHAPE_ELLIPSE:
        SetBkMode(hdc, OPAQUE);
        Ellipse(hdc, left, top, right, bottom);
        break;
    case SHAPE_RECTANGLE:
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
    // The whole frame is drawn on a context of the whole client area, not
    // only on the region that needs repainting: GetDC beside BeginPaint is
    // the design's way to that, and BeginPaint still validates the region.
    HDC hdc = GetDC(hDlg);
    PAINTSTRUCT ps;
    BeginPaint(hDlg, &ps);
    for (size_t i = 0; i < sizeof framelines / sizeof framelines[0]; i++) {
        DrawShape(hdc, framelines[i].left, framelines[i].top, framelines[i].right,
                  framelines[i].bottom, SHAPE_LINE, 1, framelines[i].colour,
                  framelines[i].direction);
    }
    EndPaint(hDlg, &ps);
    ReleaseDC(hDlg, hdc);
    SetWindowTextA(hDlg, thecaption);
}
