#ifndef KEYVANE_NUMPAD_H
#define KEYVANE_NUMPAD_H

#include <windows.h>

INT_PTR CALLBACK NumPadProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

void DrawShape(HDC hdc, int left, int top, int right, int bottom, int shape, int width,
               unsigned long colour, int direction);
void paintkeypad(HWND hDlg);

#endif
