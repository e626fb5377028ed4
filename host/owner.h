// The host's main window: a plain overlapped window that is active when
// the plug-in is called, so that the keypad has an owner as it has in the
// database application. One per process, made on first use.
#ifndef KEYVANE_OWNER_H
#define KEYVANE_OWNER_H

#include <windows.h>

// The owner window, made with this title and size at 40, 40 the first time
// (later calls give the same window and ignore their arguments).
HWND OwnerOpen(const char *title, int width, int height);

// The owner window, made with a plain title and size if none is open yet.
HWND OwnerWindow(void);

// Shows the owner, brings it to the front and makes it the active window;
// 1 when it is then the active window.
int OwnerActivate(void);

// Destroys the owner window; the next OwnerOpen makes a new one.
void OwnerClose(void);

// Called for each WM_ENTERIDLE that a dialog's modal loop sends the owner
// (each time that loop finds its queue empty), with the dialog. NULL stops
// the calls.
typedef void (*OwnerIdleProc)(HWND dialog, void *context);
void OwnerOnIdle(OwnerIdleProc idle, void *context);

#endif
