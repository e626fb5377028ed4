// The keypad's painting: the drawing routine and the bevel round the
// display, with the caption set as the window's title.
#ifndef KEYVANE_PAINT_H
#define KEYVANE_PAINT_H

#include <windows.h>

void DrawShape(HDC hdc, int left, int top, int right, int bottom, int shape, int width,
               unsigned long colour, int direction);
void paintkeypad(HWND hDlg);

#endif
