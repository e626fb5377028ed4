// The keypad's dialog procedure, which Kvan_Numpad runs its dialog with.
#ifndef KEYVANE_NUMPAD_H
#define KEYVANE_NUMPAD_H

#include <windows.h>

INT_PTR CALLBACK NumPadProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

#endif
