#include <windows.h>

#include "numpad.h"
#include "plugin.h"

enum { SHAPE_LINE = 1, SHAPE_ELLIPSE = 2, SHAPE_RECTANGLE = 3 };
enum { LINE_UPWARD = 1 };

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

#define FRAME_BLACK 0x000000UL
#define FRAME_GREY  0xB1B1B1UL
#define FRAME_WHITE 0xFFFFFFUL

// The sunken bevel round the display, in fixed client pixels: an inner and
// an outer rectangle, dark above and to the left, light below and right.
// clang-format off
static const struct {
    int left, top, right, bottom, direction;
    unsigned long colour;
} framelines[8] = {
    {60, 6, 244, 6, 0, FRAME_BLACK},
    {60, 6, 60, 30, 1, FRAME_BLACK},
    {244, 6, 244, 30, 1, FRAME_GREY},
    {60, 30, 244, 30, 0, FRAME_GREY},
    {60, 5, 245, 5, 0, FRAME_BLACK},
    {60, 5, 60, 31, 1, FRAME_BLACK},
    {245, 5, 245, 31, 1, FRAME_WHITE},
    {60, 31, 245, 31, 0, FRAME_WHITE},
};
// clang-format on

void paintkeypad(HWND hDlg)
{
    // The whole frame is drawn on a context of the whole client area, not
    // only on the region that needs repainting.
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
